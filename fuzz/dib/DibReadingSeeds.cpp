#include "dib/DibReadingCheck.h"

#include "support/DibBlock.h"

#include <cstdint>

namespace PhotoUtilFuzz {
namespace {

using PhotoUtilTest::AlphaMask;
using PhotoUtilTest::BlueMask;
using PhotoUtilTest::GreenMask;
using PhotoUtilTest::RedMask;

// Each shape: header size, width, height, bit count, compression, colours used,
// palette entries, masks, whether the masks follow the header, bytes cut from
// the end, the palette's reserved byte, the fourth byte of 32-bit pixels, the
// bytes of a colour profile after the rows, whether the first pixels repeat the
// masks.
const DibBlockShape Rgb24 = {40, 3, 2};
const DibBlockShape Narrow = {40, 1, 2};
const DibBlockShape Rgba = {40, 3, 2, 32, 3, 0, 0, {BlueMask, GreenMask, RedMask, 0}, true};
const DibBlockShape V5 = {124, 3, 2, 32};
const DibBlockShape Sixteen = {40, 3, 2, 16};
const DibBlockShape ColourTable = {40, 3, 2, 24, 0, 4, 4};

const DibBlockShape Shapes[] = {
    Rgb24,
    {40, 3, -3}, // top-down
    Narrow,
    {40, 3, 2, 32},                                                   // BGRA
    {40, 3, 2, 32, 0, 0, 0, {}, false, 0, 0, 0},                      // every fourth byte 0
    {40, 3, 2, 24, 3, 0, 0, {RedMask, GreenMask, BlueMask, 0}, true}, // bit fields
    Rgba,
    {40, 3, 2, 32, 3, 0, 0, {GreenMask, GreenMask, RedMask, 0}, true}, // a red mask in neither byte
    V5,
    {124, 3, 2, 32, 3, 0, 0, {BlueMask, GreenMask, RedMask, AlphaMask}}, // masks in the header
    {124, 3, 2, 32, 3, 0, 0, {BlueMask, GreenMask, RedMask, 0}, true},   // and repeated after it
    {108, 3, 2, 32, 3, 0, 0, {BlueMask, GreenMask, RedMask, AlphaMask}}, // a version-4 header
    {40, 5, 3, 8, 0, 16, 16},                                            // a palette
    {40, 5, 3, 8, 0, 16, 16, {}, false, 0, 0x40},                        // with alpha
    {40, 5, -2, 8, 0, 0, 256},                                           // every entry, by default
    {40, 5, 3, 8, 0, 300, 16},                                           // more colours than a palette holds
    Sixteen,
    {40, 5, 3, 8, 1, 16, 16},                                         // run-length
    {40, 3, 2, 24, 5},                                                // PNG
    {40, 3, 2, 24, 0, 0, 0, {}, false, 3},                            // truncated
    {40, 3, 2, 24, 0, 0, 0, {}, false, 1},                            // the last row without its padding byte
    {12, 3, 2},                                                       // a short header
    {44, 3, 2, 24, 3, 0, 0, {RedMask, GreenMask, BlueMask, 0}, true}, // an odd header
    {40, 0, 2},                                                       // no width
    {40, -2, 2},                                                      // a negative width
    {40, 3, INT32_MIN},                                               // the most negative height
    {40, 0x40000000, 2},                                              // a huge width
    // True-colour bitmaps with a colour table before their rows: after the
    // header, after the masks of a 40-byte header, after a long header; one cut
    // a byte into its last row, one naming more entries than any block holds.
    ColourTable,
    {40, 3, 2, 32, 3, 2, 2, {BlueMask, GreenMask, RedMask, 0}, true},
    {124, 3, 2, 32, 3, 3, 3, {BlueMask, GreenMask, RedMask, 0}, true},
    {40, 3, 2, 24, 0, 4, 4, {}, false, 4},
    {40, 3, 2, 24, 0, 0xFFFFFFFF, 4},
    // Bit fields of other layouts, converted channel by channel: 5-5-5 and 5-6-5
    // at 16 bits after a 40-byte header and in a version-5 one with alpha; green
    // and blue swapped; 10-10-10 with and without two bits of alpha; red low and
    // green high at 24 bits; masks that overlap, and that leave the pixel.
    {40, 4, 2, 16, 3, 0, 0, {0x7C00, 0x03E0, 0x001F, 0}, true},
    {40, 3, -2, 16, 3, 0, 0, {0xF800, 0x07E0, 0x001F, 0}, true},
    {124, 3, 2, 16, 3, 0, 0, {0x7C00, 0x03E0, 0x001F, 0x8000}},
    {40, 3, 2, 32, 3, 0, 0, {0x00FF0000, 0x000000FF, 0x0000FF00, 0}, true},
    {40, 3, 2, 32, 3, 0, 0, {0x00FF0000, 0x000000FF, 0x0000FF00, 0}, true, 0, 0, 0},
    {124, 3, 2, 32, 3, 0, 0, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}},
    {124, 3, 2, 32, 3, 0, 0, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
    {124, 3, 2, 24, 3, 0, 0, {0x0000FF, 0xFF0000, 0x00FF00, 0}},
    {124, 3, 2, 32, 3, 0, 0, {RedMask, 0x0001FF00, BlueMask, 0}},
    {40, 3, 2, 16, 3, 0, 0, {0x7C00, 0x03E0, 0x001F0000, 0}, true},
    // A version-5 header with a colour profile after the rows: pixels that
    // repeat the masks, masks repeated, a palette; a profile cut short.
    {124, 4, 3, 32, 3, 0, 0, {RedMask, GreenMask, BlueMask, AlphaMask}, false, 0, 0, 0x80, 32, true},
    {124, 4, 3, 32, 3, 0, 0, {RedMask, GreenMask, BlueMask, AlphaMask}, true, 0, 0, 0x80, 32},
    {124, 5, 3, 8, 0, 16, 16, {}, false, 0, 0, 0x80, 16},
    {124, 3, 2, 24, 0, 0, 0, {}, false, 1, 0, 0x80, 16},
};

} // namespace

std::vector<QByteArray> DibReadingSeeds()
{
    std::vector<QByteArray> seeds;
    // Every block alone in each format.
    for (const DibBlockShape& shape : Shapes) {
        const QByteArray block = MakeDibBlock(shape);
        DibInput asDib;
        asDib.dib = DibOffer::Block;
        asDib.dibBlock = block;
        seeds.push_back(EncodeDibInput(asDib));
        DibInput asV5;
        asV5.v5 = DibOffer::Block;
        asV5.v5Block = block;
        seeds.push_back(EncodeDibInput(asV5));
    }

    // Both formats, one refused; announced without data; failed locks; a lying
    // size; a busy owner; failures of the platform.
    const QByteArray good = MakeDibBlock(Rgb24);
    const QByteArray refused = MakeDibBlock(Sixteen);
    DibInput both;
    both.v5 = DibOffer::Block;
    both.v5Block = refused;
    both.dib = DibOffer::Block;
    both.dibBlock = good;
    seeds.push_back(EncodeDibInput(both));
    DibInput noData = both;
    noData.v5 = DibOffer::WithoutData;
    seeds.push_back(EncodeDibInput(noData));
    DibInput lockFails = both;
    lockFails.v5Block = good;
    lockFails.v5 = DibOffer::LockFails;
    seeds.push_back(EncodeDibInput(lockFails));
    DibInput lying = both;
    lying.dibShortfall = 4;
    seeds.push_back(EncodeDibInput(lying));
    for (uint8_t busy : {2, 4, 5, 7}) {
        DibInput waiting = both;
        waiting.busyAttempts = busy;
        seeds.push_back(EncodeDibInput(waiting));
    }
    for (uint8_t call = 0; call < 6; ++call) {
        for (DibFault fault : {DibFault::RuntimeError, DibFault::LogicError}) {
            DibInput failing = both;
            failing.v5Block = good;
            failing.fault = fault;
            failing.faultCall = call;
            failing.busyAttempts = call == 5 ? 1 : 0; // Sleep only runs after a failed attempt
            seeds.push_back(EncodeDibInput(failing));
        }
    }
    // A factory that lists only some formats, and frames whose creation fails.
    for (uint8_t formats : {0x01, 0x02, 0x04, 0x10, 0x17}) {
        DibInput restricted = both;
        restricted.v5Block = MakeDibBlock(Rgba);
        restricted.factoryFormats = formats;
        seeds.push_back(EncodeDibInput(restricted));
    }
    for (FrameFault fault : {FrameFault::FrameworkError, FrameFault::RuntimeError, FrameFault::NonStandard}) {
        DibInput failing = both;
        failing.frameFault = fault;
        seeds.push_back(EncodeDibInput(failing));
    }
    // Decode budgets: both formats over it, CF_DIBV5 over it and CF_DIB within,
    // nothing within a budget of 0, and exactly the picture's pixels.
    DibInput large;
    large.v5 = DibOffer::Block;
    large.v5Block = MakeDibBlock(V5);
    large.dib = DibOffer::Block;
    large.dibBlock = MakeDibBlock(ColourTable);
    for (uint16_t pixels : {0, 5, 6}) {
        DibInput budgeted = large;
        budgeted.decodeBudget = pixels;
        seeds.push_back(EncodeDibInput(budgeted));
    }
    DibInput narrowWithin = large;
    narrowWithin.dibBlock = MakeDibBlock(Narrow);
    narrowWithin.decodeBudget = 2;
    seeds.push_back(EncodeDibInput(narrowWithin));
    return seeds;
}

} // namespace PhotoUtilFuzz

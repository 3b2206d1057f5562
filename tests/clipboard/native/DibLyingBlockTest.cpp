// Blocks from other programs that lie about themselves: nothing may be read
// past a block or written past a frame plane. Every block here lives in memory
// of exactly its size, so under AddressSanitizer a read past it fails the run.

#include "DibFrameChecks.h"
#include "NativeClipboardFixture.h"

#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"
#include "PhotoUtil/Clipboard/Native/NativeBitmap_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <framework-lite/FrameControls.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace PhotoUtilTest {
namespace {

using ::testing::IsEmpty;
using Vexaro::PhotoUtil::Native::CF_DIB_FORMAT;
using Vexaro::PhotoUtil::Native::CF_DIBV5_FORMAT;
using Vexaro::PhotoUtil::Native::ReadNativeBitmap;

// Byte offsets from the start of the header, the same in the 40-byte and the 124-byte header, so
// one overwrite works for both.
constexpr std::size_t HeaderSizeField = 0;
constexpr std::size_t WidthField = 4;
constexpr std::size_t HeightField = 8;

// Keeps the two's-complement bits of a negative number: -3 becomes 0xFFFFFFFD, as a signed header
// field stores it.
uint32_t AsField(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// Shortens a finished block while its header goes on describing the full one. `newSize` must not
// exceed the current size, since resize would then add zeros instead.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, std::size_t newSize)
{
    bytes.resize(newSize);
    return bytes;
}

// For 3 x 2 this is 64 bytes: a header of 40 and two rows of 9 pixel bytes, each padded to 12.
std::vector<uint8_t> Rgb24(int32_t width, int32_t height)
{
    return DibBlock::Info(width, height, 24, BiRgb).Build();
}

// The count in the header and the number of entries stored are set apart, so they can disagree. A
// count of 0 stands for all 256 entries of an 8-bit bitmap, which is why PaletteCut passes 0 with
// 256 and then cuts after 100.
std::vector<uint8_t> Palette8(uint32_t coloursUsed, std::size_t entries)
{
    return DibBlock::Info(3, 2, 8, BiRgb)
        .ColoursUsed(coloursUsed)
        .Palette(std::vector<uint32_t>(entries, 0x00405060))
        .Build();
}

std::vector<uint32_t> Table(std::size_t entries)
{
    return std::vector<uint32_t>(entries, 0xC0C1C2C3);
}

// A 3 x 2 true-colour bitmap that names `coloursUsed` table entries and stores
// four of them.
std::vector<uint8_t> TrueColourTable(uint16_t bitCount, uint32_t coloursUsed)
{
    // Always 16 bytes of table, whatever the header says, so any `coloursUsed` other than 4 is a
    // lie.
    return DibBlock::Info(3, 2, bitCount, BiRgb).ColoursUsed(coloursUsed).Palette(Table(4)).Build();
}

// Takes the block by value: the overwrite changes the builder, and the shared constants below must
// stay as they are for other cases.
std::vector<uint8_t> Overwritten(DibBlock block, std::size_t field, uint32_t value)
{
    return block.OverwriteU32(field, value).Build();
}

// Positions in the 124-byte header of the profile's offset and size. The offset stored there
// counts from the start of the header, not from the rows.
constexpr std::size_t ProfileOffsetField = 112;
constexpr std::size_t ProfileSizeField = 116;

// A 3 x 2 bitmap with an embedded profile of 16 bytes after its rows.
DibBlock WithProfile(uint16_t bitCount)
{
    DibBlock block = DibBlock::V5(3, 2, bitCount, BiRgb).EmbeddedProfile(std::vector<uint8_t>(16, 0x5A));
    // An 8-bit bitmap needs a palette. Two entries take 8 bytes, so its rows start at 124 + 8 =
    // 132.
    if (bitCount == 8) {
        block.ColoursUsed(2).Palette({0x00102030, 0x00405060});
    }
    return block;
}

// Moves only the claimed offset; the profile's bytes and size stay. A 24-bit row of 3 pixels is 9
// bytes and 3 of padding, so going back 4 bytes from the end of the rows reaches the last pixel
// byte, where 3 would touch padding alone.
std::vector<uint8_t> ProfileAt(const DibBlock& block, std::size_t offset)
{
    return Overwritten(block, ProfileOffsetField, AsField(static_cast<int32_t>(offset)));
}

// A block that must be refused, given as finished bytes because there is no frame to compare it
// with.
struct LyingCase
{
    const char* name;
    std::function<std::vector<uint8_t>()> block;
    // What GlobalSize reports, when it is not the block's true size.
    std::optional<std::size_t> reportedSize = std::nullopt;
};

// Honest blocks that the cases copy and then spoil in a single field.
const DibBlock Small24 = DibBlock::Info(3, 2, 24, BiRgb);
const DibBlock Small32 = DibBlock::Info(3, 2, 32, BiRgb);

// Every case runs twice, once as CF_DIB and once as CF_DIBV5 with a good CF_DIB behind it, so a
// new entry has to be refused in both roles. It must also be refused before a frame is requested,
// and without a record.
const LyingCase LyingCases[] = {
    // Shorter than its header.
    {"Empty", [] { return std::vector<uint8_t>{}; }},
    {"ShorterThanAnInfoHeader", [] { return Cut(Rgb24(3, 2), 39); }},
    {"HeaderSizeZero", [] { return Overwritten(Small24, HeaderSizeField, 0); }},
    {"CoreHeaderSize", [] { return Overwritten(Small24, HeaderSizeField, 12); }},
    {"HeaderSize39", [] { return Overwritten(Small24, HeaderSizeField, 39); }},
    {"HeaderLongerThanBlock", [] { return Overwritten(Small24, HeaderSizeField, 0x10000); }},
    {"HeaderSizeLargest", [] { return Overwritten(Small24, HeaderSizeField, 0xFFFFFFFF); }},
    {"HeaderEndsAtBlockEnd", [] { return Overwritten(Small24, HeaderSizeField, AsField(Rgb24(3, 2).size())); }},
    // Too short for the masks the layout reads.
    {"HeaderOf44WithBitFields",
     [] {
         // Header masks take offsets 40 to 52, one word each for red, green and blue. A header of
         // 44 bytes ends after the first.
         return DibBlock::WithHeader(44, 3, 2, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0).Build();
     }},
    {"HeaderOf51WithBitFields",
     [] {
         // One byte short of the 52 that three masks need.
         return DibBlock::WithHeader(51, 3, 2, 24, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0).Build();
     }},
    {"MasksCutAfterInfoHeader",
     [] {
         // The masks after a 40-byte header end at 52, so the cut at 48 loses the third one whole.
         return Cut(DibBlock::Info(3, 2, 24, BiBitFields).MasksAfterHeader(RedMask, GreenMask, BlueMask).Build(), 48);
     }},
    // Too short for its rows.
    {"LastRowOneByteShort", [] { return Cut(DibBlock::Info(3, 2, 24, BiRgb).WithoutFinalPadding().Build(), 60); }},
    {"LastRowMissing", [] { return Cut(Rgb24(3, 3), 40 + 2 * 12); }},
    {"NoRowsAtAll", [] { return Cut(Rgb24(3, 3), 40); }},
    {"BitFieldsRowsCut",
     [] {
         // 40 + 12 + 2 x 16 = 84 bytes. Rows of 32-bit pixels have no padding, so the one byte cut
         // off belongs to a pixel.
         const auto bytes =
             DibBlock::Info(4, 2, 32, BiBitFields).MasksAfterHeader(RedMask, GreenMask, BlueMask).Build();
         return Cut(bytes, bytes.size() - 1);
     }},
    // Too short for its palette, or a palette larger than the frame's.
    {"PaletteCut", [] { return Cut(Palette8(0, 256), 40 + 100 * 4); }},
    {"RowsMissingAfterPalette", [] { return Cut(Palette8(16, 16), 40 + 16 * 4); }},
    {"ColoursUsed257", [] { return Palette8(257, 257); }},
    {"ColoursUsedWrapping32Bits", [] { return Palette8(0x40000000, 256); }},
    {"ColoursUsedLargest", [] { return Palette8(0xFFFFFFFF, 256); }},
    // A true-colour bitmap's colour table must fit, and its rows after it.
    {"ColourTableCut", [] { return Cut(TrueColourTable(24, 4), 40 + 15); }},
    {"RowsOneByteShortAfterColourTable",
     [] {
         // Without its final padding the block ends on a pixel byte, 40 + 16 + 12 + 9 = 77. Had
         // the padding been stored, losing one byte would leave a readable block.
         const auto bytes =
             DibBlock::Info(3, 2, 24, BiRgb).ColoursUsed(4).Palette(Table(4)).WithoutFinalPadding().Build();
         return Cut(bytes, bytes.size() - 1);
     }},
    {"RowsOneByteShortAfterMasksAndColourTable",
     [] {
         // Masks and table both come before the rows: 40 + 12 + 16 + 24 = 92 bytes, all of them
         // needed.
         const auto bytes = DibBlock::Info(3, 2, 32, BiBitFields)
                                .MasksAfterHeader(RedMask, GreenMask, BlueMask)
                                .ColoursUsed(4)
                                .Palette(Table(4))
                                .Build();
         return Cut(bytes, bytes.size() - 1);
     }},
    {"V5RowsOneByteShortAfterColourTable",
     [] {
         // Same limit behind the longer header: 124 + 8 + 24 = 156 bytes, and 155 must be refused.
         const auto bytes = DibBlock::V5(3, 2, 32, BiRgb).ColoursUsed(2).Palette(Table(2)).Build();
         return Cut(bytes, bytes.size() - 1);
     }},
    // Read as if the table were not there, each of these has room for its rows.
    {"ColourTableUnstored24", [] { return DibBlock::Info(3, 2, 24, BiRgb).ColoursUsed(4).Build(); }},
    {"ColourTableUnstoredAfterMasks",
     [] {
         // One entry is named and none is stored. The block has 40 + 12 + 24 = 76 bytes, but with
         // the table counted it would need 80.
         return DibBlock::Info(3, 2, 32, BiBitFields)
             .MasksAfterHeader(RedMask, GreenMask, BlueMask)
             .ColoursUsed(1)
             .Build();
     }},
    {"ColoursUsedLargestTrueColour", [] { return TrueColourTable(24, 0xFFFFFFFF); }},
    {"ColoursUsedLargestAfterMasks",
     [] {
         // Four bytes times 0xFFFFFFFF wraps in 32 bits to 0xFFFFFFFC, which acts like -4 when
         // added to an offset and would place the rows inside the masks.
         return DibBlock::Info(3, 2, 32, BiBitFields)
             .MasksAfterHeader(RedMask, GreenMask, BlueMask)
             .ColoursUsed(0xFFFFFFFF)
             .Build();
     }},
    {"ColoursUsedLargestV5",
     [] {
         // The same count behind a header that has its masks both inside it and repeated after it,
         // where the table would start at 124 + 12 = 136.
         return DibBlock::V5(3, 2, 32, BiBitFields)
             .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
             .MasksAfterHeader(RedMask, GreenMask, BlueMask)
             .ColoursUsed(0xFFFFFFFF)
             .Build();
     }},
    // 4 x 2^30 bytes: a table size of 0 in 32-bit arithmetic.
    {"ColourTableWrapping32Bits", [] { return TrueColourTable(32, 0x40000000); }},
    {"ColourTableWrapping32BitsPlusOne", [] { return TrueColourTable(32, 0x40000001); }},
    // A colour profile must lie inside the block, after the rows.
    {"ProfileInsideTheHeader", [] { return ProfileAt(WithProfile(24), 100); }},
    {"ProfileOverTheRows", [] { return ProfileAt(WithProfile(24), WithProfile(24).RowsOffset()); }},
    {"ProfileOverTheLastPixelByte", [] { return ProfileAt(WithProfile(24), WithProfile(24).ProfileOffset() - 4); }},
    {"ProfileOverThePalette", [] { return ProfileAt(WithProfile(8), 124 + 4); }},
    {"ProfileOverThePaletteRows", [] { return ProfileAt(WithProfile(8), WithProfile(8).ProfileOffset() - 4); }},
    {"ProfilePastTheBlock", [] { return ProfileAt(WithProfile(24), WithProfile(24).Build().size() + 1); }},
    {"ProfileOffsetLargest", [] { return Overwritten(WithProfile(24), ProfileOffsetField, 0xFFFFFFFF); }},
    {"ProfileRunsPastTheBlock", [] { return Overwritten(WithProfile(24), ProfileSizeField, 17); }},
    {"ProfileSizeLargest", [] { return Overwritten(WithProfile(24), ProfileSizeField, 0xFFFFFFFF); }},
    {"ProfileCut", [] { return Cut(WithProfile(32).Build(), WithProfile(32).Build().size() - 1); }},
    // Geometry refused before the factory is asked.
    {"WidthZero", [] { return Overwritten(Small24, WidthField, 0); }},
    {"WidthNegative", [] { return Overwritten(Small24, WidthField, AsField(-3)); }},
    {"WidthMostNegative", [] { return Overwritten(Small24, WidthField, 0x80000000); }},
    {"HeightZero", [] { return Overwritten(Small24, HeightField, 0); }},
    {"HeightMostNegative", [] { return Overwritten(Small24, HeightField, 0x80000000); }},
    // Sizes whose arithmetic overflows 32 bits, or 64.
    {"WidthLargest", [] { return Overwritten(Small32, WidthField, 0x7FFFFFFF); }},
    {"RowLengthWrapping32Bits", [] { return Overwritten(Small32, WidthField, 0x40000000); }},
    // Rows short enough to fit, so only the sum of all rows can wrap.
    {"RowsWrapping32Bits",
     [] { return DibBlock::Info(1, 2, 32, BiRgb).OverwriteU32(HeightField, 0x40000001).Build(); }},
    {"RowsWrapping32BitsTopDown",
     [] { return DibBlock::Info(1, 2, 32, BiRgb).OverwriteU32(HeightField, AsField(-0x40000001)).Build(); }},
    {"HeightLargest", [] { return Overwritten(Small24, HeightField, 0x7FFFFFFF); }},
    {"HeightLargestTopDown", [] { return Overwritten(Small24, HeightField, AsField(-0x7FFFFFFF)); }},
    {"AreaWrapping32Bits",
     [] {
         // 65536 x 65536 is 2^32, which is 0 in 32 bits, so a wrapped area would look as if it
         // fitted any block.
         return DibBlock::Info(3, 2, 32, BiRgb)
             .OverwriteU32(WidthField, 65536)
             .OverwriteU32(HeightField, 65536)
             .Build();
     }},
    {"AreaWrapping64Bits",
     [] {
         // Four bytes for each of (2^31 - 1)^2 pixels comes to about 2^64 - 2^34, beyond what a
         // signed 64-bit number can hold.
         return DibBlock::Info(3, 2, 32, BiRgb)
             .OverwriteU32(WidthField, 0x7FFFFFFF)
             .OverwriteU32(HeightField, 0x7FFFFFFF)
             .Build();
     }},
    // GlobalSize bounds the read, whatever the memory behind it.
    {"SizeReportedOneShort", [] { return Rgb24(3, 2); }, 40 + 12 + 9 - 1},
    {"SizeReportedZero", [] { return Rgb24(3, 2); }, 0},
    {"SizeReportedBelowHeader", [] { return Rgb24(3, 2); }, 39},
    {"SizeReportedCutsPalette", [] { return Palette8(0, 256); }, 40 + 1000},
    {"SizeReportedCutsMasks",
     [] { return DibBlock::Info(3, 2, 24, BiBitFields).MasksAfterHeader(RedMask, GreenMask, BlueMask).Build(); }, 50},
};

class DibLyingBlockTest : public NativeClipboardTest, public ::testing::WithParamInterface<LyingCase>
{
protected:
    // Puts the case's block on the clipboard under either format. A reported size changes only
    // what GlobalSize answers, not the memory, so the read has to believe the smaller number.
    void Offer(uint32_t format)
    {
        clipboard.SetBlock(format, GetParam().block());
        if (GetParam().reportedSize) {
            clipboard.ReportSize(format, *GetParam().reportedSize);
        }
    }
};

// Broken blocks are refused silently, unlike well-formed ones over the decode budget, which leave
// a warning.
TEST_P(DibLyingBlockTest, IsRefusedWithoutARecordBeforeAnyFrameIsMade)
{
    Offer(CF_DIB_FORMAT);
    // Any frame creation would throw through the read and fail the test.
    const Vexaro::Lite::ScopedThrow noFrame(Vexaro::Lite::ThrowSite::FrameCreation,
                                            Vexaro::Lite::ThrownKind::NonStandard, "a frame was asked for");

    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_THAT(Records(), IsEmpty());
    // One unlock, no more and no fewer: the refusal path has to release the block it locked.
    EXPECT_EQ(clipboard.CountCalls("GlobalUnlock"), 1u);
}

// A bad CF_DIBV5 must not end the read. The good block behind it still has to arrive whole, and
// again without a record.
TEST_P(DibLyingBlockTest, AsDibV5SendsTheReadOnToDib)
{
    Offer(CF_DIBV5_FORMAT);
    // At 2 x 2 it matches the size of none of the lying blocks, so a frame made from the wrong one
    // fails on geometry.
    const DibBlock dib = DibBlock::Info(2, 2, 24, BiRgb);
    clipboard.SetBlock(CF_DIB_FORMAT, dib.Build());

    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), dib, Vexaro::PIX_FMT_BGR24));
    EXPECT_THAT(Records(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Native, DibLyingBlockTest, ::testing::ValuesIn(LyingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits are exact: a block that has just enough is read.
struct EnoughCase
{
    const char* name;
    // Returns the builder rather than its bytes, because the test also compares the frame with its
    // rows.
    std::function<DibBlock()> block;
    // The format the frame must have, which follows the bit count here: 8 gives PAL8, 24 gives
    // BGR24 and 32 gives BGRA.
    Vexaro::PixFmt expected;
};

// Counterparts of the refused cases, so that a check made too strict fails as well.
// LastRowWithoutItsPadding is 40 + 12 + 9 = 61 bytes and is read, while LastRowOneByteShort above
// has 60 and is not.
const EnoughCase EnoughCases[] = {
    {"LastRowWithoutItsPadding", [] { return DibBlock::Info(3, 2, 24, BiRgb).WithoutFinalPadding(); },
     Vexaro::PIX_FMT_BGR24},
    {"PaletteRowWithoutItsPadding",
     [] { return DibBlock::Info(3, 2, 8, BiRgb).ColoursUsed(1).Palette({0}).WithoutFinalPadding(); },
     Vexaro::PIX_FMT_PAL8},
    {"SpareBytesAfterTheRows", [] { return DibBlock::Info(3, 2, 24, BiRgb).TrailingBytes(100); },
     Vexaro::PIX_FMT_BGR24},
    {"OnePixel", [] { return DibBlock::Info(1, 1, 24, BiRgb).WithoutFinalPadding(); }, Vexaro::PIX_FMT_BGR24},
    {"FullPalette",
     [] { return DibBlock::Info(3, 2, 8, BiRgb).ColoursUsed(256).Palette(std::vector<uint32_t>(256, 1)); },
     Vexaro::PIX_FMT_PAL8},
    {"MasksRightUpToTheRows",
     [] { return DibBlock::Info(2, 1, 32, BiBitFields).MasksAfterHeader(RedMask, GreenMask, BlueMask); },
     Vexaro::PIX_FMT_BGRA},
    {"ColourTableRowWithoutItsPadding",
     [] { return DibBlock::Info(3, 2, 24, BiRgb).ColoursUsed(4).Palette(Table(4)).WithoutFinalPadding(); },
     Vexaro::PIX_FMT_BGR24},
    {"MasksAndColourTableRowWithoutItsPadding",
     [] {
         // Every optional part at once: 40 + 12 + 12 + 12 + 9 = 85 bytes, with the rows starting
         // at 64.
         return DibBlock::Info(3, 2, 24, BiBitFields)
             .MasksAfterHeader(RedMask, GreenMask, BlueMask)
             .ColoursUsed(3)
             .Palette(Table(3))
             .WithoutFinalPadding();
     },
     Vexaro::PIX_FMT_BGR24},
    {"LastRowWithoutItsPaddingRightBeforeItsProfile",
     [] { return DibBlock::V5(3, 2, 24, BiRgb).WithoutFinalPadding().EmbeddedProfile(std::vector<uint8_t>(16, 0x5A)); },
     Vexaro::PIX_FMT_BGR24},
    {"V5MasksRepeatedUpToTheLastPixel",
     [] {
         // The rows begin at 124 + 12 = 136, after the repeated masks. Starting them at 124 would
         // show the masks as pixels and fail the comparison.
         return DibBlock::V5(2, 2, 24, BiBitFields)
             .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
             .MasksAfterHeader(RedMask, GreenMask, BlueMask)
             .WithoutFinalPadding();
     },
     Vexaro::PIX_FMT_BGR24},
};

class DibEnoughTest : public NativeClipboardTest, public ::testing::WithParamInterface<EnoughCase>
{
};

TEST_P(DibEnoughTest, IsRead)
{
    const DibBlock block = GetParam().block();
    // Cases with a 124-byte header are offered as CF_DIB too, so the layout has to follow the
    // header's own size and not the clipboard format.
    clipboard.SetBlock(CF_DIB_FORMAT, block.Build());
    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), block, GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Native, DibEnoughTest, ::testing::ValuesIn(EnoughCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The frame's planes are checked, not assumed

using WritablePlane = Vexaro::Proc::Details::PlaneTemplate<0>;

// The first fields describe a plane, the `needed` ones what the decoder wants to write to it, and
// `holds` the answer expected.
struct PlaneCase
{
    const char* name;
    // Signed, as a negative stride describes rows that run backwards in memory; its magnitude is
    // what must cover a row.
    int64_t stride;
    // Signed, while the needed length is unsigned. Compared without care, -1 would turn into a
    // huge length and pass, which NegativeRowLength guards against.
    int32_t rowLength;
    int32_t rows;
    bool nullData;
    std::size_t neededRowLength;
    int32_t neededRows;
    bool holds;
};

// Each refused case departs from a fitting plane in one respect. OneRowAnyStride holds even with a
// stride of 0, because with a single row the stride is never stepped.
const PlaneCase PlaneCases[] = {
    {"ExactFit", 12, 12, 3, false, 12, 3, true},
    {"PaddedRows", 64, 12, 3, false, 12, 3, true},
    {"MoreRowsThanNeeded", 16, 12, 5, false, 12, 3, true},
    {"BottomUpStride", -16, 12, 3, false, 12, 3, true},
    {"OneRowAnyStride", 0, 12, 1, false, 12, 1, true},
    {"TooFewRows", 16, 12, 2, false, 12, 3, false},
    {"RowsTooShort", 16, 11, 3, false, 12, 3, false},
    {"StrideShorterThanTheRow", 8, 12, 3, false, 12, 3, false},
    {"NegativeStrideShorterThanTheRow", -8, 12, 3, false, 12, 3, false},
    {"NegativeRowLength", 16, -1, 3, false, 12, 3, false},
    {"NoMemory", 16, 12, 3, true, 12, 3, false},
};

class PlaneHoldsRowsTest : public ::testing::TestWithParam<PlaneCase>
{
};

TEST_P(PlaneHoldsRowsTest, ChecksRowsRowLengthStrideAndMemory)
{
    const PlaneCase& c = GetParam();
    // Only the address matters. With a stride of -16 the later rows would lie before this array,
    // so the check has to work from the numbers and leave the pixels alone.
    uint8_t memory[256] = {};
    const WritablePlane plane(c.nullData ? nullptr : memory, c.stride, c.rowLength, c.rows, 1, false);
    EXPECT_EQ(Vexaro::PhotoUtil::Native::PlaneHoldsRows(plane, c.neededRowLength, c.neededRows), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Native, PlaneHoldsRowsTest, ::testing::ValuesIn(PlaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// How many bytes can be written from the start of the plane in one run. All rows count only if the
// stride equals the row length; otherwise the run ends with the first row.
TEST(PlaneContiguousBytesTest, CountsOneRowUnlessTheRowsFollowEachOther)
{
    uint8_t memory[1024] = {};
    using Vexaro::PhotoUtil::Native::PlaneContiguousBytes;
    EXPECT_EQ(PlaneContiguousBytes(WritablePlane(memory, 1024, 1024, 1, 4, false)), 1024u);
    // 256 rows of 4 bytes with a stride of 4 have no gaps, so they make one run of 1024.
    EXPECT_EQ(PlaneContiguousBytes(WritablePlane(memory, 4, 4, 256, 4, false)), 1024u);
    // A stride of 8 leaves 4 unused bytes after each row, so the run is just the first row.
    EXPECT_EQ(PlaneContiguousBytes(WritablePlane(memory, 8, 4, 128, 4, false)), 4u);
    // The strides match in size, but the rows go backwards, so the second one does not follow the
    // first.
    EXPECT_EQ(PlaneContiguousBytes(WritablePlane(memory, -4, 4, 256, 4, false)), 4u);
    // With no rows, or no memory, the answer is 0 even though the row length says 1024.
    EXPECT_EQ(PlaneContiguousBytes(WritablePlane(memory, 1024, 1024, 0, 4, false)), 0u);
    EXPECT_EQ(PlaneContiguousBytes(WritablePlane(nullptr, 1024, 1024, 1, 4, false)), 0u);
}

} // namespace
} // namespace PhotoUtilTest

/*
 * Reads a simulated clipboard through ReadNativeBitmap and judges the result against a second
 * reading of the same bytes. The input sets what CF_DIBV5 and CF_DIB offer, the reported sizes, a
 * pixel budget, the listed pixel formats and the faults. The check asks for presence, converts
 * each block alone, reads once without faults and, if the input names a fault, once more with it.
 * The clean read shows whether a frame is due, and DescribeFrameMismatch recomputes its contents
 * from the header and rows. An empty string means that everything agreed.
 */
#include "dib/DibReadingCheck.h"

#include "support/FuzzBytes.h"

#include "fake/FakeNativeClipboard.h"
#include "support/ScopedDecodeBudget.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/Clipboard/Native/DibConversion_p.h>
#include <PhotoUtil/Clipboard/Native/NativeBitmap_p.h>
#include <PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h>
#include <framework-lite/FrameControls.h>
#include <framework/Exception.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>

namespace PhotoUtilFuzz {
namespace {

using Vexaro::PixFmt;
using Vexaro::Proc::IDataVideo;
namespace Native = Vexaro::PhotoUtil::Native;

// The calls of the seam that may fail, in the order faultCall indexes them.
const char* const FaultCalls[] = {
    "OpenClipboard", "IsClipboardFormatAvailable", "GetClipboardData", "GlobalLock", "GlobalSize", "Sleep"};
// Decoder, encoder and check all reduce faultCall modulo this count, so adding a call changes
// which one some existing inputs name.
constexpr std::size_t FaultCallCount = sizeof FaultCalls / sizeof FaultCalls[0];

// The layer tries five times before it gives up.
constexpr int OpenAttempts = 5;

// Reads four bytes, lowest first: 28 00 00 00 gives 40. It does not check bounds; the caller must
// know that offset + 4 lies within the block.
uint32_t U32At(const QByteArray& bytes, std::size_t offset)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + offset;
    // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool HoldsData(DibOffer offer)
{
    // A block whose lock fails still counts as present: HasNativeBitmap is expected to answer true
    // for it, though no frame can come from it.
    return offer == DibOffer::Block || offer == DibOffer::LockFails;
}

void Offer(PhotoUtilTest::FakeNativeClipboard& fake, uint32_t format, DibOffer offer, const QByteArray& block,
           uint16_t shortfall)
{
    if (offer == DibOffer::Absent) {
        return;
    }
    if (offer == DibOffer::WithoutData) {
        fake.AnnounceWithoutData(format);
        return;
    }
    fake.SetBlock(format, std::vector<uint8_t>(block.begin(), block.end()));
    if (shortfall != 0) {
        // Never more than the block: on Windows a block is at least as large as
        // GlobalSize says, and the fake's memory ends where the bytes do.
        fake.ReportSize(format,
                        static_cast<std::size_t>(block.size()) - std::min<std::size_t>(shortfall, block.size()));
    }
    if (offer == DibOffer::LockFails) {
        fake.FailLock(format);
    }
}

std::string ClipboardLeftClean(const PhotoUtilTest::FakeNativeClipboard& fake, const char* after)
{
    if (fake.IsOpen()) {
        return std::string("the clipboard is still open after ") + after;
    }
    if (fake.OutstandingLocks() != 0) {
        return std::string("a block is still locked after ") + after;
    }
    // Equal counts also rule out a surplus close, which would leave the clipboard neither open nor
    // locked and so pass the two tests above.
    if (fake.SuccessfulOpens() != fake.Closes()) {
        return std::string("opens and closes differ after ") + after;
    }
    if (!fake.Misuses().empty()) {
        return std::string("misuse of the clipboard in ") + after + ": " + fake.Misuses().front();
    }
    return std::string();
}

// What the header names for the frame's pixels: a format whose bytes the
// stored pixels are, or (convert) BGRA made channel by channel from the masks
// red, green, blue and alpha (0: no alpha). PIX_FMT_NONE when it names none.
struct NamedPixels
{
    PixFmt format = Vexaro::PIX_FMT_NONE;
    bool convert = false;
    uint32_t masks[4] = {0, 0, 0, 0};
};

// One run of set bits: adding the lowest set bit clears the whole run.
bool OneRun(uint32_t mask)
{
    const uint64_t m = mask;
    // For 0xF0 the lowest bit is 0x10 and the sum 0x100 shares no bit with the mask, so it is one
    // run. For 0xF5 the sum is 0xF6, which leaves 0xF4: more than one run. A zero mask is refused.
    return m != 0 && (m & (m + (m & (~m + 1)))) == 0;
}

int BitsSet(uint32_t mask)
{
    int count = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit.
    for (; mask != 0; mask &= mask - 1) {
        ++count;
    }
    return count;
}

// Works out from the header alone which pixel format a frame should have. Each early return before
// a format is set leaves PIX_FMT_NONE, which the caller reports as a mismatch. The caller must
// already have checked that the header has at least 40 bytes and fits within size.
NamedPixels NamedPixelFormat(const QByteArray& block, std::size_t size, uint32_t headerSize, uint16_t bitCount,
                             uint32_t compression)
{
    NamedPixels named;
    if (compression != 0 && compression != 3) {
        return named;
    }
    // The depth is tested before the compression, so an 8-bit block counts as a palette picture
    // under either accepted compression value.
    if (bitCount == 8) {
        named.format = Vexaro::PIX_FMT_PAL8;
        return named;
    }
    const bool is24 = bitCount == 24;
    if (compression == 0) {
        if (bitCount == 24 || bitCount == 32) {
            named.format = is24 ? Vexaro::PIX_FMT_BGR24 : Vexaro::PIX_FMT_BGRA;
        }
        return named;
    }
    // Bit fields: the three masks after a 40-byte header or in a longer one
    // (52 bytes at least), the alpha mask in a header that reaches it.
    if ((bitCount != 16 && bitCount != 24 && bitCount != 32) || (headerSize != 40 && headerSize < 52) || size < 52) {
        return named;
    }
    // The alpha mask is read only when the header reaches byte 56. Since the header fits in the
    // block, those four bytes are there.
    uint32_t masks[4] = {U32At(block, 40), U32At(block, 44), U32At(block, 48), headerSize >= 56 ? U32At(block, 52) : 0};
    // The bits a pixel really has: 0xFFFF at 16 bits, 0xFFFFFF at 24. A mask that reaches beyond
    // them names no format.
    const uint64_t pixelBits = bitCount == 32 ? 0xFFFFFFFFu : (uint64_t{1} << bitCount) - 1;
    uint32_t all = 0;
    int bits = 0;
    for (int k = 0; k < 4; ++k) {
        // Only alpha may be absent; a zero colour mask fails the run test below.
        if (masks[k] == 0 && k == 3) {
            continue;
        }
        if (!OneRun(masks[k]) || (masks[k] & ~pixelBits) != 0) {
            return named;
        }
        all |= masks[k];
        bits += BitsSet(masks[k]);
    }
    // Separate masks add up to the bits of their union: 0xF800, 0x07E0 and 0x001F give 5 + 6 + 5 =
    // 16 for a union of 16. With 0x0FE0 for green the sum is 17 while the union stays 16.
    if (bits != BitsSet(all)) {
        return named; // two masks share a bit
    }
    const bool alphaFourth = masks[3] == 0 || masks[3] == 0xFF000000u;
    // Whether a pixel may be taken byte for byte: at 24 bits without an alpha mask, or at 32 bits
    // with alpha absent or in the fourth byte. 16-bit pixels need conversion.
    const bool bytes = is24 ? masks[3] == 0 : bitCount == 32 && alphaFourth;
    // The lowest byte is stored first, so a blue mask of 0xFF means blue leads in memory: B, G, R.
    // The next test is the mirrored case, with red first.
    if (bytes && masks[0] == 0x00FF0000u && masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu) {
        named.format = is24 ? Vexaro::PIX_FMT_BGR24 : Vexaro::PIX_FMT_BGRA;
        return named;
    }
    if (bytes && masks[0] == 0x000000FFu && masks[1] == 0x0000FF00u && masks[2] == 0x00FF0000u) {
        named.format = is24 ? Vexaro::PIX_FMT_RGB24 : Vexaro::PIX_FMT_RGBA;
        return named;
    }
    // A 32-bit fourth byte no colour uses is alpha when no mask names one.
    if (masks[3] == 0 && bitCount == 32 && ((masks[0] | masks[1] | masks[2]) & 0xFF000000u) == 0) {
        masks[3] = 0xFF000000u;
    }
    // What remains has valid masks but no matching byte layout, such as 16-bit pixels. The masks
    // go along so that RowsMatch can compute each channel.
    named.format = Vexaro::PIX_FMT_BGRA;
    named.convert = true;
    std::copy(std::begin(masks), std::end(masks), named.masks);
    return named;
}

// A channel of the pixel at 8 bits, the nearest to its share of the mask's
// largest value; 255 for no mask.
uint8_t Channel8(uint32_t pixel, uint32_t mask)
{
    if (mask == 0) {
        return 0xFF;
    }
    // Dividing by the mask's lowest bit moves the channel down to bit 0. For mask 0xF800 and pixel
    // 0x8000, low is 0x800, the value is 16 of at most 31, and 16 * 255 / 31 = 131.6 rounds to
    // 132. A non-zero mask makes largest at least 1, so the division is defined.
    uint32_t low = mask & (~mask + 1);
    const double value = static_cast<double>((pixel & mask) / low);
    const double largest = static_cast<double>(mask / low);
    return static_cast<uint8_t>(std::lround(value * 255.0 / largest));
}

uint32_t StoredPixel(const uint8_t* p, std::size_t bytes)
{
    uint32_t pixel = 0;
    for (std::size_t k = 0; k < bytes; ++k) {
        // Lowest byte first: the two bytes 00 F8 give 0xF800. The result has room for at most four
        // bytes.
        pixel |= static_cast<uint32_t>(p[k]) << (8 * k);
    }
    return pixel;
}

// Whether the frame's rows are the stored rows beginning at `offset`, each in the
// place the stored height's sign gives it: the stored bytes, or for converted
// pixels the BGRA bytes of their masks. A 32-bit bitmap whose fourth bytes are
// all zero, or a converted one whose alpha is zero in every pixel, may arrive
// opaque instead.
bool RowsMatch(IDataVideo& frame, const QByteArray& block, std::size_t size, std::size_t offset, std::size_t rowLength,
               std::size_t stride, uint32_t rows, bool bottomUp, uint16_t bitCount, const NamedPixels& named)
{
    // Dividing instead of multiplying rows by stride avoids overflow. The last row needs no
    // padding: two rows of 3 bytes with stride 4 fit in 7 bytes, since 1 <= (7 - 3) / 4.
    if (rows == 0 || offset > size || size - offset < rowLength ||
        static_cast<uint64_t>(rows - 1) > (size - offset - rowLength) / std::max<std::size_t>(stride, 1)) {
        return false; // the rows would not fit in the block
    }
    const std::size_t pixelBytes = bitCount / 8;
    // A converted pixel takes four bytes in the frame: a 16-bit row of 3 pixels is 6 bytes stored
    // and 12 in the frame.
    const std::size_t frameRowLength = named.convert ? rowLength / pixelBytes * 4 : rowLength;
    const auto plane = frame.GetPlane(0);
    // The plane may be larger than the picture; only a smaller one is refused, because the
    // comparison below would read past its end.
    if (plane.GetData() == nullptr || plane.GetRows() < static_cast<int64_t>(rows) || plane.GetRowLength() < 0 ||
        static_cast<std::size_t>(plane.GetRowLength()) < frameRowLength) {
        return false;
    }
    const auto* stored = reinterpret_cast<const uint8_t*>(block.constData()) + offset;
    // Zero for 8-bit and 24-bit pixels taken as stored: they have no alpha, so the second, opaque
    // pass does not apply to them.
    const uint32_t alphaMask = named.convert ? named.masks[3] : (bitCount == 32 ? 0xFF000000u : 0);
    bool allAlphaZero = alphaMask != 0;
    // Looks for one pixel with alpha. The first one found settles that the stored alpha must be
    // kept, and both loops stop.
    for (uint32_t i = 0; i < rows && allAlphaZero; ++i) {
        for (std::size_t k = 0; k + pixelBytes <= rowLength; k += pixelBytes) {
            if ((StoredPixel(stored + i * stride + k, pixelBytes) & alphaMask) != 0) {
                allAlphaZero = false;
                break;
            }
        }
    }
    // The first pass wants alpha as stored, the second wants 0xFF throughout. The whole frame must
    // agree with one of them, so a frame that makes only some pixels opaque fails both.
    for (int pass = 0; pass < (allAlphaZero ? 2 : 1); ++pass) {
        const bool opaque = pass == 1;
        bool same = true;
        for (uint32_t i = 0; i < rows && same; ++i) {
            // A bottom-up block stores its lowest row first: of 3 rows, stored row 0 belongs in
            // frame row 2.
            const int32_t row = static_cast<int32_t>(bottomUp ? rows - 1 - i : i);
            const uint8_t* got = plane.GetOffsetPtr(0, row);
            const uint8_t* want = stored + i * stride;
            if (named.convert) {
                for (std::size_t x = 0; x * pixelBytes < rowLength && same; ++x) {
                    const uint32_t pixel = StoredPixel(want + x * pixelBytes, pixelBytes);
                    // The frame is B, G, R, A while masks are ordered red, green, blue, alpha,
                    // hence the indices 2, 1, 0, 3. An absent alpha mask gives 0xFF.
                    const uint8_t expected[4] = {Channel8(pixel, named.masks[2]), Channel8(pixel, named.masks[1]),
                                                 Channel8(pixel, named.masks[0]),
                                                 opaque ? uint8_t{0xFF} : Channel8(pixel, named.masks[3])};
                    same = std::memcmp(got + 4 * x, expected, 4) == 0;
                }
                continue;
            }
            for (std::size_t k = 0; k < rowLength; ++k) {
                // The opaque pass happens here only for 32-bit pixels, so every fourth byte is an
                // alpha byte.
                const uint8_t expected = (opaque && k % 4 == 3) ? 0xFF : want[k];
                if (got[k] != expected) {
                    same = false;
                    break;
                }
            }
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// The first `count` palette entries of the frame are the stored ones, made
// opaque when every stored reserved byte is zero.
bool PaletteMatches(IDataVideo& frame, const QByteArray& block, std::size_t offset, uint32_t count)
{
    // A palette frame keeps its colours in plane 1. The caller has checked that count is at most
    // 256 and that the stored entries lie within the block.
    if (frame.GetPlaneCount() < 2) {
        return false;
    }
    const auto palette = frame.GetPlane(1);
    if (palette.GetData() == nullptr) {
        return false;
    }
    const auto* stored = reinterpret_cast<const uint8_t*>(block.constData()) + offset;
    bool anyReserved = false;
    for (uint32_t i = 0; i < count; ++i) {
        // One non-zero reserved byte among the entries is enough to keep them all as stored, even
        // those whose own byte is zero.
        anyReserved = anyReserved || stored[i * 4 + 3] != 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        for (int k = 0; k < 4; ++k) {
            const uint8_t expected = (k == 3 && !anyReserved) ? 0xFF : stored[i * 4 + k];
            if (palette.GetData()[i * 4 + k] != expected) {
                return false;
            }
        }
    }
    return true;
}

std::string Describe(const char* format, const std::string& why)
{
    return std::string(format) + ": " + why;
}

} // namespace

// Gives the first difference between the frame and the block, or an empty string when they agree.
// The size is what the clipboard reported, which may be less than the bytes in block; bounds are
// judged by it, so a frame made from bytes beyond it is a mismatch.
std::string DescribeFrameMismatch(IDataVideo& frame, const QByteArray& block, std::size_t size)
{
    if (size < 40) {
        return "the block is shorter than a header";
    }
    const uint32_t headerSize = U32At(block, 0);
    // Later reads inside the header rely on this test: a header of at least 124 bytes, for
    // instance, guarantees the profile fields up to byte 119.
    if (headerSize < 40 || headerSize > size) {
        return "the header's size does not fit the block";
    }
    const auto width = static_cast<int32_t>(U32At(block, 4));
    const auto height = static_cast<int32_t>(U32At(block, 8));
    // Four bytes are read at 14, but the depth is only the lower half; the upper half already
    // belongs to the compression field at 16.
    const uint16_t bitCount = static_cast<uint16_t>(U32At(block, 14) & 0xFFFF);
    const uint32_t compression = U32At(block, 16);
    const uint32_t coloursUsed = U32At(block, 32);
    // The smallest int32 has no positive counterpart, so negating it for the row count below would
    // overflow.
    if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) {
        return "the header names no picture";
    }
    const uint32_t rows = height < 0 ? static_cast<uint32_t>(-height) : static_cast<uint32_t>(height);

    const Vexaro::Conf::FrameInfo info = frame.GetFrameInfo();
    if (info.width != width || info.height != static_cast<int32_t>(rows) || info.aspectNum != 1 ||
        info.aspectDen != 1) {
        return "frame " + std::to_string(info.width) + "x" + std::to_string(info.height) + " for a header of " +
               std::to_string(width) + "x" + std::to_string(height);
    }
    const NamedPixels named = NamedPixelFormat(block, size, headerSize, bitCount, compression);
    if (named.format == Vexaro::PIX_FMT_NONE || frame.GetPixFmt() != named.format) {
        return "pixel format " + std::to_string(frame.GetPixFmt()) + " for a header naming " +
               std::to_string(named.format);
    }

    // An embedded or linked profile of a version-5 header lies inside the
    // block, after everything else: the rows end before it.
    std::size_t end = size;
    if (headerSize >= 124) {
        const uint32_t colourSpace = U32At(block, 56);
        const uint32_t profileOffset = U32At(block, 112);
        const uint32_t profileSize = U32At(block, 116);
        if ((colourSpace == 0x4D424544u || colourSpace == 0x4C494E4Bu) && profileSize != 0) {
            // The sum is made in 64 bits, because an offset and a size near the 32-bit limit would
            // otherwise wrap to a small number and seem to fit.
            if (profileOffset < headerSize || uint64_t{profileOffset} + profileSize > size) {
                return "a frame for a profile the block cannot hold";
            }
            // From here on the palette, colour table and rows must end before the profile: with an
            // offset of 200, byte 199 is the last they may use.
            end = profileOffset;
        }
    }

    const std::size_t rowLength = static_cast<std::size_t>(bitCount / 8) * static_cast<uint32_t>(width);
    // Rounds the row up to a multiple of four: 3 pixels at 24 bits are 9 bytes, stored with a
    // stride of 12.
    const std::size_t stride = (rowLength + 3) & ~std::size_t{3};
    const bool bottomUp = height > 0;
    std::vector<std::size_t> offsets;
    if (bitCount == 8) {
        // A count of zero means the full 256 entries, so after a 40-byte header the rows begin at
        // 40 + 1024 = 1064.
        const uint32_t entries = coloursUsed == 0 ? 256 : coloursUsed;
        if (entries > 256 || headerSize + std::size_t{entries} * 4 > end) {
            return "a frame for a palette the block cannot hold";
        }
        if (!PaletteMatches(frame, block, headerSize, entries)) {
            return "the palette differs from the stored one";
        }
        offsets.push_back(headerSize + std::size_t{entries} * 4);
    } else {
        // At true-colour depths a non-zero colours-used count names a colour
        // table, skipped, between the header (or the masks after it) and the rows.
        const uint64_t table = uint64_t{coloursUsed} * 4;
        // A longer header with bit fields leaves two readings open: the masks only inside it, or
        // repeated in 12 bytes after it. With a 124-byte header and 2 colours used, rows may start
        // at 132 or at 144. A 40-byte header always has the masks after it, so only 52 is tried.
        std::vector<uint64_t> tableStarts;
        if (compression == 3 && headerSize == 40) {
            tableStarts.push_back(52);
        } else {
            tableStarts.push_back(headerSize);
            if (compression == 3) {
                tableStarts.push_back(uint64_t{headerSize} + 12);
            }
        }
        for (const uint64_t start : tableStarts) {
            // A start whose table would pass the end is dropped; it is a mismatch only when no
            // start is left.
            if (start + table <= end) {
                offsets.push_back(static_cast<std::size_t>(start + table));
            }
        }
        if (offsets.empty()) {
            return "a frame for a colour table the block cannot hold";
        }
    }
    // The block does not say which start was meant, so a frame that matches the rows at either one
    // is accepted.
    for (const std::size_t offset : offsets) {
        if (RowsMatch(frame, block, end, offset, rowLength, stride, rows, bottomUp, bitCount, named)) {
            return std::string();
        }
    }
    return "the frame's pixels are not the block's rows";
}

// Reads three control bytes, then the optional numbers their flags announce, then the two blocks.
// EncodeDibInput mirrors this order; a change to one alone makes the seeds decode to something
// else.
DibInput DecodeDibInput(const uint8_t* data, std::size_t size)
{
    ByteReader reader(data, size);
    DibInput input;
    const uint8_t offers = reader.Byte();
    input.v5 = static_cast<DibOffer>(offers & 3);
    input.dib = static_cast<DibOffer>((offers >> 2) & 3);
    // Two bits hold four values; the remainder folds 3 back onto 0.
    input.fault = static_cast<DibFault>(((offers >> 6) & 3) % 3);
    const uint8_t busy = reader.Byte();
    input.busyAttempts = busy & 7;
    // A byte of 0x3B means 3 busy attempts and call 7 % 6 = 1, IsClipboardFormatAvailable.
    input.faultCall = static_cast<uint8_t>((busy >> 3) % FaultCallCount);
    const uint8_t framework = reader.Byte();
    input.factoryFormats = framework & 0x1F;
    input.frameFault = static_cast<FrameFault>((framework >> 5) & 3);
    if (offers & 0x10) {
        input.v5Shortfall = reader.U16();
    }
    if (offers & 0x20) {
        input.dibShortfall = reader.U16();
    }
    if (framework & 0x80) {
        input.decodeBudget = reader.U16();
    }
    input.v5Block = reader.Bytes(0xFFFF);
    // The second block takes whatever is left, so it needs no length of its own.
    input.dibBlock = reader.Rest();
    return input;
}

QByteArray EncodeDibInput(const DibInput& input)
{
    ByteWriter writer;
    const uint8_t offers = static_cast<uint8_t>(static_cast<uint8_t>(input.v5) | static_cast<uint8_t>(input.dib) << 2 |
                                                (input.v5Shortfall ? 0x10 : 0) | (input.dibShortfall ? 0x20 : 0) |
                                                static_cast<uint8_t>(input.fault) << 6);
    writer.Byte(offers)
        .Byte(static_cast<uint8_t>((input.busyAttempts & 7) | (input.faultCall % FaultCallCount) << 3))
        .Byte(static_cast<uint8_t>((input.factoryFormats & 0x1F) | static_cast<uint8_t>(input.frameFault) << 5 |
                                   (input.decodeBudget ? 0x80 : 0)));
    if (input.v5Shortfall) {
        writer.U16(input.v5Shortfall);
    }
    if (input.dibShortfall) {
        writer.U16(input.dibShortfall);
    }
    // Tests whether a budget is present, not its value, so a budget of 0 is written too and
    // survives decoding.
    if (input.decodeBudget) {
        writer.U16(*input.decodeBudget);
    }
    return writer.Bytes(input.v5Block).Raw(input.dibBlock).Data();
}

std::string CheckDibReading(const uint8_t* data, std::size_t size)
{
    return CheckDibReading(DecodeDibInput(data, size));
}

namespace {

// What one ReadNativeBitmap gave: a frame, or which exception reached its caller.
struct ReadOutcome
{
    boost::intrusive_ptr<IDataVideo> frame;
    bool logicError = false;
    bool frameworkError = false;
    bool nonStandardError = false;

    bool Threw() const { return logicError || frameworkError || nonStandardError; }
};

// Performs one read, with the platform fault and the frame fault switched on separately. The clean
// read passes false for both but keeps the same busy attempts, so the two reads differ only in
// their faults.
ReadOutcome ReadWithFaults(PhotoUtilTest::FakeNativeClipboard& fake, const DibInput& input, bool platformFault,
                           bool frameFault)
{
    // Starts the call record afresh, because CheckDibReading later uses the count to tell whether
    // this read reached the failing call.
    fake.ClearCalls();
    fake.SetBusyFor(input.busyAttempts);
    const char* faultCall = FaultCalls[input.faultCall % FaultCallCount];
    if (platformFault && input.fault == DibFault::RuntimeError) {
        fake.ThrowOnNext(faultCall, std::make_exception_ptr(std::runtime_error("simulated platform failure")));
    } else if (platformFault && input.fault == DibFault::LogicError) {
        fake.ThrowOnNext(faultCall, std::make_exception_ptr(std::logic_error("simulated platform fault")));
    }
    // Declared outside the branches so that the armed failure lasts through the read and ends with
    // this function.
    std::optional<Vexaro::Lite::ScopedThrow> failingFrames;
    if (frameFault && input.frameFault == FrameFault::FrameworkError) {
        failingFrames.emplace(Vexaro::Lite::ThrowSite::FrameCreation,
                              Vexaro::Lite::ThrownKind::FrameworkWithDescription);
    } else if (frameFault && input.frameFault == FrameFault::RuntimeError) {
        failingFrames.emplace(Vexaro::Lite::ThrowSite::FrameCreation, Vexaro::Lite::ThrownKind::StdException);
    } else if (frameFault && input.frameFault == FrameFault::NonStandard) {
        failingFrames.emplace(Vexaro::Lite::ThrowSite::FrameCreation, Vexaro::Lite::ThrownKind::NonStandard);
    }

    ReadOutcome outcome;
    // Only these three kinds are recorded. Any other exception, such as a runtime_error the read
    // lets through, leaves the check itself.
    try {
        outcome.frame = Vexaro::PhotoUtil::Native::ReadNativeBitmap();
    } catch (const std::logic_error&) {
        outcome.logicError = true;
    } catch (const Vexaro::Exception&) {
        outcome.frameworkError = true;
    } catch (const Vexaro::Lite::NonStandardError&) {
        outcome.nonStandardError = true;
    }
    return outcome;
}

// What one offered block converts to on its own, with no budget and every
// pixel format listed: the reading's own verdict on the block's layout, which
// the budget and the factory's list may only narrow.
struct Unbudgeted
{
    bool converts = false;
    PixFmt format = Vexaro::PIX_FMT_NONE;
    uint64_t pixels = 0;
};

Unbudgeted ConvertUnbudgeted(DibOffer offer, const QByteArray& block, uint16_t shortfall)
{
    Unbudgeted result;
    // A block that is absent, has no data or cannot be locked contributes no frame, so it is not
    // converted.
    if (offer != DibOffer::Block) {
        return result;
    }
    // Lifts the budget for this conversion only, so the result depends on the block's layout and
    // reported size.
    const PhotoUtilTest::ScopedDecodeBudget unlimited(std::numeric_limits<uint64_t>::max());
    const std::size_t size = static_cast<std::size_t>(block.size()) - std::min<std::size_t>(shortfall, block.size());
    const auto frame =
        Vexaro::PhotoUtil::Native::ConvertDibBlock(reinterpret_cast<const uint8_t*>(block.constData()), size);
    if (frame) {
        const Vexaro::Conf::FrameInfo info = frame->GetFrameInfo();
        result.converts = true;
        result.format = frame->GetPixFmt();
        // Widened before multiplying, because width times height can exceed 32 bits.
        result.pixels = static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height);
    }
    return result;
}

} // namespace

// Runs one decoded input and returns the first broken rule, or an empty string. The order matters:
// each block is converted before the budget and the format list take effect, and the clean read
// comes before the faulty one.
std::string CheckDibReading(const DibInput& input)
{
    PhotoUtilTest::ScopedFakeNativeClipboard fake;
    Offer(fake, Native::CF_DIBV5_FORMAT, input.v5, input.v5Block, input.v5Shortfall);
    Offer(fake, Native::CF_DIB_FORMAT, input.dib, input.dibBlock, input.dibShortfall);
    // Up to 4 refused attempts still leave a fifth that succeeds; with 5 or more the clipboard is
    // never opened, so neither presence nor a frame is expected.
    const bool opens = input.busyAttempts < OpenAttempts;

    fake.SetBusyFor(input.busyAttempts);
    const bool has = Vexaro::PhotoUtil::Native::HasNativeBitmap();
    std::string failure = ClipboardLeftClean(fake, "HasNativeBitmap");
    if (!failure.empty()) {
        return failure;
    }
    const bool expectHas = opens && (HoldsData(input.v5) || HoldsData(input.dib));
    if (has != expectHas) {
        return std::string("HasNativeBitmap answered ") + (has ? "true" : "false");
    }

    // Done while neither this input's budget nor its format list is in force, since gives applies
    // both limits itself further down.
    const Unbudgeted v5Alone = ConvertUnbudgeted(input.v5, input.v5Block, input.v5Shortfall);
    const Unbudgeted dibAlone = ConvertUnbudgeted(input.dib, input.dibBlock, input.dibShortfall);
    std::optional<PhotoUtilTest::ScopedDecodeBudget> budget;
    if (input.decodeBudget) {
        budget.emplace(*input.decodeBudget);
    }
    // Read back after the override, so that without one in the input the budget already in force
    // is used.
    const uint64_t budgetPixels = Vexaro::PhotoUtil::ClipboardDecodeBudget();

    std::vector<PixFmt> listed;
    for (std::size_t bit = 0; bit < sizeof FactoryFormatBits / sizeof FactoryFormatBits[0]; ++bit) {
        if (input.factoryFormats & (1u << bit)) {
            listed.push_back(FactoryFormatBits[bit]);
        }
    }
    std::optional<Vexaro::Lite::ScopedSupportedPixFmts> restricted;
    // No bit set means no restriction rather than an empty list, and the later tests treat an
    // empty listed the same way.
    if (!listed.empty()) {
        restricted.emplace(listed);
    }

    // Without any fault first: whether this clipboard gives a frame at all. The
    // read with faults comes last, so a fault it never reached stays unused.
    const ReadOutcome clean = ReadWithFaults(fake, input, false, false);
    failure = ClipboardLeftClean(fake, "ReadNativeBitmap");
    if (!failure.empty()) {
        return failure;
    }
    if (clean.Threw()) {
        return "ReadNativeBitmap threw although nothing failed";
    }
    // A block over the budget is passed over, and CF_DIB still tried after
    // CF_DIBV5: the read without faults gives a frame exactly when one block
    // converts on its own within the budget to a listed format.
    const auto gives = [&](const Unbudgeted& alone) {
        // With a budget of 5 pixels a 2x3 block is passed over, since 6 > 5, and a 1x1 block in
        // the other format can still give the frame.
        return alone.converts && alone.pixels <= budgetPixels &&
               (listed.empty() || std::find(listed.begin(), listed.end(), alone.format) != listed.end());
    };
    const bool expectFrame = opens && (gives(v5Alone) || gives(dibAlone));
    if (static_cast<bool>(clean.frame) != expectFrame) {
        return std::string(clean.frame ? "a frame" : "no frame") + " where the blocks on their own and a budget of " +
               std::to_string(budgetPixels) + " pixels give " + (expectFrame ? "one" : "none");
    }
    if (clean.frame) {
        const Vexaro::Conf::FrameInfo info = clean.frame->GetFrameInfo();
        if (static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) > budgetPixels) {
            return "a frame of " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                   " pixels over a budget of " + std::to_string(budgetPixels);
        }
    }
    const bool faulty = input.fault != DibFault::None || input.frameFault != FrameFault::None;
    // Without a fault the clean outcome stands in for the second read, so the rules below apply to
    // it unchanged.
    const ReadOutcome outcome = faulty ? ReadWithFaults(fake, input, true, true) : clean;
    failure = ClipboardLeftClean(fake, "ReadNativeBitmap");
    if (!failure.empty()) {
        return failure;
    }

    const char* faultCall = FaultCalls[input.faultCall % FaultCallCount];
    // An armed fault counts only if the read made that call. With no offer in either format, for
    // example, a fault in GlobalLock may stay unreached, and then no effect can be demanded.
    const bool raised = input.fault != DibFault::None && fake.CountCalls(faultCall) > 0;
    if (input.fault == DibFault::LogicError && raised && !outcome.logicError) {
        return std::string("a logic_error from ") + faultCall + " did not reach the caller";
    }
    // The reverse of the rule above: a logic_error is accepted only when the input raised one and
    // the read reached it.
    if (outcome.logicError && !(input.fault == DibFault::LogicError && raised)) {
        return "ReadNativeBitmap threw a logic_error nobody raised";
    }
    if (outcome.frameworkError && input.frameFault != FrameFault::FrameworkError) {
        return "ReadNativeBitmap threw a framework exception nobody raised";
    }
    if (outcome.nonStandardError && input.frameFault != FrameFault::NonStandard) {
        return "ReadNativeBitmap threw an exception nobody raised";
    }
    // A clipboard that gives a frame reaches the frame's creation: a failure
    // there must show, unless the platform failed before.
    if (clean.frame && input.fault == DibFault::None) {
        // FrameFault::RuntimeError is left out here: no exception is demanded for it, only that no
        // frame comes back, as the next test requires.
        if ((input.frameFault == FrameFault::FrameworkError && !outcome.frameworkError) ||
            (input.frameFault == FrameFault::NonStandard && !outcome.nonStandardError)) {
            return "an exception from the frame's creation did not reach the caller";
        }
    }
    if (outcome.frame && input.frameFault != FrameFault::None) {
        return "a frame although creating frames fails";
    }
    if (outcome.frame && input.fault == DibFault::RuntimeError && raised) {
        return std::string("a frame although ") + faultCall + " failed";
    }
    // If the clean read gave nothing, a fault must not produce a frame either, and there are no
    // pixels left to compare.
    if (!clean.frame) {
        return outcome.frame ? "a frame only when something failed" : std::string();
    }
    if (!expectHas) {
        return "a frame from a clipboard that offers no bitmap";
    }
    if (!listed.empty() && std::find(listed.begin(), listed.end(), clean.frame->GetPixFmt()) == listed.end()) {
        return "a frame of pixel format " + std::to_string(clean.frame->GetPixFmt()) +
               ", which the factory does not list";
    }

    // The frame must be what one of the blocks that could be read names.
    std::string why = "no block could be read";
    // Only a block that can be locked is compared. A match with either one is enough; the CF_DIBV5
    // reason is kept so that a failure can report both.
    if (input.v5 == DibOffer::Block) {
        const std::size_t size = input.v5Block.size() - std::min<std::size_t>(input.v5Shortfall, input.v5Block.size());
        // Compares the clean read's frame, so the contents are checked even when the second read
        // ended in a fault.
        why = DescribeFrameMismatch(*clean.frame, input.v5Block, size);
        if (why.empty()) {
            return std::string();
        }
        why = Describe("CF_DIBV5", why);
    }
    if (input.dib == DibOffer::Block) {
        const std::size_t size =
            input.dibBlock.size() - std::min<std::size_t>(input.dibShortfall, input.dibBlock.size());
        const std::string dibWhy = DescribeFrameMismatch(*clean.frame, input.dibBlock, size);
        if (dibWhy.empty()) {
            return std::string();
        }
        why += "; " + Describe("CF_DIB", dibWhy);
    }
    return "the frame matches no offered block: " + why;
}

} // namespace PhotoUtilFuzz

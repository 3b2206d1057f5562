/*
 * Copies clipboard blocks out for inspection, works out from a header how large its block should
 * be, and compares decoded frames with the picture they came from. The block half reads header
 * fields through bounds-checked helpers, so a truncated block yields zeros and not a read past its
 * end. The frame half first settles presence, pixel format and size in HasGeometry, then compares
 * bytes row by row and reports the first difference. Expected bytes are rebuilt from the
 * DibPicture description and adjusted for what the DIB reading changes, such as alpha and 16-bit
 * pixels.
 */
#include "BlockChecks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PhotoUtilTest {

using Vexaro::PixFmt;
using Vexaro::Proc::IDataVideo;

namespace {

// Assembles a little-endian value byte by byte, so the offset needs no alignment: 28 00 00 00
// gives 40. A field that does not fit whole in the block reads as 0.
uint32_t Read32(const std::vector<uint8_t>& block, std::size_t offset)
{
    if (block.size() < offset + 4) {
        return 0;
    }
    return static_cast<uint32_t>(block[offset]) | static_cast<uint32_t>(block[offset + 1]) << 8 |
           static_cast<uint32_t>(block[offset + 2]) << 16 | static_cast<uint32_t>(block[offset + 3]) << 24;
}

uint16_t Read16(const std::vector<uint8_t>& block, std::size_t offset)
{
    return block.size() < offset + 2 ? 0 : static_cast<uint16_t>(block[offset] | block[offset + 1] << 8);
}

// The bit count alone decides. An unlisted depth gives PIX_FMT_NONE, which a frame with a real
// pixel format cannot match.
PixFmt ExpectedPixFmt(const DibPicture& picture)
{
    switch (picture.bitCount) {
    case 8:
        return Vexaro::PIX_FMT_PAL8;
    case 16: // 5-5-5 bit fields, read channel by channel
        return Vexaro::PIX_FMT_BGRA;
    case 24:
        return Vexaro::PIX_FMT_BGR24;
    case 32:
        return Vexaro::PIX_FMT_BGRA;
    default:
        return Vexaro::PIX_FMT_NONE;
    }
}

std::string Hex(const uint8_t* bytes, std::size_t count)
{
    std::string text;
    // Two digits, a space and the terminator fill the buffer exactly.
    char digits[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x ", bytes[i]);
        text += digits;
    }
    return text;
}

::testing::AssertionResult HasGeometry(const boost::intrusive_ptr<IDataVideo>& frame, PixFmt format, int32_t width,
                                       int32_t height)
{
    // Checked before anything else, so callers may dereference the frame once this has succeeded.
    if (!frame) {
        return ::testing::AssertionFailure() << "no frame";
    }
    const Vexaro::Conf::FrameInfo info = frame->GetFrameInfo();
    if (frame->GetPixFmt() != format || info.width != width || info.height != height) {
        return ::testing::AssertionFailure()
               << "frame of format " << frame->GetPixFmt() << ", " << info.width << " x " << info.height
               << "; expected format " << format << ", " << width << " x " << height;
    }
    return ::testing::AssertionSuccess();
}

// 16-bit 5-5-5 pixels as the blue, green, red and alpha bytes they show: each
// 5-bit channel v at v * 255 / 31 rounded, the top bit unused, opaque.
std::vector<uint8_t> Bgra555(const std::vector<uint8_t>& stored)
{
    std::vector<uint8_t> shown;
    for (std::size_t k = 0; k + 2 <= stored.size(); k += 2) {
        const unsigned value = stored[k] | stored[k + 1] << 8;
        for (const unsigned shift : {0u, 5u, 10u}) {
            // Adding 15, half of 31 rounded down, makes the integer division round to nearest: 16
            // becomes 4095 / 31 = 132, and 31 becomes 255. Shift 0 is blue, so the bytes come out
            // in BGRA order.
            shown.push_back(static_cast<uint8_t>(((value >> shift & 31u) * 255 + 15) / 31));
        }
        shown.push_back(255);
    }
    return shown;
}

} // namespace

ClipboardBlock ReadBlock(Vexaro::PhotoUtil::Native::NativeClipboardApi& api, uint32_t format)
{
    ClipboardBlock block;
    block.available = api.IsClipboardFormatAvailable(format);
    // Asked even when the format is not available, so that the two answers are recorded
    // independently and a test can compare them. The handle stays the clipboard's and is not freed
    // here.
    Vexaro::PhotoUtil::Native::Handle handle = api.GetClipboardData(format);
    block.handle = handle != nullptr;
    if (handle == nullptr) {
        return block;
    }
    block.globalSize = api.GlobalSize(handle);
    // If the lock fails, bytes stays empty while globalSize keeps the reported size. The copy must
    // be finished before the unlock, after which the address may no longer hold.
    if (const auto* address = static_cast<const uint8_t*>(api.GlobalLock(handle))) {
        block.bytes.assign(address, address + block.globalSize);
        api.GlobalUnlock(handle);
    }
    return block;
}

// For 3 x 2 pixels at 24 bits with a 40-byte header and no colours, a row is (72 + 31) / 32 * 4 =
// 12 bytes, giving 40 + 24 = 64.
std::size_t DescribedSize(const std::vector<uint8_t>& block)
{
    const uint32_t headerSize = Read32(block, 0);
    const int64_t width = static_cast<int32_t>(Read32(block, 4));
    // The height is signed, negative for a top-down DIB. Widening it to 64 bits before taking the
    // absolute value keeps even the lowest 32-bit value in range.
    const int64_t height = static_cast<int32_t>(Read32(block, 8));
    const uint16_t bitCount = Read16(block, 14);
    const uint32_t compression = Read32(block, 16);
    const uint32_t coloursUsed = Read32(block, 32);
    // Compression 3 is BI_BITFIELDS: three 4-byte masks follow a 40-byte header, whereas longer
    // headers contain them and already count them in their own size.
    const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    // Up to 8 bits the palette, above them an optional colour table.
    const uint64_t palette =
        bitCount <= 8 ? 4ull * (coloursUsed != 0 ? coloursUsed : 1u << bitCount) : 4ull * coloursUsed;
    // A negative width counts as 0. The sum is rounded up to whole 32-bit units, since DIB rows
    // are padded to 4 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width < 0 ? 0 : width) * bitCount + 31) / 32 * 4;
    return static_cast<std::size_t>(headerSize + masks + palette + stride * static_cast<uint64_t>(std::llabs(height)));
}

std::string DescribeHeader(const std::vector<uint8_t>& block, std::size_t globalSize)
{
    char text[320];
    // The three values at 40 are masks only for a bit-field DIB or a longer header; otherwise they
    // show whatever follows the header. The alpha mask prints as 0 unless the header reaches 56
    // bytes, enough to include it.
    std::snprintf(
        text, sizeof text,
        "header %u bytes, %d x %d, %u bits, compression %u, colours used %u, masks at 40: "
        "%08X %08X %08X, alpha mask %08X, block %zu bytes (the header describes %zu)",
        static_cast<unsigned>(Read32(block, 0)), static_cast<int>(Read32(block, 4)), static_cast<int>(Read32(block, 8)),
        static_cast<unsigned>(Read16(block, 14)), static_cast<unsigned>(Read32(block, 16)),
        static_cast<unsigned>(Read32(block, 32)), static_cast<unsigned>(Read32(block, 40)),
        static_cast<unsigned>(Read32(block, 44)), static_cast<unsigned>(Read32(block, 48)),
        static_cast<unsigned>(Read32(block, 0) >= 56 ? Read32(block, 52) : 0), globalSize, DescribedSize(block));
    return text;
}

::testing::AssertionResult FrameShowsPicture(const boost::intrusive_ptr<IDataVideo>& frame, const DibPicture& picture)
{
    const int32_t rows = Rows(picture);
    if (::testing::AssertionResult geometry = HasGeometry(frame, ExpectedPixFmt(picture), picture.width, rows);
        !geometry) {
        return geometry;
    }
    const IDataVideo& view = *frame;
    const auto pixels = view.GetPlane(0);
    // 16-bit pixels are compared after widening to four bytes each, so a row of 4 pixels needs 16
    // bytes, not the 8 it is stored in.
    const std::size_t length =
        picture.bitCount == 16 ? 4 * static_cast<std::size_t>(picture.width) : RowLength(picture);
    // Guards the comparisons below against reading past a plane that is too small. Longer rows are
    // accepted and their extra bytes ignored.
    if (static_cast<std::size_t>(pixels.GetRowLength()) < length || pixels.GetRows() < rows) {
        return ::testing::AssertionFailure()
               << "plane 0 of " << pixels.GetRows() << " rows of " << pixels.GetRowLength() << " bytes";
    }
    for (int32_t y = 0; y < rows; ++y) {
        std::vector<uint8_t> expected = PictureRow(picture, y);
        if (picture.bitCount == 16) {
            expected = Bgra555(expected);
        }
        // With patterned fourth bytes the expected row stays as stored, so the comparison also
        // proves that real alpha values survive.
        if (picture.bitCount == 32 && picture.alpha == AlphaBytes::Zero) {
            for (std::size_t i = 3; i < expected.size(); i += 4) {
                expected[i] = 255;
            }
        }
        const uint8_t* row = pixels.GetOffsetPtr(0, y);
        if (std::memcmp(row, expected.data(), length) != 0) {
            return ::testing::AssertionFailure() << "frame row " << y << " holds " << Hex(row, length) << "; expected "
                                                 << Hex(expected.data(), length);
        }
    }
    if (picture.bitCount == 8) {
        // The fourth byte of each palette entry is replaced by 255 before comparing, as the
        // frame's palette is expected to be opaque.
        std::vector<uint8_t> expected = Palette();
        for (std::size_t i = 3; i < expected.size(); i += 4) {
            expected[i] = 255;
        }
        const auto palette = view.GetPlane(1);
        // The null test comes first, so a frame without palette data is reported as holding
        // "nothing" and not dereferenced.
        if (palette.GetData() == nullptr || std::memcmp(palette.GetData(), expected.data(), expected.size()) != 0) {
            return ::testing::AssertionFailure()
                   << "palette holds " << (palette.GetData() ? Hex(palette.GetData(), expected.size()) : "nothing")
                   << "; expected " << Hex(expected.data(), expected.size());
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult FrameIsFilled(const boost::intrusive_ptr<IDataVideo>& frame, int32_t width, int32_t height,
                                         uint32_t rgb)
{
    if (::testing::AssertionResult geometry = HasGeometry(frame, Vexaro::PIX_FMT_BGRA, width, height); !geometry) {
        return geometry;
    }
    const IDataVideo& view = *frame;
    const auto pixels = view.GetPlane(0);
    // The colour is 0xRRGGBB, so its lowest byte is blue: 336699 is expected as 99 66 33 ff in
    // memory.
    const uint8_t expected[4] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb >> 16), 255};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels.GetOffsetPtr(0, y);
        for (int32_t x = 0; x < width; ++x) {
            // Pixels take 4 bytes each. The first mismatch ends the check, and its position and
            // bytes go into the message.
            if (std::memcmp(row + 4 * x, expected, 4) != 0) {
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << Hex(row + 4 * x, 4)
                                                     << "; expected " << Hex(expected, 4);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace PhotoUtilTest

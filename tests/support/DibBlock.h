#pragma once

// Device-independent bitmap blocks as programs put them on the Windows
// clipboard, written field by field: the one writer behind the native suites,
// the clipboard suites, the fuzz seeds, the benchmarks and the Wine suite with
// its helper process. Plain C++ with the standard library only, since the
// MinGW-w64 build compiles it too.
//
// A block is, in this order: the header, the masks written after it (if any),
// the palette or colour table (if any), the rows, then any trailing bytes, then
// a colour profile (if any).
// Every field is a plain member, so that a table of cases holds one block per
// row; the setters below chain the same fields for blocks built in place.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PhotoUtilTest {

inline constexpr uint32_t InfoHeaderBytes = 40; // BITMAPINFOHEADER
inline constexpr uint32_t V5HeaderBytes = 124;  // BITMAPV5HEADER
inline constexpr uint32_t BiRgb = 0;
inline constexpr uint32_t BiRle8 = 1;
inline constexpr uint32_t BiBitFields = 3;
inline constexpr uint32_t BiPng = 5;

// The channel masks of a bitmap stored blue first (red in the third byte of a
// pixel, as most programs write them), and the alpha mask.
inline constexpr uint32_t RedMask = 0x00FF0000;
inline constexpr uint32_t GreenMask = 0x0000FF00;
inline constexpr uint32_t BlueMask = 0x000000FF;
inline constexpr uint32_t AlphaMask = 0xFF000000;

// Every byte of row padding is this unless a block says otherwise, so padding
// that reaches a frame shows.
inline constexpr uint8_t PaddingByte = 0xEE;

// Bytes of one stored row (0 is the first stored), from a byte column on.
struct DibRowBytes
{
    int32_t storedRow = 0;
    std::size_t column = 0;
    std::vector<uint8_t> bytes;
};

// The pixel bytes when no rows are given: byte j of stored row i is
// first + i * rowStep + j * columnStep, so a shifted or swapped row shows. With
// avoidPadding a byte that would equal the padding byte is 0x11 instead.
struct DibPattern
{
    uint8_t first = 1;
    uint8_t rowStep = 31;
    uint8_t columnStep = 7;
    bool avoidPadding = true;
};

struct DibBlock
{
    // The header fields, written as far as headerSize reaches; the most used
    // first, so that a case is one short row.
    uint32_t headerSize = InfoHeaderBytes;
    int32_t width = 1;
    int32_t height = 1; // positive: stored bottom-up
    uint16_t bitCount = 24;
    uint32_t compression = BiRgb;
    // Red, green, blue and alpha at offsets 40 to 56: the header's own masks.
    std::array<uint32_t, 4> headerMasks = {};
    // Masks right after the header (three, or none).
    std::vector<uint32_t> masksAfterHeader = {};
    uint32_t coloursUsed = 0;
    // Palette or colour-table entries (little-endian 0xAARRGGBB words) after the
    // header and any masks after it.
    std::vector<uint32_t> palette = {};
    // Zero bytes after the rows.
    std::size_t trailingBytes = 0;
    // The fourth byte of every stored pixel of four bytes.
    std::optional<uint8_t> fourthByte = std::nullopt;
    // Pixel bytes set after the pattern and the fourth bytes.
    std::vector<DibRowBytes> pixelBytes = {};
    // Whether the last row has its padding.
    bool finalPadding = true;
    // Header fields overwritten after the block is laid out: the header then
    // lies about the block.
    std::vector<std::pair<std::size_t, uint32_t>> overwrites = {};
    // Bytes cut from the end of the finished block.
    std::size_t droppedTailBytes = 0;

    // What the header says beyond the layout: the image size (none: the rows'
    // bytes), the resolution, and whether it names the sRGB colour space with
    // the rendering intent for pictures (at offsets 56 and 108).
    std::optional<uint32_t> imageSize = std::nullopt;
    int32_t pixelsPerMetre = 2835; // 72 dpi
    bool srgb = true;
    // Bytes the header takes in the block when more than its size says; the
    // ones past its fields stay zero.
    uint32_t headerRoom = 0;

    // The rows: how many are stored (none: every row the height names), the
    // bytes of each (none: the pattern), and the padding byte. A stored row
    // given longer than its pixel bytes brings its own padding.
    std::optional<uint32_t> storedRows = std::nullopt;
    DibPattern pattern = {};
    std::function<std::vector<uint8_t>(int32_t storedRow)> rowBytes = nullptr;
    uint8_t paddingByte = PaddingByte;

    // A colour profile after the rows and the trailing bytes, where a packed
    // bitmap carries it. A header of 124 bytes or more then names it: embedded
    // (the profile's bytes) or linked (the bytes are a file name), with its
    // offset from the block's start and its size.
    std::vector<uint8_t> profile = {};
    bool profileLinked = false;

    static DibBlock Info(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression)
    {
        return DibBlock{InfoHeaderBytes, width, height, bitCount, compression};
    }
    static DibBlock V5(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression)
    {
        return DibBlock{V5HeaderBytes, width, height, bitCount, compression};
    }
    // A header of any other size (a version-4 header's 108 bytes, the 52 that
    // just reach the masks).
    static DibBlock WithHeader(uint32_t headerSize, int32_t width, int32_t height, uint16_t bitCount,
                               uint32_t compression)
    {
        return DibBlock{headerSize, width, height, bitCount, compression};
    }

    DibBlock& ColoursUsed(uint32_t count);
    // The header's own masks, as far as the header reaches.
    DibBlock& HeaderMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    DibBlock& MasksAfterHeader(uint32_t red, uint32_t green, uint32_t blue);
    DibBlock& Palette(std::vector<uint32_t> entries);
    DibBlock& FourthBytes(uint8_t value);
    DibBlock& SetPixelByte(int32_t storedRow, std::size_t byteColumn, uint8_t value);
    DibBlock& PixelBytes(int32_t storedRow, std::size_t byteColumn, std::vector<uint8_t> bytes);
    DibBlock& WithoutFinalPadding();
    DibBlock& TrailingBytes(std::size_t count);
    DibBlock& OverwriteU32(std::size_t offset, uint32_t value);
    // The stored pixels as values of bitCount bits (16, 24 or 32), written
    // little-endian, one list per stored row; set after the bit count.
    DibBlock& PixelValues(std::vector<std::vector<uint32_t>> rows);
    DibBlock& EmbeddedProfile(std::vector<uint8_t> bytes);
    DibBlock& LinkedProfile(const std::string& fileName); // stored with its terminating zero

    std::vector<uint8_t> Build() const;
    // The block as a .bmp file: the 14-byte file header, then the block.
    std::vector<uint8_t> BmpFile() const;

    // The pixel bytes of one row: width x bit count bits, rounded up to whole bytes.
    std::size_t RowLength() const;
    std::size_t StoredStride() const { return (RowLength() + 3) & ~std::size_t{3}; }
    int64_t Rows() const { return height < 0 ? -int64_t{height} : int64_t{height}; }
    int32_t Width() const { return width; }
    bool BottomUp() const { return height > 0; }
    std::size_t RowsOffset() const;
    // Where the profile begins: after the stored rows and the trailing bytes.
    std::size_t ProfileOffset() const;
    // The pixel bytes of one stored row as the block holds them, without padding.
    std::vector<uint8_t> StoredRow(int32_t storedRow) const;
};

} // namespace PhotoUtilTest

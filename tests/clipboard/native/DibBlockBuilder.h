#pragma once

// Builds device-independent bitmap blocks field by field, as the programs that
// put them on the clipboard lay them out, and checks frames against them.

#include <framework/DataVideo.h>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace PhotoUtilTest {

inline constexpr uint32_t InfoHeaderBytes = 40; // BITMAPINFOHEADER
inline constexpr uint32_t V5HeaderBytes = 124;  // BITMAPV5HEADER
inline constexpr uint32_t BiRgb = 0;
inline constexpr uint32_t BiRle8 = 1;
inline constexpr uint32_t BiBitFields = 3;
inline constexpr uint32_t BiPng = 5;

// Every byte of row padding is this, so padding that reaches a frame shows.
inline constexpr uint8_t PaddingByte = 0xEE;

// Layout, in this order: the header, the masks written after it (if any), the
// palette (if any), the rows, then any trailing bytes. Pixel bytes differ from
// row to row and column to column, so a shifted or swapped row shows.
class DibBlockBuilder
{
public:
    DibBlockBuilder(uint32_t headerSize, int32_t width, int32_t height, uint16_t bitCount, uint32_t compression);

    static DibBlockBuilder Info(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression)
    {
        return DibBlockBuilder(InfoHeaderBytes, width, height, bitCount, compression);
    }
    static DibBlockBuilder V5(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression)
    {
        return DibBlockBuilder(V5HeaderBytes, width, height, bitCount, compression);
    }

    DibBlockBuilder& ColoursUsed(uint32_t count);
    // The header's own masks at offsets 40 to 56, as far as the header reaches.
    DibBlockBuilder& HeaderMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    // Three masks right after the header.
    DibBlockBuilder& MasksAfterHeader(uint32_t red, uint32_t green, uint32_t blue);
    // Palette or colour-table entries (little-endian 0xAARRGGBB words) after the
    // header and any masks written after it.
    DibBlockBuilder& Palette(std::vector<uint32_t> entries);
    // The fourth byte of every stored 32-bit pixel.
    DibBlockBuilder& FourthBytes(uint8_t value);
    // One pixel byte of a stored row (row 0 is the first stored, column in bytes).
    DibBlockBuilder& SetPixelByte(int32_t storedRow, std::size_t byteColumn, uint8_t value);
    // Rows stored without their last row's padding.
    DibBlockBuilder& WithoutFinalPadding();
    DibBlockBuilder& TrailingBytes(std::size_t count);
    // A header field overwritten after the block is laid out: the header then
    // lies about the block.
    DibBlockBuilder& OverwriteU32(std::size_t offset, uint32_t value);

    std::vector<uint8_t> Build() const;

    std::size_t RowLength() const { return m_rowLength; }
    std::size_t StoredStride() const { return (m_rowLength + 3) & ~std::size_t{3}; }
    int32_t Rows() const { return m_height < 0 ? -m_height : m_height; }
    int32_t Width() const { return m_width; }
    bool BottomUp() const { return m_height > 0; }
    std::size_t RowsOffset() const;
    // The pixel bytes of one stored row, without padding: width x bit count
    // bits, rounded up to whole bytes.
    const std::vector<uint8_t>& StoredRow(int32_t storedRow) const { return m_rows.at(storedRow); }
    const std::vector<uint32_t>& PaletteEntries() const { return m_palette; }

private:
    uint32_t m_headerSize;
    int32_t m_width;
    int32_t m_height;
    uint16_t m_bitCount;
    uint32_t m_compression;
    uint32_t m_coloursUsed = 0;
    uint32_t m_headerMasks[4] = {};
    bool m_hasHeaderMasks = false;
    std::vector<uint32_t> m_masksAfter;
    std::vector<uint32_t> m_palette;
    std::size_t m_rowLength;
    std::vector<std::vector<uint8_t>> m_rows;
    bool m_finalPadding = true;
    std::size_t m_trailing = 0;
    std::map<std::size_t, uint32_t> m_overwrites;
};

// Whether the frame holds exactly the block's rows: geometry, pixel format, and
// every pixel byte of every row where the stored row order puts it. With
// `opaque`, the fourth byte of every 32-bit pixel is expected to be 255 instead.
::testing::AssertionResult FrameHoldsRows(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                          const DibBlockBuilder& block, Vexaro::PixFmt format, bool opaque = false);

// The first `count` palette entries of a PAL8 frame, as little-endian words.
std::vector<uint32_t> FramePalette(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame, std::size_t count);

} // namespace PhotoUtilTest

/*
 * Builds device-independent bitmaps in memory, a 40-byte header followed directly by the pixel
 * rows, for tests to place on a fake native clipboard. InfoHeader allocates the whole zeroed block
 * and writes the header; Dib32 then copies a real picture into the rows, while Dib16 fills them
 * with a byte pattern.
 */
#include "NativeBitmapBlocks.h"

#include <cstring>

namespace ClipboardTest {

namespace {

// Lowest byte first, so 40 becomes 28 00 00 00 in hex. The caller guarantees four bytes at the
// offset.
void Put32(std::vector<uint8_t>& block, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        block[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void Put16(std::vector<uint8_t>& block, size_t offset, uint16_t value)
{
    block[offset] = static_cast<uint8_t>(value);
    block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> InfoHeader(int32_t width, int32_t height, uint16_t bitCount, size_t rowsBytes)
{
    std::vector<uint8_t> block(40 + rowsBytes, 0);
    Put32(block, 0, 40);
    Put32(block, 4, static_cast<uint32_t>(width));
    Put32(block, 8, static_cast<uint32_t>(height));
    Put16(block, 12, 1);
    Put16(block, 14, bitCount);
    Put32(block, 16, 0); // no compression
    Put32(block, 20, static_cast<uint32_t>(rowsBytes));
    return block;
}

} // namespace

std::vector<uint8_t> Dib32(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const size_t stride = static_cast<size_t>(argb.width()) * 4;
    const auto height = static_cast<size_t>(argb.height());
    std::vector<uint8_t> block = InfoHeader(argb.width(), argb.height(), 32, stride * height);
    for (size_t stored = 0; stored < height; ++stored) {
        // A positive height means bottom-up rows: with height 3, stored row 0 is picture row 2.
        const int row = static_cast<int>(height - 1 - stored);
        std::memcpy(block.data() + 40 + stored * stride, argb.constScanLine(row), stride);
    }
    return block;
}

std::vector<uint8_t> Dib16(int32_t width, int32_t height)
{
    // Rows are padded to four bytes: width 3 needs 6 bytes and takes 8.
    const size_t stride = (static_cast<size_t>(width) * 2 + 3) / 4 * 4;
    std::vector<uint8_t> block = InfoHeader(width, height, 16, stride * static_cast<size_t>(height));
    for (size_t i = 40; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 7);
    }
    return block;
}

} // namespace ClipboardTest

#include "support/NativeBitmapBlocks.h"

#include "support/DibBlock.h"

namespace PhotoUtilTest {

namespace {

// No compression and no resolution, as the programs these blocks stand for
// write them.
DibBlock InfoBlock(int32_t width, int32_t height, uint16_t bitCount)
{
    DibBlock block = DibBlock::Info(width, height, bitCount, BiRgb);
    block.pixelsPerMetre = 0;
    return block;
}

} // namespace

std::function<std::vector<uint8_t>(int32_t storedRow)> BottomUpArgbRows(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    return [argb](int32_t storedRow) {
        const uchar* row = argb.constScanLine(argb.height() - 1 - storedRow);
        return std::vector<uint8_t>(row, row + static_cast<std::size_t>(argb.width()) * 4);
    };
}

std::vector<uint8_t> Dib32(const QImage& picture)
{
    DibBlock block = InfoBlock(picture.width(), picture.height(), 32);
    block.rowBytes = BottomUpArgbRows(picture);
    return block.Build();
}

std::vector<uint8_t> Dib16(int32_t width, int32_t height)
{
    DibBlock block = InfoBlock(width, height, 16);
    // Every byte after the header, padding included, from its offset in the block.
    const std::size_t stride = block.StoredStride();
    block.rowBytes = [stride](int32_t storedRow) {
        std::vector<uint8_t> row(stride);
        for (std::size_t j = 0; j < stride; ++j) {
            row[j] = static_cast<uint8_t>((InfoHeaderBytes + static_cast<std::size_t>(storedRow) * stride + j) * 7);
        }
        return row;
    };
    return block.Build();
}

} // namespace PhotoUtilTest

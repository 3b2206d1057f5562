#include "dib/DibBlockShape.h"

#include "support/DibBlock.h"

#include <algorithm>
#include <iterator>

namespace PhotoUtilFuzz {

namespace {

// A header naming millions of rows, or rows of gigabytes, still makes a small
// block: it stores no more rows than this, and no rows longer than this.
constexpr int64_t MostStoredRows = 4096;
constexpr std::size_t LongestStoredRow = 4096;

// A header shorter than this still takes this many bytes, zeros past its fields.
constexpr uint32_t LeastHeaderRoom = 16;

} // namespace

QByteArray MakeDibBlock(const DibBlockShape& shape)
{
    PhotoUtilTest::DibBlock block{shape.headerSize, shape.width, shape.height, shape.bitCount, shape.compression};
    std::copy(std::begin(shape.masks), std::end(shape.masks), block.headerMasks.begin());
    if (shape.masksAfterHeader) {
        block.masksAfterHeader = {shape.masks[0], shape.masks[1], shape.masks[2]};
    }
    block.coloursUsed = shape.coloursUsed;
    for (uint32_t i = 0; i < shape.paletteEntries; ++i) {
        // Blue, green, red, reserved: distinct colours.
        block.palette.push_back((i & 0xFF) | ((255 - i) & 0xFF) << 8 | ((i * 7) & 0xFF) << 16 |
                                uint32_t{shape.paletteReserved} << 24);
    }
    if (shape.bitCount == 32) {
        block.fourthByte = shape.fourthByte;
    }
    block.droppedTailBytes = static_cast<std::size_t>(std::max(shape.droppedTailBytes, 0));
    block.imageSize = 0;
    block.pixelsPerMetre = 0;
    block.srgb = false;
    block.headerRoom = LeastHeaderRoom;
    block.pattern = {1, 31, 3, false};
    if (shape.profileBytes != 0) {
        block.EmbeddedProfile(std::vector<uint8_t>(shape.profileBytes, 0xA5));
    }
    if (shape.pixelsLikeMasks) {
        std::vector<uint8_t> masks;
        for (int k = 0; k < 3; ++k) {
            for (int byte = 0; byte < 4; ++byte) {
                masks.push_back(static_cast<uint8_t>(shape.masks[k] >> (8 * byte)));
            }
        }
        block.pixelBytes.push_back({0, 0, masks});
    }
    block.storedRows =
        block.RowLength() <= LongestStoredRow ? static_cast<uint32_t>(std::min(block.Rows(), MostStoredRows)) : 0;

    const std::vector<uint8_t> bytes = block.Build();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace PhotoUtilFuzz

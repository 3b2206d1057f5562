#pragma once

// The device-independent bitmap blocks of the DIB seeds, the paste seeds and the
// replays that judge the fuzz checks, laid out by the test kit's writer.

#include <QByteArray>

#include <cstdint>

namespace PhotoUtilFuzz {

// One block in a few fields, so that a seed is one row. Its palette holds
// distinct colours, its pixel bytes follow a pattern of their own with rows
// padded by 0xEE, and its header names nothing beyond the layout (no image size,
// resolution or colour space, but for a profile).
struct DibBlockShape
{
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    uint32_t paletteEntries = 0;      // the palette, or a true-colour bitmap's colour table
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha: in the header when it reaches them
    bool masksAfterHeader = false;    // the three colour masks repeated right after the header
    int32_t droppedTailBytes = 0;     // cut from the end of the block
    uint8_t paletteReserved = 0;
    uint8_t fourthByte = 0x80; // of every 32-bit pixel
    // A colour profile of this many bytes after the rows, embedded in a header
    // of 124 bytes or more.
    uint32_t profileBytes = 0;
    // The first stored pixel bytes repeat the three colour masks.
    bool pixelsLikeMasks = false;
};

QByteArray MakeDibBlock(const DibBlockShape& shape);

} // namespace PhotoUtilFuzz

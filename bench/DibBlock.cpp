#include "DibBlock.h"

#include <cstring>

namespace PhotoUtilBench {
namespace {

constexpr uint32_t V5HeaderSize = 124;
constexpr uint32_t FileHeaderSize = 14;

void Put16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t Get32(const uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

std::size_t DibPixelBytes(const QImage& picture)
{
    return static_cast<std::size_t>(picture.width()) * 4 * static_cast<std::size_t>(picture.height());
}

std::vector<uint8_t> MakeDibV5Block(const QImage& picture, DibAlpha alpha)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const bool withAlpha = alpha == DibAlpha::WithAlpha;

    std::vector<uint8_t> block(V5HeaderSize + DibPixelBytes(source), 0);
    uint8_t* header = block.data();
    Put32(header + 0, V5HeaderSize);
    Put32(header + 4, static_cast<uint32_t>(width));
    Put32(header + 8, static_cast<uint32_t>(height)); // positive: bottom-up
    Put16(header + 12, 1);                            // planes
    Put16(header + 14, 32);                           // bits per pixel
    Put32(header + 16, withAlpha ? 3 : 0);            // bit fields, or no compression
    Put32(header + 20, static_cast<uint32_t>(DibPixelBytes(source)));
    Put32(header + 24, 2835); // 72 dpi, in pixels per metre
    Put32(header + 28, 2835);
    if (withAlpha) {
        Put32(header + 40, 0x00FF0000);
        Put32(header + 44, 0x0000FF00);
        Put32(header + 48, 0x000000FF);
        Put32(header + 52, 0xFF000000);
    }
    Put32(header + 56, 0x73524742); // colour space: sRGB
    Put32(header + 108, 4);         // rendering intent: pictures

    // On a little-endian machine an ARGB32 word is stored blue, green, red,
    // alpha: the bytes of a 32-bit bitmap row. Bottom-up: the last row first.
    uint8_t* rows = block.data() + V5HeaderSize;
    for (int i = 0; i < height; ++i) {
        uint8_t* stored = rows + static_cast<std::size_t>(i) * rowBytes;
        std::memcpy(stored, source.constScanLine(height - 1 - i), rowBytes);
        if (!withAlpha) {
            for (std::size_t x = 3; x < rowBytes; x += 4) {
                stored[x] = 0;
            }
        }
    }
    return block;
}

QByteArray MakeBmpFile(const std::vector<uint8_t>& dibBlock)
{
    QByteArray file(static_cast<int>(FileHeaderSize + dibBlock.size()), '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(file.data());
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes + 2, static_cast<uint32_t>(file.size()));
    // The rows follow the header, which holds the masks of a version-5 bitmap.
    Put32(bytes + 10, FileHeaderSize + Get32(dibBlock.data()));
    std::memcpy(bytes + FileHeaderSize, dibBlock.data(), dibBlock.size());
    return file;
}

} // namespace PhotoUtilBench

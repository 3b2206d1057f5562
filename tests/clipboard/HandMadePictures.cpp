#include "HandMadePictures.h"

#include "support/TestFiles.h"

namespace PhotoUtilTest {

namespace {

void AppendLittle(QByteArray& out, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

void AppendBig(QByteArray& out, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

void AppendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    AppendBig(out, static_cast<uint32_t>(data.size()), 4);
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    AppendBig(out, Crc32(typed), 4);
}

} // namespace

QByteArray IconAround(const QByteArray& picture, int listedWidth, int listedHeight, bool cursor)
{
    QByteArray icon;
    AppendLittle(icon, 0, 2);
    AppendLittle(icon, cursor ? 2 : 1, 2);
    AppendLittle(icon, 1, 2);
    icon.append(static_cast<char>(listedWidth & 0xFF));
    icon.append(static_cast<char>(listedHeight & 0xFF));
    AppendLittle(icon, 0, 2);         // no palette, reserved
    AppendLittle(icon, cursor ? 0 : 1, 2); // planes, or the hot spot's x
    AppendLittle(icon, cursor ? 0 : 32, 2);
    AppendLittle(icon, static_cast<uint32_t>(picture.size()), 4);
    AppendLittle(icon, 6 + 16, 4);
    return icon + picture;
}

QByteArray DeclaringPng(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendBig(header, width, 4);
    AppendBig(header, height, 4);
    header.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    AppendChunk(png, "IHDR", header);
    // qCompress gives a zlib stream behind a 4-byte length of its own.
    const QByteArray row(1 + 4 * static_cast<int>(width), '\0');
    AppendChunk(png, "IDAT", qCompress(row).mid(4));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray TiledGreyTiff(uint32_t width, uint32_t height, uint32_t tile, uint8_t grey)
{
    const uint32_t across = (width + tile - 1) / tile;
    const uint32_t down = (height + tile - 1) / tile;
    const uint32_t tiles = across * down;
    const uint32_t tileBytes = tile * tile;
    // Header, then the directory, then the tiles' offsets and sizes, then the tiles.
    constexpr uint16_t entries = 11;
    const uint32_t directoryEnd = 8 + 2 + entries * 12 + 4;
    const uint32_t offsetsAt = directoryEnd;
    const uint32_t countsAt = offsetsAt + 4 * tiles;
    const uint32_t dataAt = countsAt + 4 * tiles;
    QByteArray tiff("II*\0", 4);
    AppendLittle(tiff, 8, 4);
    AppendLittle(tiff, entries, 2);
    const auto entry = [&tiff](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        AppendLittle(tiff, tag, 2);
        AppendLittle(tiff, type, 2);
        AppendLittle(tiff, count, 4);
        AppendLittle(tiff, value, type == 3 && count == 1 ? 2 : 4);
        if (type == 3 && count == 1) {
            AppendLittle(tiff, 0, 2);
        }
    };
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 1, 8);   // bits per sample
    entry(259, 3, 1, 1);   // no compression
    entry(262, 3, 1, 1);   // black is zero
    entry(277, 3, 1, 1);   // one sample per pixel
    entry(284, 3, 1, 1);   // planar configuration: contiguous
    entry(322, 4, 1, tile);
    entry(323, 4, 1, tile);
    // One tile holds its offset and size in the entry itself.
    entry(324, 4, tiles, tiles == 1 ? dataAt : offsetsAt);
    entry(325, 4, tiles, tiles == 1 ? tileBytes : countsAt);
    AppendLittle(tiff, 0, 4); // no next page
    if (tiles > 1) {
        for (uint32_t i = 0; i < tiles; ++i) {
            AppendLittle(tiff, dataAt + i * tileBytes, 4);
        }
        for (uint32_t i = 0; i < tiles; ++i) {
            AppendLittle(tiff, tileBytes, 4);
        }
    }
    // A tile larger than 64 MiB is only declared: the measure must refuse it first.
    if (uint64_t{tileBytes} * tiles <= (uint64_t{64} << 20)) {
        tiff.append(QByteArray(static_cast<int>(tileBytes * tiles), static_cast<char>(grey)));
    }
    return tiff;
}

QByteArray GifWithFrame(uint16_t screenWidth, uint16_t screenHeight, uint16_t frameWidth, uint16_t frameHeight)
{
    QByteArray gif("GIF89a");
    AppendLittle(gif, screenWidth, 2);
    AppendLittle(gif, screenHeight, 2);
    gif.append("\x80\x00\x00", 3);             // a global table of two colours
    gif.append("\x00\x00\x00\xff\xff\xff", 6); // black, white
    gif.append(',');
    AppendLittle(gif, 0, 2);
    AppendLittle(gif, 0, 2);
    AppendLittle(gif, frameWidth, 2);
    AppendLittle(gif, frameHeight, 2);
    gif.append('\0');
    // Code size 2: a clear code, one black pixel, the end code; the rest stays the background.
    gif.append("\x02\x02\x44\x01\x00", 5);
    gif.append(';');
    return gif;
}

QByteArray GreyTga(uint16_t width, uint16_t height, uint8_t grey, const QByteArray& id)
{
    QByteArray tga(12, '\0');
    tga[0] = static_cast<char>(id.size());
    tga[2] = 2; // uncompressed true colour
    AppendLittle(tga, width, 2);
    AppendLittle(tga, height, 2);
    tga.append('\x18'); // 24 bits a pixel
    tga.append('\x20'); // first row at the top
    tga.append(id);
    tga.append(QByteArray(3 * width * height, static_cast<char>(grey)));
    // Qt reads only TGA 2.0, which ends in this footer (no extension area, no developer area).
    tga.append(QByteArray(8, '\0'));
    tga.append("TRUEVISION-XFILE.", 17);
    tga.append('\0');
    return tga;
}

QByteArray DeclaringMng(uint32_t width, uint32_t height)
{
    QByteArray mng("\x8aMNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendBig(header, width, 4);
    AppendBig(header, height, 4);
    AppendBig(header, 1, 4); // ticks a second
    AppendBig(header, 0, 4); // layers, frames, play time: unknown
    AppendBig(header, 0, 4);
    AppendBig(header, 0, 4);
    AppendBig(header, 1, 4); // simplicity: valid, nothing else promised
    AppendChunk(mng, "MHDR", header);
    AppendChunk(mng, "MEND", QByteArray());
    return mng;
}

} // namespace PhotoUtilTest

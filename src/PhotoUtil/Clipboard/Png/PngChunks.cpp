/*
 * Builds PNG framing in memory by appending to a byte array. AppendChunk puts length, type, data
 * and checksum in order, and OnePixelPng uses it to wrap given chunks into a complete small
 * picture.
 */
#include "PhotoUtil/Clipboard/Png/PngChunks_p.h"

#include <zlib.h>

namespace Vexaro::PhotoUtil::Png {

QByteArray Signature()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

void AppendBigEndian(QByteArray& out, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

void AppendChunk(QByteArray& out, const char type[4], const char* data, size_t size)
{
    AppendBigEndian(out, static_cast<uint32_t>(size));
    // Kept as an offset, since appending may move the array's memory.
    const int start = out.size();
    out.append(type, 4);
    if (size > 0) {
        out.append(data, static_cast<int>(size));
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    // Covers type and data but not the length, as SplitChunks checks it.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.constData() + start), static_cast<uInt>(4 + size));
    AppendBigEndian(out, static_cast<uint32_t>(crc));
}

QByteArray OnePixelPng(bool alpha, const QByteArray& chunks)
{
    QByteArray png = Signature();
    const char ihdr[13] = {0, 0, 0, 1, 0, 0, 0, 1, 8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
    AppendChunk(png, "IHDR", ihdr, sizeof ihdr);
    png += chunks;
    // The filter byte and the pixel, all zero.
    const Bytef pixel[5] = {0, 0, 0, 0, 0};
    uLongf packedSize = 64;
    Bytef packed[64];
    // Takes the filter byte plus 3 or 4 channel bytes. packedSize goes in as the buffer's room and
    // comes back as the bytes used.
    compress(packed, &packedSize, pixel, alpha ? 5 : 4);
    AppendChunk(png, "IDAT", reinterpret_cast<const char*>(packed), packedSize);
    AppendChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace Vexaro::PhotoUtil::Png

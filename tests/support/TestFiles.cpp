/*
 * Makes the inputs the tests work on: files in a temporary folder, a picture computed from its
 * coordinates, and a checksum. The file writers answer failure with an empty path, which callers
 * check before using it.
 */
#include "support/TestFiles.h"

#include <QFile>

namespace PhotoUtilTest {

TestFolder::TestFolder() = default;

QString TestFolder::Write(const QString& name, const QByteArray& bytes) const
{
    const QString path = Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

QString TestFolder::Save(const QString& name, const QImage& image, const char* format) const
{
    const QString path = Path(name);
    return image.save(path, format) ? path : QString();
}

QImage MakePattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Alpha runs from 255 down to 128, so no pixel is fully transparent. Pixel (1, 0) gets
            // red 37, green 5, blue 104 and alpha 254.
            row[x] = qRgba((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * 13 + y * 3 + 91) & 0xFF,
                           255 - ((x + y) & 0x7F));
        }
    }
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

uint32_t Crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, which
            // applies the polynomial without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace PhotoUtilTest

#pragma once

// Pictures and the reference encoding shared by the in-process and the X11
// tests of the private pixmap.

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QPixmap>
#include <QRgb>
#include <cstdint>

namespace PhotoUtilTest {

// Premultiplied pixels with every alpha from 1 to 254 and colours up to the
// alpha: a PNG round trip (straight 8-bit colour) changes some of them by a level.
inline QImage TranslucentPremultiplied(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = 1 + (x + y * width) % 254;
            row[x] = qRgba((x * 37 + y * 11) % (alpha + 1), (x * 5 + y * 71) % (alpha + 1),
                           (x * 13 + y * 3 + 91) % (alpha + 1), alpha);
        }
    }
    return image;
}

// Pixels no compressor or filter makes short work of: every channel from a
// pseudo-random sequence, alpha too when translucent.
inline QImage NoisePicture(int width, int height, QImage::Format format = QImage::Format_RGB32,
                           bool translucent = false)
{
    QImage image(width, height, QImage::Format_ARGB32);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t alpha = translucent ? state >> 24 : 255u;
            row[x] = (alpha << 24) | ((state >> 4) & 0xffffffu);
        }
    }
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// The pixmap's PNG as Qt's own writer makes it: what every PNG the library
// serves must decode like.
inline QByteArray EagerPng(const QPixmap& pixmap)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG", -1);
    buffer.close();
    return png;
}

// The pixels a PNG round trip gives for the pixmap, premultiplied.
inline QImage PngRoundTrip(const QPixmap& pixmap)
{
    QImage decoded;
    decoded.loadFromData(EagerPng(pixmap), "PNG");
    return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture Qt's reader makes of PNG bytes, in the format it chooses.
inline QImage DecodedPng(const QByteArray& png)
{
    QImage decoded;
    decoded.loadFromData(png, "PNG");
    return decoded;
}

} // namespace PhotoUtilTest

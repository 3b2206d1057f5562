#pragma once

// Two PNG readers that other programs use, libpng's and gdk-pixbuf's (GTK
// programs'), and the straight 8-bit RGBA pixels they give, to hold beside
// what Qt's reader gives.

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <ostream>
#include <vector>

namespace PhotoUtilTest {

struct StraightPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows of R, G, B, A bytes, straight alpha

    bool operator==(const StraightPixels& other) const
    {
        return width == other.width && height == other.height && rgba == other.rgba;
    }
};

inline void PrintTo(const StraightPixels& pixels, std::ostream* out)
{
    *out << pixels.width << "x" << pixels.height << " (" << pixels.rgba.size() << " bytes)";
}

// Empty (0x0) when the reader refuses the bytes.
StraightPixels DecodeWithLibpng(const QByteArray& png);
StraightPixels DecodeWithGdkPixbuf(const QByteArray& png);

// Qt's picture as those readers lay it out.
inline StraightPixels StraightOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    StraightPixels pixels{rgba.width(), rgba.height(), {}};
    pixels.rgba.reserve(static_cast<size_t>(rgba.width()) * rgba.height() * 4);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        pixels.rgba.insert(pixels.rgba.end(), row, row + static_cast<size_t>(rgba.width()) * 4);
    }
    return pixels;
}

} // namespace PhotoUtilTest

#pragma once

// The benchmarks' device-independent bitmap: a QImage as the test kit's writer
// lays it out in a CF_DIBV5 block, and as a .bmp file for Qt's own reader.

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PhotoUtilBench {

// How the fourth byte of each 32-bit pixel is declared.
enum class DibAlpha
{
    // Bit fields with an alpha mask in the version-5 header: the rows follow
    // the header directly and the fourth byte is the pixel's alpha.
    WithAlpha,
    // No compression and no masks, every fourth byte 0, as most Windows
    // programs put an opaque picture on the clipboard.
    NoAlpha,
};

// The memory block of a CF_DIBV5 clipboard format holding the 32-bit picture
// (Format_ARGB32) stored bottom-up: a 124-byte version-5 header, then the rows.
std::vector<uint8_t> MakeDibV5Block(const QImage& picture, DibAlpha alpha);

// The same block as a .bmp file: the 14-byte file header before it.
QByteArray MakeBmpFile(const QImage& picture, DibAlpha alpha);

// The byte count of the pixel rows of a 32-bit picture (4-byte pixels need no padding).
std::size_t DibPixelBytes(const QImage& picture);

} // namespace PhotoUtilBench

#pragma once

// A picture encoded in memory the way a file or another program would hold it.
// Header only: the fuzz checks use it without the suites' harness.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace PhotoUtilTest {

// The bytes of the image in the given format ("PNG", "BMP", ...); empty when
// Qt cannot write that format.
inline QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace PhotoUtilTest

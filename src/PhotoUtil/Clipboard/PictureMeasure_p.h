#pragma once

// The size of the picture that Qt's reader will decode, told before it
// decodes: for a container (an icon holding a PNG, a TIFF's tiles) the
// embedded picture's own header, not the container's word for it. The
// clipboard's paste and the tool's loads measure with it against the decode
// budget; a static library of its own so that both use this one measure.
//
// Internal: not installed.

#include <QByteArray>
#include <cstdint>
#include <functional>

class QFile;
class QImageReader;

namespace Vexaro::PhotoUtil {

// Reads up to `length` bytes at `offset` of the picture's bytes (fewer at the
// end, none past it). The measure looks into containers with it.
using PictureBytesAt = std::function<QByteArray(int64_t offset, int64_t length)>;

// The bytes of an array, or of a file open for reading, as the measure reads them.
PictureBytesAt ByteArrayAt(const QByteArray& bytes);
PictureBytesAt FileAt(QFile& file);

struct PictureMeasure
{
    enum Verdict
    {
        Fits,        // within the budget, or bytes no reader of Qt's recognises
        TooLarge,    // width x height is a picture inside over the budget
        SizeUnknown, // its size cannot be told before decoding
    };
    Verdict verdict = Fits;
    int64_t width = 0;
    int64_t height = 0;
    QByteArray format;             // the reader's choice, lower case
    bool unreadableHeader = false; // SizeUnknown: a header-sized format whose header does not read (damaged)
};

// Measures the picture the reader is about to decode; bytesAt reads the same
// bytes as the reader. The reader's choice of format decides how.
PictureMeasure MeasurePicture(QImageReader& reader, const PictureBytesAt& bytesAt, uint64_t budget);

} // namespace Vexaro::PhotoUtil

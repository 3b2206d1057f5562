#pragma once

// Pictures that other programs put on the clipboard, decoded only within the
// decode budget (DecodeBudget_p.h). Each is measured before it is decoded, and
// what is measured is the picture that Qt's reader will decode: for a
// container (an icon holding a PNG, a TIFF's tiles) the embedded picture's own
// header, not the container's word for it. A picture whose size cannot be told
// before decoding is refused.

#include "PhotoUtil/Clipboard/PictureMeasure_p.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class QFile;
class QImageReader;

namespace Vexaro::PhotoUtil {
class OpenFileName;
}

namespace Vexaro::PhotoUtil {

// Whether the picture that the reader is about to decode fits the budget. The
// reader's choice of format decides how it is measured; bytesAt reads the same
// bytes as the reader. Over the budget, or of a size that cannot be told: one
// WARNING record and false. Bytes that no reader of Qt's recognises fit (there
// is nothing Qt would decode).
bool PictureWithinBudget(QImageReader& reader, const PictureBytesAt& bytesAt);

// The private pixmap's bytes decoded as PNG, and as nothing else; false when
// they are no PNG, are over the budget or do not decode.
bool DecodePrivatePng(const QByteArray& png, QPixmap& pixmap);

// Another program's image bytes as Qt's image data gives them: a QImage value,
// null when the bytes do not decode; an invalid value when they are over the
// budget or their size cannot be told.
QVariant DecodeForeignImage(const QByteArray& bytes);

// Opens a pasted file for its load: without blocking (a FIFO put in its place
// would wait for a writer), as a regular file only, and measured from that open
// file. Gives the name under which the loader reads that same open file
// (OpenFileName in RegularFile_p.h), never whatever the path names later; null,
// and `file` closed, when the file is to be passed over: it is not a regular
// file, it cannot be opened without blocking (a write lease, no permission:
// one WARNING record), or its picture is over the budget or of a size that
// cannot be told.
std::unique_ptr<OpenFileName> OpenFileWithinBudget(const QString& path, QFile& file);

// Tests only: runs between a pasted file's check and its load, with the path;
// an empty function removes it.
void SetFileCheckedHookForTesting(std::function<void(const QString& path)> hook);
void RunFileCheckedHook(const QString& path);

} // namespace Vexaro::PhotoUtil

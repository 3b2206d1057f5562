#pragma once

// Pictures that other programs put on the clipboard, decoded only within the
// decode budget (DecodeBudget.h). Each is measured from its header first:
// QImageReader::size() reads a few hundred bytes, while decoding a small file
// that declares 30000x30000 pixels takes gigabytes.

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QVariant>

class QImageReader;

namespace Vexaro::PhotoUtil {

// Whether the picture under the reader declares a size within the budget. One
// above it is logged (one WARNING record); a size the header does not tell is
// let through, as nothing can be measured before decoding.
bool DeclaredSizeWithinBudget(QImageReader& reader);

// The private pixmap's PNG bytes decoded as "PNG"; false when they are over the
// budget or do not decode.
bool DecodePrivatePng(const QByteArray& png, QPixmap& pixmap);

// Another program's image bytes as Qt's image data gives them: a QImage value,
// null when the bytes do not decode; an invalid value when they are over the
// budget.
QVariant DecodeForeignImage(const QByteArray& bytes);

// Whether the file at the path may be loaded: false when it is not a regular
// file (whatever it has become since it was last looked at: it is opened
// without blocking) or its picture is over the budget. A file that cannot be
// opened at all is left to the loader, which reports why.
bool FileWithinBudget(const QString& path);

} // namespace Vexaro::PhotoUtil

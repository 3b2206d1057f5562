#include "PhotoUtil/Clipboard/ClipboardDecode_p.h"

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"
#include "PhotoUtil/Log_p.h"
#include "PhotoUtil/RegularFile_p.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>

namespace Vexaro::PhotoUtil {

bool DeclaredSizeWithinBudget(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid() || FitsClipboardDecodeBudget(size.width(), size.height())) {
        return true;
    }
    Log::WarnPictureTooLarge(size.width(), size.height(), CurrentClipboardDecodeBudget());
    return false;
}

bool DecodePrivatePng(const QByteArray& png, QPixmap& pixmap)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    if (!DeclaredSizeWithinBudget(reader)) {
        return false;
    }
    return pixmap.loadFromData(png, "PNG");
}

QVariant DecodeForeignImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format given: the bytes say what they are, as they do for Qt's own
    // image data.
    QImageReader reader(&buffer);
    if (!DeclaredSizeWithinBudget(reader)) {
        return {};
    }
    return QVariant(reader.read());
}

bool FileWithinBudget(const QString& path)
{
    QFile file;
    switch (OpenRegularFile(path, file)) {
    case OpenedFile::NotRegular:
        return false;
    case OpenedFile::Failed:
        // Nothing to measure; the loader tries, fails and says why.
        return true;
    case OpenedFile::Regular:
        break;
    }
    // The reader guesses by content first and by the name's suffix after, as
    // the loader does.
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    return DeclaredSizeWithinBudget(reader);
}

} // namespace Vexaro::PhotoUtil

#include "PhotoUtil/Clipboard/ClipboardDecode_p.h"

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"
#include "PhotoUtil/Log_p.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Vexaro::PhotoUtil {

namespace {

enum class Opened
{
    Regular,    // open, and a regular file
    NotRegular, // a FIFO, device, socket or directory: never to be read
    Failed,     // not opened (missing, no permission ...)
};

#ifndef _WIN32
// Opens the path for reading without blocking (a FIFO put in place of the file
// would otherwise wait for a writer) and keeps it only when it is a regular file.
Opened OpenRegularFile(const QString& path, QFile& file)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Opened::Failed;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Opened::NotRegular;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Opened::Failed;
    }
    return Opened::Regular;
}
#else
// Windows names its pipes and devices with paths that LocalFilePath already
// refuses (\\.\pipe\..., \\?\...); what is left opens as a file.
Opened OpenRegularFile(const QString& path, QFile& file)
{
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? Opened::Regular : Opened::Failed;
}
#endif

} // namespace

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
    case Opened::NotRegular:
        return false;
    case Opened::Failed:
        // Nothing to measure; the loader tries, fails and says why.
        return true;
    case Opened::Regular:
        break;
    }
    // The reader guesses by content first and by the name's suffix after, as
    // the loader does.
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    return DeclaredSizeWithinBudget(reader);
}

} // namespace Vexaro::PhotoUtil

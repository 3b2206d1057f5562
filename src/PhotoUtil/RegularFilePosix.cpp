// The regular-file questions answered with the POSIX calls themselves.
#include "PhotoUtil/RegularFile_p.h"

#include <QByteArray>
#include <QChar>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QTemporaryDir>
#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vexaro::PhotoUtil {

namespace {

// Whether the locale's encoding, the one QFile::encodeName uses, is UTF-8.
bool LocaleIsUtf8()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const QTextCodec* codec = QTextCodec::codecForLocale();
    return codec != nullptr && codec->mibEnum() == 106;
#else
    return true; // Qt 6 encodes file names as UTF-8 on Unix
#endif
}

// Copies an ASCII path without NUL into the buffer as the C string of its
// bytes, which are its UTF-8; false for any other path or one too long.
template <size_t Size> bool CopyAsciiName(const QString& path, char (&name)[Size])
{
    if (static_cast<size_t>(path.size()) >= Size) {
        return false;
    }
    const QChar* text = path.constData();
    for (int i = 0; i < path.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || c >= 0x80) {
            return false;
        }
        name[i] = static_cast<char>(c);
    }
    name[path.size()] = '\0';
    return true;
}

} // namespace

// Opens the path for reading without blocking (a FIFO put in place of the file
// would otherwise wait for a writer) and keeps it only when it is a regular file.
OpenedFile OpenRegularFile(const QString& path, QFile& file)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return OpenedFile::Failed;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OpenedFile::NotRegular;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OpenedFile::Failed;
    }
    return OpenedFile::Regular;
}

// The descriptor's own name, /proc/self/fd/N, opens the same file, not
// whatever the path names by now (and no write lease can be taken on it
// meanwhile: a lease needs a file that no one else holds open). A link to it
// in a folder of this process's own carries the path's suffix.
OpenFileName::OpenFileName(const QString& path, const QFile& file)
    : m_name(QStringLiteral("/proc/self/fd/") + QString::number(file.handle()))
{
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        return;
    }
    const QStringView suffix = FileSuffix(path);
    const QString link =
        folder->filePath(suffix.isEmpty() ? QStringLiteral("file") : QStringLiteral("file.") + suffix.toString());
    if (::symlink(QFile::encodeName(m_name).constData(), QFile::encodeName(link).constData()) == 0) {
        m_name = link;
        m_folder = std::move(folder);
    }
}

OpenFileName::~OpenFileName() = default;

// What QFileInfo::suffix() gives on this system, without building a QFileInfo.
QStringView FileSuffix(const QString& path)
{
    for (int i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('.')) {
            return QStringView(path).mid(i + 1);
        }
        if (c == QLatin1Char('/')) {
            break;
        }
    }
    return {};
}

// One stat. For a path of the file system a plain stat answers what
// QFileInfo::isFile answers, without the work Qt does around its own stat (its
// private data, the cache), which adds about a third to the system call's time.
// Qt's resources (":/...") are Qt's to answer.
bool IsRegularFile(const QString& path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        return QFileInfo(path).isFile();
    }
    // The name's bytes as QFile::encodeName makes them; the usual ASCII path
    // under a UTF-8 locale is copied on the stack instead.
    char ascii[512];
    QByteArray encoded;
    const char* name = ascii;
    if (!LocaleIsUtf8() || !CopyAsciiName(path, ascii)) {
        encoded = QFile::encodeName(path);
        // A NUL would cut the name short; Qt names no file by such a path.
        if (std::memchr(encoded.constData(), '\0', static_cast<size_t>(encoded.size())) != nullptr) {
            return false;
        }
        name = encoded.constData();
    }
    struct stat status;
    return ::stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace Vexaro::PhotoUtil

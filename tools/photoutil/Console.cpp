#include "Console.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace PhotoUtilTool {
namespace {

// A QByteArray, and so the clipboard's data, holds at most this many bytes.
constexpr size_t MaxInputBytes = static_cast<size_t>(std::numeric_limits<int>::max());

// Opens the file for reading after looking at what it is, so that a folder, a
// device or a pipe is named as such (and a pipe never blocks the open).
int OpenRegularFile(const QString& path, QString& problem)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) != 0) {
        problem = DescribeReadError(path, errno);
        return -1;
    }
    if (S_ISDIR(status.st_mode)) {
        problem = DescribeReadError(path, EISDIR);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = QStringLiteral("%1 is not a regular file").arg(Quoted(path));
        return -1;
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        problem = DescribeReadError(path, errno);
    }
    return descriptor;
}

} // namespace

QString DescribeReadError(const QString& path, int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("%1 does not exist").arg(Quoted(path));
    case ENOTDIR:
        return QStringLiteral("%1 does not exist (something on its path is not a directory)").arg(Quoted(path));
    case EACCES:
    case EPERM:
        return QStringLiteral("cannot read %1: permission denied").arg(Quoted(path));
    case EISDIR:
        return QStringLiteral("%1 is a directory").arg(Quoted(path));
    default:
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString ReadableFileProblem(const QString& path)
{
    QString problem;
    const int descriptor = OpenRegularFile(path, problem);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return problem;
}

void Say(std::ostream& stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    stream.write(bytes.constData(), bytes.size());
    stream << '\n';
    stream.flush();
}

int Fail(const Console& console, const QString& command, const QString& message)
{
    Say(console.err, QStringLiteral("photoutil: %1: %2").arg(command, message));
    return ExitFailure;
}

QString Quoted(const QString& path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

QString WriteOutput(const Console& console, const QString& path, const QByteArray& bytes)
{
    if (IsStandardStream(path)) {
        console.out.write(bytes.constData(), bytes.size());
        console.out.flush();
        return console.out ? QString() : QStringLiteral("cannot write to standard output");
    }
    if (QFileInfo(path).isDir()) {
        return QStringLiteral("cannot write %1: it is a directory").arg(Quoted(path));
    }
    // A save file leaves an existing file untouched when anything goes wrong.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write %1: %2").arg(Quoted(path), file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(Quoted(path), file.errorString());
    }
    return {};
}

QString ReadInput(const Console& console, const QString& path, QByteArray& bytes)
{
    if (IsStandardStream(path)) {
        const std::string all{std::istreambuf_iterator<char>(console.in), std::istreambuf_iterator<char>()};
        if (console.in.bad()) {
            return QStringLiteral("cannot read standard input");
        }
        if (all.size() > MaxInputBytes) {
            return QStringLiteral("standard input holds more than %1 bytes").arg(MaxInputBytes);
        }
        bytes = QByteArray(all.data(), static_cast<int>(all.size()));
        return {};
    }
    QString problem;
    const int descriptor = OpenRegularFile(path, problem);
    if (descriptor < 0) {
        return problem;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), file.errorString());
    }
    if (static_cast<quint64>(file.size()) > MaxInputBytes) {
        return QStringLiteral("cannot read %1: it holds more than %2 bytes").arg(Quoted(path)).arg(MaxInputBytes);
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), file.errorString());
    }
    return {};
}

} // namespace PhotoUtilTool

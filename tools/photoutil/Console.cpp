// The standard streams, files and messages of one run, the same on every system.
#include "Console.h"

#include "ToolName.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

namespace PhotoUtilTool {
namespace {

// Standard input is read in blocks of this size.
constexpr std::streamsize InputBlockBytes = 64 * 1024;

} // namespace

// Turns an errno value into the one-line reason a command prints. The Windows opener maps its own
// error codes onto ENOENT, ENOTDIR, EACCES and EISDIR before calling this, so a wording changed
// here changes on both systems.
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
        // Both values go into one arg call, so a path that itself contains "%2" is not filled in
        // with the error text.
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), QString::fromLocal8Bit(std::strerror(error)));
    }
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
    Say(console.err, QStringLiteral("%1: %2: %3").arg(ToolName(), command, message));
    return ExitFailure;
}

QString Quoted(const QString& path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

QString WriteOutput(const Console& console, const QString& path, const QByteArray& bytes)
{
    if (IsStandardStream(path)) {
        // The stream is tested only after the flush, because a full disk or closed pipe may not
        // show while the bytes are still buffered.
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
    // A short write skips commit, and the QSaveFile then drops its temporary file when it goes out
    // of scope.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(Quoted(path), file.errorString());
    }
    return {};
}

QString ReadInput(const Console& console, const QString& path, QByteArray& bytes, qint64 limit, const QString& whyLimit)
{
    // Clamping here keeps the later cast to int and the QByteArray size in range, whatever limit
    // the caller passes.
    limit = std::min(limit, MaxInputBytes);
    if (IsStandardStream(path)) {
        QByteArray all;
        std::vector<char> block(static_cast<size_t>(InputBlockBytes));
        while (console.in) {
            console.in.read(block.data(), InputBlockBytes);
            const std::streamsize got = console.in.gcount();
            // Checked before appending, so the buffer never outgrows the limit. With a limit of
            // 100000, a first full block of 65536 leaves room for 34464; a second full block is
            // refused, while exactly 34464 more bytes pass.
            if (got > limit - all.size()) {
                return QStringLiteral("standard input holds more than %1 bytes").arg(limit) + whyLimit;
            }
            // The last read usually comes up short and sets the stream's fail state, yet its bytes
            // still count; they are appended before the loop tests the stream again.
            all.append(block.data(), static_cast<int>(got));
        }
        // Reaching the end also sets failbit, so only badbit tells a real read error from a normal
        // end.
        if (console.in.bad()) {
            return QStringLiteral("cannot read standard input");
        }
        bytes = std::move(all);
        return {};
    }
    QFile file;
    if (const QString problem = OpenInputFile(path, file); !problem.isEmpty()) {
        return problem;
    }
    if (file.size() > limit) {
        return QStringLiteral("cannot read %1: it holds more than %2 bytes").arg(Quoted(path)).arg(limit) + whyLimit;
    }
    bytes = file.readAll();
    // readAll has no failure result of its own and may return only part of the file, so the error
    // state decides.
    if (file.error() != QFileDevice::NoError) {
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), file.errorString());
    }
    return {};
}

} // namespace PhotoUtilTool

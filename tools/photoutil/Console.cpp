#include "Console.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>

namespace PhotoUtilTool {
namespace {

// A QByteArray, and so the clipboard's data, holds at most this many bytes.
constexpr size_t MaxInputBytes = static_cast<size_t>(std::numeric_limits<int>::max());

} // namespace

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
    if (QFileInfo(path).isDir()) {
        return QStringLiteral("cannot read %1: it is a directory").arg(Quoted(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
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

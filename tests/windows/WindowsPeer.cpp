/*
 * Lets the test program act as two other Windows programs on the clipboard. On the parent's side a
 * request starts this executable again, or the separate owner program, and judges it by its exit
 * code. The child's side reads the clipboard with Win32 calls or through Qt, prints format lines
 * and a "found" marker on standard output, and writes the raw bytes to a file named by the parent.
 * The parent then joins both into one report, so the printed prefixes and the parsing must change
 * together.
 */
#include "WindowsPeer.h"

#include "PhotoUtil/Clipboard/Native/Windows_p.h"
#include "clipboard/x11/ServeWhile.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace PhotoUtilTest {

namespace {

QString FormatName(UINT format)
{
    // Predefined formats have no registered name, so the call returns 0 for them and CF_DIB (8)
    // becomes "#8".
    wchar_t name[256] = {};
    const int length = GetClipboardFormatNameW(format, name, 256);
    return length > 0 ? QString::fromWCharArray(name, length) : QStringLiteral("#%1").arg(format);
}

// The formats, then the bytes of one, read with the Win32 calls alone.
int ReadNative(const char* format, QFile& out)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    bool opened = false;
    // Only one program can hold the clipboard open at a time, so a busy one is retried up to 50
    // times, 20 ms apart: about a second in all.
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        opened = OpenClipboard(window) != 0;
        if (!opened) {
            Sleep(20);
        }
    }
    if (!opened) {
        std::fprintf(stderr, "cannot open the clipboard, error %lu\n", GetLastError());
        return 3;
    }
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
        std::printf("format %u %s\n", f, FormatName(f).toUtf8().constData());
    }
    char* end = nullptr;
    const unsigned long number = std::strtoul(format, &end, 10);
    // "17" parses to its end and is taken as a number; "PNG" stops at its first letter and is
    // registered, which yields the existing number if the name is already known.
    const UINT wanted = *end == '\0' ? static_cast<UINT>(number) : RegisterClipboardFormatA(format);
    // The handle stays the clipboard's own: it is unlocked but not freed here, and its bytes are
    // copied out before CloseClipboard.
    HANDLE data = GetClipboardData(wanted);
    if (data != nullptr) {
        const void* bytes = GlobalLock(data);
        if (bytes != nullptr) {
            out.write(static_cast<const char*>(bytes), static_cast<qint64>(GlobalSize(data)));
            GlobalUnlock(data);
            std::printf("found\n");
        }
    }
    CloseClipboard();
    return 0;
}

int ReadQt(const char* mimeType, QFile& out)
{
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    if (content == nullptr) {
        return 0;
    }
    for (const QString& format : content->formats()) {
        std::printf("qt %s\n", format.toUtf8().constData());
    }
    const QString type = QString::fromUtf8(mimeType);
    if (content->hasFormat(type)) {
        out.write(content->data(type));
        std::printf("found\n");
    }
    return 0;
}

ReadReport ReadInAnotherProcess(const char* how, const QString& format)
{
    ReadReport report;
    QTemporaryDir folder;
    const QString bytesPath = folder.filePath(QStringLiteral("bytes"));
    const ProcessOutcome outcome =
        RunWhileServing(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(ReadProcessArgument), QString::fromLatin1(how), format, bytesPath});
    if (!outcome.finished || outcome.exitCode != 0) {
        report.failure = QStringLiteral("read process: ") + outcome.Describe();
        return report;
    }
    for (const QByteArray& line : outcome.out.split('\n')) {
        // Trimming drops the carriage return that text-mode output puts before each line feed,
        // without which "found" would not match.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("format ") || trimmed.startsWith("qt ")) {
            // Cuts at the first space only, so "format 17 #17" gives "17 #17" and names containing
            // spaces stay whole.
            report.nativeFormats.append(QString::fromUtf8(trimmed.mid(trimmed.indexOf(' ') + 1)));
        } else if (trimmed == "found") {
            report.found = true;
        }
    }
    QFile file(bytesPath);
    if (report.found && file.open(QIODevice::ReadOnly)) {
        report.bytes = file.readAll();
    }
    report.ran = true;
    return report;
}

} // namespace

int RunReadProcess(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s %s native|qt FORMAT FILE\n", argv[0], ReadProcessArgument);
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[4]));
    if (!out.open(QIODevice::WriteOnly)) {
        return 3;
    }
    const int status = std::strcmp(argv[2], "native") == 0 ? ReadNative(argv[3], out) : ReadQt(argv[3], out);
    std::fflush(stdout);
    return status;
}

ReadReport ReadNativeInAnotherProcess(const QString& format)
{
    return ReadInAnotherProcess("native", format);
}

ReadReport ReadQtInAnotherProcess(const QString& mimeType)
{
    return ReadInAnotherProcess("qt", mimeType);
}

bool OwnerPuts(const std::vector<std::pair<QString, QByteArray>>& blocks, QString* problem)
{
    QTemporaryDir folder;
    QStringList arguments;
    int index = 0;
    for (const auto& [format, bytes] : blocks) {
        // Numbered files keep blocks apart even when two share a format.
        const QString path = folder.filePath(QStringLiteral("block%1").arg(index++));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return false;
        }
        // Closing flushes the bytes to disk before the owner program opens the file.
        file.close();
        // The owner splits at the first '=', so a format name must not contain one, while the path
        // may.
        arguments.append(format + QLatin1Char('=') + path);
    }
    const ProcessOutcome outcome = RunWhileServing(
        QCoreApplication::applicationDirPath() + QStringLiteral("/WindowsClipboardOwner.exe"), arguments);
    if (problem != nullptr) {
        *problem = outcome.Describe();
    }
    return outcome.finished && outcome.exitCode == 0;
}

} // namespace PhotoUtilTest

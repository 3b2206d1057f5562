#pragma once

// The other Windows programs of the exchange: this test program started again
// to read one clipboard format, and the Qt-free WindowsClipboardOwner.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace PhotoUtilTest {

inline constexpr const char* ReadProcessArgument = "--read-process";

// The child's side: argv holds the argument, "native" or "qt", the format (a
// number or a registered name for native, a MIME type for qt) and the file the
// bytes go to. Prints the clipboard's native formats, one "number name" a line.
int RunReadProcess(int argc, char** argv);

struct ReadReport
{
    bool ran = false;
    QString failure;
    QStringList nativeFormats; // "number name", in the clipboard's order
    bool found = false;        // the format had data
    QByteArray bytes;
};

// Another process reads the format while this one serves the clipboard.
ReadReport ReadNativeInAnotherProcess(const QString& format);
ReadReport ReadQtInAnotherProcess(const QString& mimeType);

// WindowsClipboardOwner puts the blocks (format, bytes) and ends; true when it did.
bool OwnerPuts(const std::vector<std::pair<QString, QByteArray>>& blocks, QString* problem = nullptr);

} // namespace PhotoUtilTest

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <iosfwd>
#include <limits>

namespace PhotoUtilTool {

// The three standard streams of one run. The process uses std::cin, std::cout
// and std::cerr; tests pass string streams.
struct Console
{
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// The program's arguments after its name, as text. On Windows they come from
// the wide command line (argv holds only what the code page can spell).
QStringList ProgramArguments(int argc, char** argv);

// Sets the process's standard streams up before anything is read or written:
// on Windows standard input and output carry bytes unchanged (a pasted picture
// or a copied file gets no line ends translated), and a console shows UTF-8.
// Nothing to do on POSIX systems.
void PrepareStandardStreams();

// One line of text (UTF-8), flushed at once so that scripts and a parent
// process waiting on the output see it while the command keeps running.
void Say(std::ostream& stream, const QString& line);

// The error line "photoutil: COMMAND: MESSAGE" on the error stream; returns
// the exit code of a failed command.
int Fail(const Console& console, const QString& command, const QString& message);

// Exit codes.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// "-" names the standard streams wherever a command takes a file.
inline bool IsStandardStream(const QString& path)
{
    return path == QLatin1String("-");
}

// Writes the bytes to the file (replacing it only once every byte is written),
// or to console.out for "-". Returns an empty text, or why it failed.
QString WriteOutput(const Console& console, const QString& path, const QByteArray& bytes);

// A QByteArray, and so the clipboard's data, holds at most this many bytes.
inline constexpr qint64 MaxInputBytes = std::numeric_limits<int>::max();

// Reads every byte of the file, or of console.in for "-", but never more than
// limit bytes: standard input is read in blocks and given up at the first
// byte past the limit (it may be endless). Returns an empty text, or why it
// failed; whyLimit, when given, ends the text of an input past the limit.
QString ReadInput(const Console& console, const QString& path, QByteArray& bytes, qint64 limit = MaxInputBytes,
                  const QString& whyLimit = {});

// Opens the file for reading after looking at what it is, so that a folder, a
// device or a pipe is named as such (and a pipe never blocks the open).
// Returns an empty text once file is open, or why it cannot be.
QString OpenInputFile(const QString& path, QFile& file);

// Why a file cannot be read, for the errno value an attempt set.
QString DescribeReadError(const QString& path, int error);

// A path quoted for messages.
QString Quoted(const QString& path);

} // namespace PhotoUtilTool

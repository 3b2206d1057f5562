// photoutil.exe across Windows processes under Wine: what it prints, reads
// and writes byte for byte, a copy served by the tool's own background
// process, which another process probes and pastes, and how that serving ends.
#include "support/PixelChecks.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <support/QtPrinting.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace PhotoUtilTest {
namespace {

QString ToolPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PHOTOUTIL_TOOL_FILE));
}

struct Finished
{
    bool ended = false; // false: it had to be killed
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool in the folder as a Windows program is run: no Qt platform
// chosen for it, standard input given and closed.
Finished RunTool(const QString& folder, const QStringList& arguments, const QByteArray& input = {},
                 int milliseconds = 60000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(ToolPath(), arguments);
    Finished finished;
    if (!process.waitForStarted(20000)) {
        finished.err = process.errorString().toUtf8();
        return finished;
    }
    if (!input.isEmpty()) {
        process.write(input);
        process.waitForBytesWritten(20000);
    }
    process.closeWriteChannel();
    finished.ended = process.waitForFinished(milliseconds);
    if (!finished.ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    finished.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

// The running processes of the tool's program, as Windows lists them.
std::vector<DWORD> ToolProcesses()
{
    std::vector<DWORD> found;
    const std::wstring name = QStringLiteral(PHOTOUTIL_TOOL_FILE).toStdWString();
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (bool more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (::_wcsicmp(entry.szExeFile, name.c_str()) == 0) {
            found.push_back(entry.th32ProcessID);
        }
    }
    ::CloseHandle(snapshot);
    return found;
}

// Processes events (the clipboard's own among them) until the condition holds.
bool SpinUntil(const std::function<bool()>& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

bool NoToolRuns(int milliseconds)
{
    return SpinUntil([] { return ToolProcesses().empty(); }, milliseconds);
}

// The error stream's lines: reports end lines as Windows text does (CRLF).
QStringList ErrorLines(const QByteArray& err)
{
    QStringList lines;
    for (const QByteArray& line : err.split('\n')) {
        if (!line.isEmpty()) {
            lines << QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        }
    }
    return lines;
}

// The pixels of an encoded picture, without the colour space (Qt 6 counts it
// in QImage's equality, and the tool's PNG names sRGB).
QImage Decoded(const QByteArray& bytes)
{
    QImage image = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
    image.setColorSpace(QColorSpace());
    return image;
}

// Empties the clipboard as a program without Qt or OLE does.
void EmptyTheClipboard()
{
    ASSERT_TRUE(SpinUntil([] { return ::OpenClipboard(nullptr) != 0; }, 2000));
    ::EmptyClipboard();
    ::CloseClipboard();
}

QByteArray Png(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Bytes that a text-mode stream would change: line ends both ways, the byte
// that ends a text file (0x1a), and a zero.
const QByteArray TextModeBait = QByteArray("one\r\ntwo\nthree\x1a"
                                           "four\r",
                                           19) +
                                QByteArray(1, '\0') + QByteArray("\n\n\r\r\nend", 8);

class ToolOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(ToolPath())) << ToolPath().toStdString();
        ASSERT_TRUE(m_folder.IsValid());
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows")) << "Qt's clipboard is not Windows' here";
        // Qt's clipboard window of this program exists before the tool puts
        // anything, and outlives every tool process: Wine drops the
        // clipboard's content with the last program that has a window.
        QGuiApplication::clipboard()->clear();
        SpinUntil([] { return false; }, 50);
        m_picturePath = m_folder.Save(QStringLiteral("picture.png"), m_picture, "PNG");
        ASSERT_FALSE(m_picturePath.isEmpty());
        ASSERT_TRUE(ToolProcesses().empty()) << "a tool process of an earlier test still runs";
    }

    void TearDown() override
    {
        // A serving tool left behind would keep Wine (and the test run) alive.
        if (!ToolProcesses().empty()) {
            EmptyTheClipboard();
        }
        if (!NoToolRuns(10000)) {
            ADD_FAILURE() << "a photoutil process kept running after its clipboard was cleared";
            for (const DWORD id : ToolProcesses()) {
                if (const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
                    ::TerminateProcess(process, 99);
                    ::CloseHandle(process);
                }
            }
        }
    }

    Finished Tool(const QStringList& arguments, const QByteArray& input = {})
    {
        return RunTool(m_folder.Path(QString()), arguments, input);
    }

    QByteArray FileBytes(const QString& name)
    {
        QFile file(m_folder.Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestFolder m_folder;
    // Opaque: the copy goes through a pixmap, whose premultiplied pixels
    // would round a translucent one.
    const QImage m_picture = MakePattern(12, 9, QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    QString m_picturePath;
};

// --- Commands that need no clipboard ----------------------------------------

TEST_F(ToolOnWindows, VersionIsOneLineOnStandardOutput)
{
    const Finished version = Tool({"--version"});
    ASSERT_TRUE(version.ended);
    EXPECT_EQ(version.code, 0) << version.err.toStdString();
    // Standard output is binary: the line ends as the tool wrote it.
    EXPECT_EQ(version.out, QByteArray(PHOTOUTIL_TOOL_NAME " " PHOTOUTIL_TOOL_VERSION "\n"));
    EXPECT_EQ(version.err, QByteArray());
}

TEST_F(ToolOnWindows, CatalogueCommandsTakeWindowsPathsAndArgumentsOutsideTheCodePage)
{
    // A name the ANSI code page cannot spell reaches the tool whole only
    // through the wide command line.
    const QString name = QString::fromUtf8("\xe5\x9b\xbe\xe7\x89\x87 \xc5\x82\xc3\xb3"
                                           "d\xc5\xba.png");
    ASSERT_TRUE(QFile::copy(m_picturePath, m_folder.Path(name)));
    const QString absent = QDir::toNativeSeparators(m_folder.Path(QStringLiteral("absent.png")));
    const Finished canOpen = Tool({"can-open", name, absent});
    ASSERT_TRUE(canOpen.ended);
    EXPECT_EQ(canOpen.code, 1) << "one path is no";
    EXPECT_EQ(canOpen.out, (name + QStringLiteral(": yes\n") + absent + QStringLiteral(": no\n")).toUtf8());

    const Finished formats = Tool({"formats"});
    EXPECT_EQ(formats.code, 0) << formats.err.toStdString();
    EXPECT_TRUE(formats.out.startsWith("Open filter: ")) << formats.out.toStdString();
}

TEST_F(ToolOnWindows, LoadReadsAndWritesPicturesByteForByte)
{
    const Finished toFile = Tool({"load", "picture.png", "loaded.png"});
    ASSERT_EQ(toFile.code, 0) << toFile.err.toStdString();
    EXPECT_EQ(ErrorLines(toFile.err), QStringList{"Image 12x9"});
    const QByteArray written = FileBytes(QStringLiteral("loaded.png"));
    EXPECT_TRUE(SamePixels(Decoded(written), m_picture));

    // The PNG signature holds CR LF, LF and 0x1a: any translation of standard
    // output or input shows.
    const Finished toOutput = Tool({"load", "picture.png", "-"});
    ASSERT_EQ(toOutput.code, 0) << toOutput.err.toStdString();
    EXPECT_EQ(toOutput.out, written);

    const Finished fromInput = Tool({"load", "-", "-"}, Png(m_picture));
    ASSERT_EQ(fromInput.code, 0) << fromInput.err.toStdString();
    EXPECT_TRUE(SamePixels(Decoded(fromInput.out), m_picture));
}

// --- Failures ---------------------------------------------------------------

struct FailureCase
{
    const char* label;
    QStringList arguments;
    int code;
    QString line;
};

class ToolFails : public ToolOnWindows, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ToolFails, WithOneLineAndItsCode)
{
    const FailureCase& c = GetParam();
    m_folder.Write(QStringLiteral("words.txt"), "not a picture");
    ASSERT_TRUE(QDir(m_folder.Path(QString())).mkdir(QStringLiteral("folder")));
    const Finished failed = Tool(c.arguments);
    ASSERT_TRUE(failed.ended);
    EXPECT_EQ(failed.code, c.code);
    EXPECT_EQ(ErrorLines(failed.err), QStringList{c.line}) << failed.err.toStdString();
    EXPECT_EQ(failed.out, QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolFails,
    ::testing::Values(
        FailureCase{
            "MissingFile", {"load", "absent.png"}, 1, PHOTOUTIL_TOOL_NAME ": load: 'absent.png' does not exist"},
        FailureCase{"Folder", {"load", "folder"}, 1, PHOTOUTIL_TOOL_NAME ": load: 'folder' is a directory"},
        FailureCase{"Device", {"load", "NUL"}, 1, PHOTOUTIL_TOOL_NAME ": load: 'NUL' is not a regular file"},
        FailureCase{"UnknownCommand",
                    {"frobnicate"},
                    2,
                    PHOTOUTIL_TOOL_NAME ": unknown command 'frobnicate' (see " PHOTOUTIL_TOOL_NAME " --help)"},
        // The background process fails before it serves: the command
        // returns its code, and its line comes through the shared error stream.
        FailureCase{
            "CopyOfAMissingFile", {"copy", "absent.png"}, 1, PHOTOUTIL_TOOL_NAME ": copy: 'absent.png' does not exist"},
        FailureCase{"CopyOfText",
                    {"copy", "words.txt"},
                    1,
                    PHOTOUTIL_TOOL_NAME ": copy: cannot read an image from 'words.txt': Unsupported image format"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- The copy, served in the background -------------------------------------

struct CopyCase
{
    const char* label;
    QStringList arguments;
    bool fromInput; // the picture's bytes come on standard input
};

class BackgroundCopy : public ToolOnWindows, public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(BackgroundCopy, IsProbedAndPastedByAnotherProcessUntilTheClipboardIsCleared)
{
    const CopyCase& c = GetParam();
    const Finished copy = Tool(c.arguments, c.fromInput ? Png(m_picture) : QByteArray());
    ASSERT_TRUE(copy.ended) << "the copy did not return while its background process serves";
    ASSERT_EQ(copy.code, 0) << copy.err.toStdString();
    EXPECT_EQ(ErrorLines(copy.err), QStringList{"Copied Image 12x9"});
    EXPECT_EQ(ToolProcesses().size(), 1u) << "one process serves the copy";

    const Finished probe = Tool({"probe"});
    EXPECT_EQ(probe.code, 0) << probe.err.toStdString();
    EXPECT_EQ(probe.out, "Image\n");

    const Finished types = Tool({"types"});
    EXPECT_EQ(types.code, 0) << types.err.toStdString();
    EXPECT_TRUE(types.out.split('\n').contains("image/png")) << types.out.toStdString();

    const Finished toFile = Tool({"paste", "pasted.png"});
    ASSERT_EQ(toFile.code, 0) << toFile.err.toStdString();
    EXPECT_EQ(ErrorLines(toFile.err), QStringList{"Image 12x9"});
    const QByteArray pasted = FileBytes(QStringLiteral("pasted.png"));
    EXPECT_TRUE(SamePixels(Decoded(pasted), m_picture));

    const Finished toOutput = Tool({"paste", "-"});
    ASSERT_EQ(toOutput.code, 0) << toOutput.err.toStdString();
    EXPECT_EQ(toOutput.out, pasted) << "standard output changed the bytes";

    // The serving process goes once another program clears the clipboard.
    const Finished clear = Tool({"clear"});
    EXPECT_EQ(clear.code, 0) << clear.err.toStdString();
    EXPECT_TRUE(NoToolRuns(10000)) << "the background copy kept serving a cleared clipboard";
    EXPECT_EQ(Tool({"probe"}).out, "NoData\n");
}

INSTANTIATE_TEST_SUITE_P(Sources, BackgroundCopy,
                         ::testing::Values(CopyCase{"FromAFile", {"copy", "picture.png"}, false},
                                           CopyCase{"FromStandardInput", {"copy", "-"}, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolOnWindows, TheCopyLetsGoOfTheCallersStreamsWhenItReturns)
{
    // A caller that reads the output to its end, as a shell's "$(...)" does,
    // sees the end once the copy returns: the serving process holds none of
    // the pipe's ends.
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    security.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, &security, 0));
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring commandLine =
        QStringLiteral("\"%1\" copy picture.png").arg(QDir::toNativeSeparators(ToolPath())).toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(m_folder.Path(QString())).toStdWString();
    PROCESS_INFORMATION copy{};
    const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          folder.c_str(), &startup, &copy) != 0;
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        FAIL() << "cannot start the tool, error " << ::GetLastError();
    }
    ::CloseHandle(copy.hThread);
    EXPECT_EQ(::WaitForSingleObject(copy.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    ::GetExitCodeProcess(copy.hProcess, &code);
    ::CloseHandle(copy.hProcess);
    EXPECT_EQ(code, 0u);

    QByteArray output;
    bool ended = false;
    SpinUntil(
        [&] {
            DWORD available = 0;
            if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) {
                ended = ::GetLastError() == ERROR_BROKEN_PIPE;
                return true;
            }
            if (available > 0) {
                QByteArray block(static_cast<int>(available), '\0');
                DWORD got = 0;
                if (::ReadFile(readEnd, block.data(), available, &got, nullptr)) {
                    output += block.left(static_cast<int>(got));
                }
            }
            return false;
        },
        5000);
    ::CloseHandle(readEnd);
    EXPECT_TRUE(ended) << "the pipe stayed open after the copy returned";
    EXPECT_EQ(ErrorLines(output), QStringList{"Copied Image 12x9"});
    EXPECT_EQ(ToolProcesses().size(), 1u) << "one process serves the copy";
}

TEST_F(ToolOnWindows, SceneItemsCrossStandardInputAndOutputUnchanged)
{
    const Finished copy = Tool({"copy-items", "-"}, TextModeBait);
    ASSERT_EQ(copy.code, 0) << copy.err.toStdString();
    EXPECT_EQ(ErrorLines(copy.err), QStringList{QStringLiteral("Copied SceneItems %1 bytes").arg(TextModeBait.size())});

    const Finished paste = Tool({"paste", "-"});
    ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(paste.out, TextModeBait);
}

// How the serving ends when another program changes the clipboard, seen on a
// copy serving in the foreground.
struct EndCase
{
    const char* label;
    void (*change)();
};

class ServingEnds : public ToolOnWindows, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(ServingEnds, WhenAnotherProgramChangesTheClipboard)
{
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    copy.setProcessEnvironment(environment);
    copy.setWorkingDirectory(m_folder.Path(QString()));
    copy.start(ToolPath(), {"copy", "picture.png", "--foreground", "--serve", "60"});
    ASSERT_TRUE(copy.waitForStarted(20000));
    QByteArray err;
    ASSERT_TRUE(SpinUntil(
        [&] {
            copy.waitForReadyRead(20);
            err += copy.readAllStandardError();
            return err.contains("Copied ");
        },
        30000))
        << err.toStdString();
    ASSERT_EQ(RunTool(m_folder.Path(QString()), {"probe"}).out, "Image\n");

    GetParam().change();
    const bool ended = SpinUntil([&] { return copy.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        copy.kill();
        copy.waitForFinished(5000);
    }
    err += copy.readAllStandardError();
    EXPECT_TRUE(ended) << "the copy kept serving";
    EXPECT_EQ(copy.exitCode(), 0);
    const QStringList lines = ErrorLines(err);
    ASSERT_EQ(lines.size(), 2) << err.toStdString();
    EXPECT_EQ(lines[0], "Copied Image 12x9");
    EXPECT_TRUE(lines[1].endsWith("; stopped serving")) << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ServingEnds,
    ::testing::Values(
        EndCase{"PhotoutilClears", [] { RunTool(QDir::tempPath(), {"clear"}); }},
        EndCase{"PhotoutilCopyTakes",
                [] {
                    const Finished items = RunTool(QDir::tempPath(), {"copy-items", "-", "--serve", "30"}, "items");
                    EXPECT_EQ(items.code, 0) << items.err.toStdString();
                }},
        EndCase{"AQtProgramTakes", [] { QGuiApplication::clipboard()->setText(QStringLiteral("taken")); }},
        EndCase{"AWin32ProgramEmpties", &EmptyTheClipboard}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace PhotoUtilTest

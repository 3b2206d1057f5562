// The standard streams and input files on Windows.
#include "Console.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace PhotoUtilTool {
namespace {

// Why the last Win32 call failed, in the system's words.
QString SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, static_cast<int>(length)).trimmed()
                                 : QStringLiteral("error %1").arg(error);
    ::LocalFree(text);
    return message;
}

QString DescribeOpenError(const QString& path, DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return DescribeReadError(path, ENOENT);
    case ERROR_DIRECTORY:
        return DescribeReadError(path, ENOTDIR);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return DescribeReadError(path, EACCES);
    default:
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), SystemMessage(error));
    }
}

std::wstring NativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Opens the file for reading after looking at what it is: a folder is named as
// such, and only a disk file is kept (a device or a pipe is not one). The
// handle itself is checked, as the path may name something else by then.
HANDLE OpenRegularFile(const QString& path, QString& problem)
{
    const std::wstring name = NativePath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        problem = DescribeOpenError(path, ::GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        problem = DescribeReadError(path, EISDIR);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        problem = DescribeOpenError(path, ::GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        problem = QStringLiteral("%1 is not a regular file").arg(Quoted(path));
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

bool IsConsole(DWORD which)
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

} // namespace

QStringList ProgramArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) {
            arguments << QString::fromLocal8Bit(argv[i]);
        }
        return arguments;
    }
    QStringList arguments;
    for (int i = 1; i < count; ++i) {
        arguments << QString::fromWCharArray(wide[i]);
    }
    ::LocalFree(wide);
    return arguments;
}

void PrepareStandardStreams()
{
    // Data goes through standard input and output byte for byte; reports on
    // standard error stay text, with the line ends a console shows.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    // Every line the tool writes is UTF-8.
    if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) {
        ::SetConsoleOutputCP(CP_UTF8);
    }
}

QString OpenInputFile(const QString& path, QFile& file)
{
    QString problem;
    const HANDLE handle = OpenRegularFile(path, problem);
    if (handle == INVALID_HANDLE_VALUE) {
        return problem;
    }
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        return QStringLiteral("cannot read %1: no descriptor for it").arg(Quoted(path));
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::_close(descriptor);
        return QStringLiteral("cannot read %1: %2").arg(Quoted(path), file.errorString());
    }
    return {};
}

} // namespace PhotoUtilTool

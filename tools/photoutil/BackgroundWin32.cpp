// Serving in the background on Windows, which has no fork: the tool starts
// itself again with the same command line, and the new process serves.
#include "Background.h"

#include "Console.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace PhotoUtilTool {
namespace {

// Hands the child the handle of the pipe on which it tells its parent that it
// serves. Set only for the child's start, and removed by the child at once.
constexpr const wchar_t* ReadyVariable = L"PHOTOUTIL_BACKGROUND_READY";

HANDLE g_readyPipe = nullptr;

// In a process the tool started to serve: takes the ready pipe. True when the
// variable was there at all, so that such a process never splits again.
bool TakeReadyPipe()
{
    wchar_t value[32] = {};
    const DWORD length = ::GetEnvironmentVariableW(ReadyVariable, value, 32);
    if (length == 0) {
        return false;
    }
    ::SetEnvironmentVariableW(ReadyVariable, nullptr);
    wchar_t* end = nullptr;
    const unsigned long long number = length < 32 ? std::wcstoull(value, &end, 10) : 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
    // Only a pipe handed down is written to, never whatever a stray value names.
    if (number != 0 && end != nullptr && *end == L'\0' && ::GetFileType(handle) == FILE_TYPE_PIPE) {
        g_readyPipe = handle;
    }
    return true;
}

std::wstring ProgramPath()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            return std::wstring(path.data(), length);
        }
        path.resize(path.size() * 2);
    }
}

// The child's standard streams are this process's: its error line, if it
// fails before serving, goes where this process's would, and "copy -" reads
// this process's standard input. A stream that is not inheritable as it is
// gets an inheritable copy (owned is set then).
struct Inherited
{
    HANDLE handle = nullptr;
    bool owned = false;
};

Inherited InheritableStream(DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    DWORD flags = 0;
    if (::GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT)) {
        return {handle, false};
    }
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return {};
    }
    return {copy, true};
}

// Starts the child with only the given handles inherited where the system
// can restrict them, else with every inheritable handle.
bool StartChild(const std::wstring& program, std::wstring commandLine, STARTUPINFOW startup,
                std::vector<HANDLE> handles, PROCESS_INFORMATION& child)
{
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (size > 0 && ::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
        const bool listed =
            ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                        handles.size() * sizeof(HANDLE), nullptr, nullptr) != 0;
        if (listed) {
            STARTUPINFOEXW extended{};
            extended.StartupInfo = startup;
            extended.StartupInfo.cb = sizeof(extended);
            extended.lpAttributeList = attributes;
            std::wstring line = commandLine;
            const bool started =
                ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                                 nullptr, nullptr, &extended.StartupInfo, &child) != 0;
            ::DeleteProcThreadAttributeList(attributes);
            if (started) {
                return true;
            }
        } else {
            ::DeleteProcThreadAttributeList(attributes);
        }
    }
    return ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &child) != 0;
}

} // namespace

std::optional<int> SplitForBackground()
{
    if (TakeReadyPipe()) {
        // This is the process that serves.
        return std::nullopt;
    }
    const std::wstring program = ProgramPath();
    if (program.empty()) {
        // Serving in the foreground still serves.
        return std::nullopt;
    }
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    security.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &security, 0)) {
        return std::nullopt;
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    const Inherited streams[] = {InheritableStream(STD_INPUT_HANDLE), InheritableStream(STD_OUTPUT_HANDLE),
                                 InheritableStream(STD_ERROR_HANDLE)};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams[0].handle;
    startup.hStdOutput = streams[1].handle;
    startup.hStdError = streams[2].handle;
    std::vector<HANDLE> handles{writeEnd};
    for (const Inherited& stream : streams) {
        if (stream.handle != nullptr && std::find(handles.begin(), handles.end(), stream.handle) == handles.end()) {
            handles.push_back(stream.handle);
        }
    }

    const std::wstring handleText = std::to_wstring(reinterpret_cast<uintptr_t>(writeEnd));
    ::SetEnvironmentVariableW(ReadyVariable, handleText.c_str());
    PROCESS_INFORMATION child{};
    const bool started = StartChild(program, ::GetCommandLineW(), startup, handles, child);
    ::SetEnvironmentVariableW(ReadyVariable, nullptr);
    for (const Inherited& stream : streams) {
        if (stream.owned) {
            ::CloseHandle(stream.handle);
        }
    }
    // Only the child holds the write end now: the read ends when it does.
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        return std::nullopt;
    }
    ::CloseHandle(child.hThread);

    char byte = 0;
    DWORD got = 0;
    const bool ready = ::ReadFile(readEnd, &byte, 1, &got, nullptr) && got == 1;
    ::CloseHandle(readEnd);
    if (ready) {
        ::CloseHandle(child.hProcess);
        return ExitSuccess;
    }
    // The child ended before it was ready: its code is the command's.
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = ExitFailure;
    if (!::GetExitCodeProcess(child.hProcess, &code)) {
        code = ExitFailure;
    }
    ::CloseHandle(child.hProcess);
    return code != 0 ? static_cast<int>(code) : ExitFailure;
}

void ServingInBackground()
{
    if (g_readyPipe == nullptr) {
        return;
    }
    // The caller's pipes and console are let go before the parent returns, so
    // that a caller reading the output to its end goes on, and a closed
    // console does not end the serving.
    std::fflush(nullptr);
    const int nothing = ::_open("NUL", _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (nothing >= 0) {
        for (int stream = 0; stream <= 2; ++stream) {
            ::_dup2(nothing, stream);
        }
        if (nothing > 2) {
            ::_close(nothing);
        }
    }
    ::SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(0)));
    ::SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(1)));
    ::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(2)));
    ::FreeConsole();
    const char ready = 'R';
    DWORD written = 0;
    ::WriteFile(g_readyPipe, &ready, 1, &written, nullptr);
    ::CloseHandle(g_readyPipe);
    g_readyPipe = nullptr;
}

} // namespace PhotoUtilTool

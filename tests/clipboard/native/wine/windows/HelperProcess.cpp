/*
 * Runs the helper program as a separate process, either to its end or held until the test lets it
 * go. StartHelper and WaitForExit are the common base; RunHelper joins them for one-shot commands.
 * StayingHelper puts two named events between them: one the helper sets when it is ready, one the
 * test sets to release it. Start must succeed before a test relies on the helper's state, and
 * Release or the destructor ends it.
 */
#include "HelperProcess.h"

#include "PhotoUtil/Clipboard/Native/Windows_p.h"

#include <cstdio>

namespace PhotoUtilTest {

namespace {

// Generous: a helper under Wine starts in tens of milliseconds.
constexpr DWORD HelperTimeoutMilliseconds = 20000;

std::wstring Widen(const std::string& text)
{
    // Copies char by char, which suits plain ASCII words only.
    return std::wstring(text.begin(), text.end());
}

std::wstring HelperPath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Keeps the folder with its last separator. With no separator, npos + 1 is 0 and the whole
    // path is erased, leaving the bare file name.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + L"ClipboardHelper.exe";
}

// Words are quoted but not escaped, so they must not contain quotes. The caller owns the returned
// process handle; null means the start failed.
HANDLE StartHelper(const std::vector<std::wstring>& words)
{
    const std::wstring program = HelperPath();
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::wstring& word : words) {
        commandLine += L" \"" + word + L"\"";
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write to the command line, hence a modifiable string. Handles are not
    // inherited, which is why the events are passed by name.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start the helper: error %lu\n", GetLastError());
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Leaves the handle open for the caller to close. A helper that overruns the limit is terminated,
// so it cannot keep the clipboard from later tests.
int WaitForExit(HANDLE process)
{
    DWORD code = 0;
    if (WaitForSingleObject(process, HelperTimeoutMilliseconds) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process, &code)) {
        TerminateProcess(process, 99);
        return -1;
    }
    return static_cast<int>(code);
}

std::vector<std::wstring> Widen(const std::vector<std::string>& words)
{
    std::vector<std::wstring> wide;
    for (const std::string& word : words) {
        wide.push_back(Widen(word));
    }
    return wide;
}

} // namespace

int RunHelper(const std::vector<std::string>& words)
{
    HANDLE process = StartHelper(Widen(words));
    if (process == nullptr) {
        return -1;
    }
    const int code = WaitForExit(process);
    CloseHandle(process);
    return code;
}

bool PutDib(const DibPicture& picture)
{
    std::vector<std::string> words = {"put-dib"};
    for (const std::string& word : HelperArguments(picture)) {
        words.push_back(word);
    }
    return RunHelper(words) == 0;
}

StayingHelper::StayingHelper(std::vector<std::string> words) : m_words(std::move(words))
{
    static int serial = 0;
    // The process id and a running number keep the names apart between test programs and between
    // helpers of one program.
    const std::wstring stem =
        L"Local\\PhotoUtilWine." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++serial);
    m_readyName = stem + L".ready";
    m_releaseName = stem + L".release";
    // Manual-reset and initially unset: once set, an event stays set, so a signal that comes
    // before the wait is not lost.
    m_ready = CreateEventW(nullptr, TRUE, FALSE, m_readyName.c_str());
    m_release = CreateEventW(nullptr, TRUE, FALSE, m_releaseName.c_str());
}

StayingHelper::~StayingHelper()
{
    // Release comes before the handles are closed, because it still has to set m_release.
    if (m_process != nullptr) {
        Release();
    }
    CloseHandle(m_ready);
    CloseHandle(m_release);
}

bool StayingHelper::Start()
{
    if (m_ready == nullptr || m_release == nullptr) {
        return false;
    }
    // The event names go right after the command, ahead of its other words; m_words must hold at
    // least the command.
    std::vector<std::wstring> words = {Widen(m_words.front()), m_readyName, m_releaseName};
    for (std::size_t i = 1; i < m_words.size(); ++i) {
        words.push_back(Widen(m_words[i]));
    }
    m_process = StartHelper(words);
    if (m_process == nullptr) {
        return false;
    }
    // A process handle is signalled when the process ends, so an early exit stops the wait at
    // index 1 and counts as failure. Even then m_process stays set, and the destructor cleans up.
    const HANDLE either[] = {static_cast<HANDLE>(m_ready), static_cast<HANDLE>(m_process)};
    return WaitForMultipleObjects(2, either, FALSE, HelperTimeoutMilliseconds) == WAIT_OBJECT_0;
}

int StayingHelper::Release()
{
    if (m_process == nullptr) {
        return -1;
    }
    SetEvent(m_release);
    const int code = WaitForExit(m_process);
    CloseHandle(m_process);
    // Cleared so that a second call returns -1 and the destructor does not release again.
    m_process = nullptr;
    return code;
}

} // namespace PhotoUtilTest

// Another program on the clipboard: puts data with SetClipboardData, holds the
// clipboard open, renders on request, or checks that the clipboard can be opened.
//
//   ClipboardHelper put-dib <format> <bits> <compression> <width> <height> <pattern|zero>
//   ClipboardHelper put-bitmap <width> <height> <rrggbb>   a filled screen bitmap, as a screenshot
//   ClipboardHelper put-text                               text only
//   ClipboardHelper empty
//   ClipboardHelper hold <ready event> <release event>     open with a window until released
//   ClipboardHelper delayed <ready event> <release event> <render|none> <dib arguments...>
//                                                          CF_DIB by delayed rendering
//   ClipboardHelper try-open                               one attempt to open with a window, no retry
//
// Exit codes: 0 done; 1 bad arguments; 2 a Windows call failed; 3 the clipboard
// could not be opened; 4 never released.

#include "DibPicture.h"

#include "PhotoUtil/Clipboard/Native/Windows_p.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace PhotoUtilTest {
namespace {

constexpr int ExitDone = 0;
constexpr int ExitUsage = 1;
constexpr int ExitFailed = 2;
constexpr int ExitNotOpened = 3;
constexpr int ExitNeverReleased = 4;

// Long enough for any test, short enough that a test that forgot to release
// does not leave the helper behind.
constexpr DWORD ReleaseTimeoutMilliseconds = 30000;

const wchar_t WindowClassName[] = L"PhotoUtilWineClipboardHelper";

int Fail(const char* what)
{
    std::fprintf(stderr, "ClipboardHelper: %s failed, error %lu\n", what, GetLastError());
    return ExitFailed;
}

// What the delayed-rendering window renders when asked.
struct DelayedRendering
{
    bool render = false;
    DibPicture picture;
};
DelayedRendering g_delayed;

HGLOBAL CopyToGlobal(const std::vector<uint8_t>& bytes)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (memory == nullptr) {
        return nullptr;
    }
    void* address = GlobalLock(memory);
    if (address == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(address, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return memory;
}

// Hands a block to the clipboard, which then owns it; frees it if refused.
bool SetBlock(UINT format, const std::vector<uint8_t>& bytes)
{
    HGLOBAL memory = CopyToGlobal(bytes);
    if (memory == nullptr) {
        return false;
    }
    if (SetClipboardData(format, memory) == nullptr) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

LRESULT CALLBACK HelperWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RENDERFORMAT:
        // Asked while another program holds the clipboard open: set the data
        // without opening it. With "none" nothing is set, so the request yields null.
        if (g_delayed.render && wParam == CF_DIB) {
            SetBlock(CF_DIB, BuildDibBlock(g_delayed.picture));
        }
        return 0;
    case WM_RENDERALLFORMATS:
        // The window goes away; what was never rendered leaves the clipboard.
        if (g_delayed.render && OpenClipboard(window)) {
            if (GetClipboardOwner() == window) {
                SetBlock(CF_DIB, BuildDibBlock(g_delayed.picture));
            }
            CloseClipboard();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A message-only window: clipboard owners and holders are windows.
HWND CreateHelperWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HelperWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = WindowClassName;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, WindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                           nullptr);
}

// Opens the clipboard with a window of its own, empties it, lets `put` set the
// data and closes it. The data stays on the clipboard after the helper exits.
template <class Put> int Replace(Put put)
{
    HWND window = CreateHelperWindow();
    if (window == nullptr) {
        return Fail("CreateWindowExW");
    }
    if (!OpenClipboard(window)) {
        DestroyWindow(window);
        return ExitNotOpened;
    }
    int result = ExitDone;
    if (!EmptyClipboard()) {
        result = Fail("EmptyClipboard");
    } else if (!put()) {
        result = Fail("SetClipboardData");
    }
    CloseClipboard();
    DestroyWindow(window);
    return result;
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

HANDLE OpenNamedEvent(const std::string& name)
{
    return OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, Widen(name).c_str());
}

// The two events the test names (this process sets the first when it holds the
// clipboard, the test sets the second to let it go) and the window that owns it.
struct Rendezvous
{
    HANDLE ready = nullptr;
    HANDLE release = nullptr;
    HWND window = nullptr;
};

std::optional<Rendezvous> OpenRendezvous(const std::string& ready, const std::string& release)
{
    Rendezvous rendezvous{OpenNamedEvent(ready), OpenNamedEvent(release), CreateHelperWindow()};
    if (rendezvous.ready == nullptr || rendezvous.release == nullptr || rendezvous.window == nullptr) {
        return std::nullopt;
    }
    return rendezvous;
}

int PutDib(const std::vector<std::string>& words)
{
    DibPicture picture;
    if (!ParseHelperArguments(words, picture)) {
        return ExitUsage;
    }
    return Replace([&] { return SetBlock(picture.format, BuildDibBlock(picture)); });
}

// As a screenshot tool does: a bitmap compatible with the screen, painted, and
// handed over as CF_BITMAP; the system makes the DIB formats from it.
int PutBitmap(const std::vector<std::string>& words)
{
    if (words.size() != 3) {
        return ExitUsage;
    }
    const int width = std::atoi(words[0].c_str());
    const int height = std::atoi(words[1].c_str());
    const unsigned long rgb = std::strtoul(words[2].c_str(), nullptr, 16);
    if (width <= 0 || height <= 0) {
        return ExitUsage;
    }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (bitmap == nullptr || memory == nullptr) {
        return Fail("CreateCompatibleBitmap");
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    const RECT all = {0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SelectObject(memory, previous);
    DeleteDC(memory);
    const int result = Replace([&] { return SetClipboardData(CF_BITMAP, bitmap) != nullptr; });
    if (result != ExitDone) {
        DeleteObject(bitmap);
    }
    return result;
}

int PutText()
{
    static const wchar_t text[] = L"not a bitmap";
    return Replace([] {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text);
        return SetBlock(CF_UNICODETEXT, std::vector<uint8_t>(bytes, bytes + sizeof text));
    });
}

int Empty()
{
    return Replace([] { return true; });
}

// Waits for the release event while answering the messages other programs
// send, such as render requests.
bool WaitForRelease(HANDLE release)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ReleaseTimeoutMilliseconds) {
            return false;
        }
        const DWORD woken =
            MsgWaitForMultipleObjects(1, &release, FALSE, ReleaseTimeoutMilliseconds - elapsed, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            return true;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
}

int Hold(const std::vector<std::string>& words)
{
    if (words.size() != 2) {
        return ExitUsage;
    }
    const std::optional<Rendezvous> rendezvous = OpenRendezvous(words[0], words[1]);
    if (!rendezvous) {
        return Fail("OpenEventW or CreateWindowExW");
    }
    if (!OpenClipboard(rendezvous->window)) {
        return ExitNotOpened;
    }
    SetEvent(rendezvous->ready);
    const bool released = WaitForRelease(rendezvous->release);
    CloseClipboard();
    DestroyWindow(rendezvous->window);
    return released ? ExitDone : ExitNeverReleased;
}

int Delayed(const std::vector<std::string>& words)
{
    if (words.size() < 3 || (words[2] != "render" && words[2] != "none")) {
        return ExitUsage;
    }
    g_delayed.render = words[2] == "render";
    if (!ParseHelperArguments(std::vector<std::string>(words.begin() + 3, words.end()), g_delayed.picture) ||
        g_delayed.picture.format != CF_DIB) {
        return ExitUsage;
    }
    const std::optional<Rendezvous> rendezvous = OpenRendezvous(words[0], words[1]);
    if (!rendezvous) {
        return Fail("OpenEventW or CreateWindowExW");
    }
    if (!OpenClipboard(rendezvous->window)) {
        return ExitNotOpened;
    }
    EmptyClipboard();
    SetClipboardData(CF_DIB, nullptr); // announced now, rendered when asked
    CloseClipboard();
    SetEvent(rendezvous->ready);
    const bool released = WaitForRelease(rendezvous->release);
    DestroyWindow(rendezvous->window);
    return released ? ExitDone : ExitNeverReleased;
}

// With a window, as applications open it: Wine lets a second opening with no
// window through while another thread holds the clipboard with no window.
int TryOpen()
{
    HWND window = CreateHelperWindow();
    if (window == nullptr) {
        return Fail("CreateWindowExW");
    }
    const bool opened = OpenClipboard(window);
    if (opened) {
        CloseClipboard();
    }
    DestroyWindow(window);
    return opened ? ExitDone : ExitNotOpened;
}

int RunCommand(const std::string& command, const std::vector<std::string>& words)
{
    if (command == "put-dib") {
        return PutDib(words);
    }
    if (command == "put-bitmap") {
        return PutBitmap(words);
    }
    if (command == "put-text" && words.empty()) {
        return PutText();
    }
    if (command == "empty" && words.empty()) {
        return Empty();
    }
    if (command == "hold") {
        return Hold(words);
    }
    if (command == "delayed") {
        return Delayed(words);
    }
    if (command == "try-open" && words.empty()) {
        return TryOpen();
    }
    return ExitUsage;
}

} // namespace
} // namespace PhotoUtilTest

int main(int argc, char** argv)
{
    if (argc < 2) {
        return PhotoUtilTest::ExitUsage;
    }
    return PhotoUtilTest::RunCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}

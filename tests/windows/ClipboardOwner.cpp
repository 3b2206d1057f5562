// A Windows program without Qt or OLE that puts blocks on the clipboard with
// plain SetClipboardData, as many programs do, and ends:
//
//   WindowsClipboardOwner <format>=<file> ...
//
// A format is a number (8 for CF_DIB, 17 for CF_DIBV5, 13 for CF_UNICODETEXT)
// or a name, registered with RegisterClipboardFormat ("PNG"). The blocks stay
// after it ends while another program with a window lives (the test program).
// Exit codes: 0 done; 1 bad arguments; 2 a Windows call failed.

#include "PhotoUtil/Clipboard/Native/Windows_p.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

UINT FormatOf(const std::string& name)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(name.c_str(), &end, 10);
    if (!name.empty() && *end == '\0') {
        return static_cast<UINT>(number);
    }
    return RegisterClipboardFormatA(name.c_str());
}

bool Put(UINT format, const std::vector<char>& bytes)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (memory == nullptr) {
        return false;
    }
    void* address = GlobalLock(memory);
    if (address == nullptr) {
        GlobalFree(memory);
        return false;
    }
    if (!bytes.empty()) {
        std::memcpy(address, bytes.data(), bytes.size());
    }
    GlobalUnlock(memory);
    if (SetClipboardData(format, memory) == nullptr) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <format>=<file> ...\n", argv[0]);
        return 1;
    }
    // A window of its own owns what it puts, as a program's main window would.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window == nullptr || !OpenClipboard(window)) {
        std::fprintf(stderr, "WindowsClipboardOwner: cannot open the clipboard, error %lu\n", GetLastError());
        return 2;
    }
    int status = EmptyClipboard() ? 0 : 2;
    for (int i = 1; i < argc && status == 0; ++i) {
        const std::string word = argv[i];
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) {
            status = 1;
            break;
        }
        std::ifstream file(word.substr(equals + 1), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const UINT format = FormatOf(word.substr(0, equals));
        if (!file.good() && !file.eof()) {
            status = 1;
        } else if (format == 0 || !Put(format, bytes)) {
            std::fprintf(stderr, "WindowsClipboardOwner: cannot put %s, error %lu\n", word.c_str(), GetLastError());
            status = 2;
        }
    }
    CloseClipboard();
    return status;
}

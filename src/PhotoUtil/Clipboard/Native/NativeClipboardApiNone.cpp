#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <chrono>
#include <thread>

namespace Vexaro::PhotoUtil::Native {

namespace {

// Where there is no Windows clipboard: opening always succeeds, so the layer
// never retries or logs, and no format is ever offered, so it answers false and
// empty.
class NoClipboard final : public NativeClipboardApi
{
public:
    bool OpenClipboard(WindowHandle) override { return true; }
    void CloseClipboard() override {}
    bool IsClipboardFormatAvailable(uint32_t) override { return false; }
    Handle GetClipboardData(uint32_t) override { return nullptr; }
    const void* GlobalLock(Handle) override { return nullptr; }
    void GlobalUnlock(Handle) override {}
    std::size_t GlobalSize(Handle) override { return 0; }
    void Sleep(uint32_t milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

} // namespace

NativeClipboardApi& NoNativeClipboardApi()
{
    static NoClipboard api;
    return api;
}

} // namespace Vexaro::PhotoUtil::Native

// The native clipboard seam over the Win32 clipboard and memory calls: the
// implementation the layer uses on Windows.

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include "PhotoUtil/Clipboard/Native/Windows_p.h"

namespace Vexaro::PhotoUtil::Native {
namespace {

class Win32NativeClipboardApi final : public NativeClipboardApi
{
public:
    bool OpenClipboard(WindowHandle owner) override { return ::OpenClipboard(static_cast<HWND>(owner)) != FALSE; }

    void CloseClipboard() override { ::CloseClipboard(); }

    bool IsClipboardFormatAvailable(uint32_t format) override
    {
        return ::IsClipboardFormatAvailable(static_cast<UINT>(format)) != FALSE;
    }

    Handle GetClipboardData(uint32_t format) override { return ::GetClipboardData(static_cast<UINT>(format)); }

    const void* GlobalLock(Handle handle) override { return ::GlobalLock(static_cast<HGLOBAL>(handle)); }

    // The lock count is all that matters here; the result only says whether the
    // block is still locked by someone else.
    void GlobalUnlock(Handle handle) override { ::GlobalUnlock(static_cast<HGLOBAL>(handle)); }

    // Zero for a handle that is not a memory block, so a caller bounding its
    // reads by this size reads nothing.
    std::size_t GlobalSize(Handle handle) override { return ::GlobalSize(static_cast<HGLOBAL>(handle)); }

    void Sleep(uint32_t milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
};

} // namespace

NativeClipboardApi& DefaultNativeClipboardApi()
{
    // Holds no state, so one instance serves every caller.
    static Win32NativeClipboardApi api;
    return api;
}

} // namespace Vexaro::PhotoUtil::Native

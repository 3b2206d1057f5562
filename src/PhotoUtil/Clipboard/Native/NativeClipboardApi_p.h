#pragma once

#include <cstddef>
#include <cstdint>

namespace Vexaro::PhotoUtil::Native {

// Clipboard format numbers of the Windows clipboard.
inline constexpr uint32_t CF_BITMAP_FORMAT = 2;
inline constexpr uint32_t CF_DIB_FORMAT = 8;
inline constexpr uint32_t CF_DIBV5_FORMAT = 17;

using Handle = void*;
using WindowHandle = void*;

// Every Windows call of the native clipboard layer goes through this interface,
// so that the layer runs the same against Win32, against no native clipboard,
// and against a simulated clipboard in tests.
class NativeClipboardApi
{
public:
    virtual ~NativeClipboardApi() = default;

    virtual bool OpenClipboard(WindowHandle owner) = 0;
    virtual void CloseClipboard() = 0;
    virtual bool IsClipboardFormatAvailable(uint32_t format) = 0;
    virtual Handle GetClipboardData(uint32_t format) = 0;
    virtual const void* GlobalLock(Handle handle) = 0;
    virtual void GlobalUnlock(Handle handle) = 0;
    virtual std::size_t GlobalSize(Handle handle) = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The implementation in use: Win32 on Windows, "no native clipboard" elsewhere,
// unless a test has installed another one.
NativeClipboardApi& CurrentNativeClipboardApi();

// The platform's own implementation: Win32 on Windows, "no native clipboard"
// elsewhere. Defined by the implementation file of the platform.
NativeClipboardApi& DefaultNativeClipboardApi();

// A clipboard that opens and closes at once and never offers a format: what the
// layer sees where there is no Windows clipboard.
NativeClipboardApi& NoNativeClipboardApi();

// Installs an implementation for the lifetime of this object (tests only).
class ScopedNativeClipboardApi
{
public:
    explicit ScopedNativeClipboardApi(NativeClipboardApi& api);
    ~ScopedNativeClipboardApi();
    ScopedNativeClipboardApi(const ScopedNativeClipboardApi&) = delete;
    ScopedNativeClipboardApi& operator=(const ScopedNativeClipboardApi&) = delete;

private:
    NativeClipboardApi* m_previous;
};

} // namespace Vexaro::PhotoUtil::Native

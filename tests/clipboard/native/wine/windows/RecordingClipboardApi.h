#pragma once

// The Win32 clipboard, every call of the layer passed through and written down,
// so that a test sees the attempts and pauses the layer took against the real
// clipboard.

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace PhotoUtilTest {

class RecordingClipboardApi final : public Vexaro::PhotoUtil::Native::NativeClipboardApi
{
public:
    using Handle = Vexaro::PhotoUtil::Native::Handle;
    using WindowHandle = Vexaro::PhotoUtil::Native::WindowHandle;

    explicit RecordingClipboardApi(Vexaro::PhotoUtil::Native::NativeClipboardApi& target) : m_target(target) {}

    bool OpenClipboard(WindowHandle owner) override;
    void CloseClipboard() override;
    bool IsClipboardFormatAvailable(uint32_t format) override;
    Handle GetClipboardData(uint32_t format) override;
    const void* GlobalLock(Handle handle) override;
    void GlobalUnlock(Handle handle) override;
    std::size_t GlobalSize(Handle handle) override;
    void Sleep(uint32_t milliseconds) override;

    // The calls in order, one word each: "OpenClipboard=1", "Sleep(20)",
    // "CloseClipboard", "IsClipboardFormatAvailable(17)=1", "GetClipboardData(8)=handle",
    // "GlobalLock=address", "GlobalUnlock", "GlobalSize".
    const std::vector<std::string>& Calls() const { return m_calls; }
    std::string Trace() const;
    int Count(const std::string& call) const;

    // How long the pauses really blocked, together.
    std::chrono::steady_clock::duration Slept() const { return m_slept; }

    // Runs before the pause with this number (1 for the first) is taken.
    void BeforePause(int pause, std::function<void()> action);

private:
    Vexaro::PhotoUtil::Native::NativeClipboardApi& m_target;
    std::vector<std::string> m_calls;
    std::chrono::steady_clock::duration m_slept{};
    int m_pauses = 0;
    int m_actionPause = 0;
    std::function<void()> m_action;
};

} // namespace PhotoUtilTest

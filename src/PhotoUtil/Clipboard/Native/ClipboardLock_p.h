#pragma once

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <cstdint>

namespace Vexaro::PhotoUtil::Native {

// Holds the Windows clipboard open for one test or one read. Another program
// may hold the clipboard for a moment, so opening is retried a few times with a
// short pause; when every attempt fails, creation throws std::runtime_error
// "Cannot lock clipboard". Destruction closes the clipboard if it was opened.
class ClipboardLock
{
public:
    static constexpr int MaxOpenAttempts = 5;
    static constexpr uint32_t RetryPauseMilliseconds = 20;

    explicit ClipboardLock(Native::WindowHandle owner);
    ~ClipboardLock();
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

    bool IsLocked() const { return m_locked; }

    // Whether CF_DIBV5, or else CF_DIB, is offered and yields a handle. The handle
    // is only compared with null: asking for it makes the owner render the data
    // now, and a format that is announced but yields nothing does not count.
    // Call only while locked.
    bool IsBitmapAvailable() const;

private:
    // The implementation that opened the clipboard is the one that closes it.
    Native::NativeClipboardApi& m_api;
    bool m_locked = false;
};

} // namespace Vexaro::PhotoUtil::Native

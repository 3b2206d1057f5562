/*
 * Opens the clipboard on construction, blocking the calling thread between retries, and closes it
 * on destruction; the bitmap test relies on that open state.
 */
#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"

#include <stdexcept>

namespace Vexaro::PhotoUtil::Native {

ClipboardLock::ClipboardLock(Native::WindowHandle owner) : m_api(Native::CurrentNativeClipboardApi())
{
    for (int attempt = 0; attempt < MaxOpenAttempts; ++attempt) {
        if (m_api.OpenClipboard(owner)) {
            m_locked = true;
            return;
        }
        // Paused after the last attempt too, so a failed opening always takes
        // the same time.
        m_api.Sleep(RetryPauseMilliseconds);
    }
    // Five failed attempts pause 5 x 20 = 100 ms in all. The destructor does not run after this
    // throw.
    throw std::runtime_error("Cannot lock clipboard");
}

ClipboardLock::~ClipboardLock()
{
    if (m_locked) {
        m_api.CloseClipboard();
    }
}

bool ClipboardLock::IsBitmapAvailable() const
{
    for (const uint32_t format : {Native::CF_DIBV5_FORMAT, Native::CF_DIB_FORMAT}) {
        // A format that is not offered is never asked for its data.
        if (m_api.IsClipboardFormatAvailable(format) && m_api.GetClipboardData(format) != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace Vexaro::PhotoUtil::Native

/*
 * Probes for and reads a bitmap on the native clipboard, under a ClipboardLock that each call
 * takes for its own scope. A std::runtime_error is logged and becomes "no bitmap".
 */
#include "PhotoUtil/Clipboard/ClipWrapper.h"

#include "PhotoUtil/Clipboard/ClipboardLock.h"
#include "PhotoUtil/Clipboard/DibReader.h"
#include "PhotoUtil/Clipboard/NativeClipboardApi.h"
#include "PhotoUtil/Log.h"

#include <string>

namespace Vexaro::PhotoUtil {

bool HasNativeBitmap()
{
    try {
        const ClipboardLock lock(nullptr);
        return lock.IsLocked() && lock.IsBitmapAvailable();
    } catch (const std::runtime_error& error) {
        LogClipboardError(error);
        return false;
    }
}

boost::intrusive_ptr<Proc::IDataVideo> ReadNativeBitmap()
{
    try {
        const ClipboardLock lock(nullptr);
        if (!lock.IsLocked() || !lock.IsBitmapAvailable()) {
            return {};
        }
        // Tries CF_DIBV5 first and CF_DIB only when that gives no frame, both under the one lock,
        // so the availability check and the reads belong to the same opening.
        boost::intrusive_ptr<Proc::IDataVideo> frame = ReadDibFormat(Native::CF_DIBV5_FORMAT);
        if (!frame) {
            frame = ReadDibFormat(Native::CF_DIB_FORMAT);
        }
        return frame;
    } catch (const std::runtime_error& error) {
        LogClipboardError(error);
        return {};
    }
}

void LogClipboardError(const std::runtime_error& error)
{
    Log::Error(Log::Sites::ClipboardAccess, std::string("Unable to access clipboard, reason: ") + error.what());
}

} // namespace Vexaro::PhotoUtil

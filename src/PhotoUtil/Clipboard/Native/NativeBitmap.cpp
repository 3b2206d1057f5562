#include "PhotoUtil/Clipboard/Native/NativeBitmap_p.h"

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"
#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"
#include "PhotoUtil/Clipboard/Native/DibReader_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"
#include "PhotoUtil/Log_p.h"

#include <optional>
#include <string>

namespace Vexaro::PhotoUtil::Native {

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
        // One record per read: the system usually offers the same picture in
        // both formats, so the first refusal for size is written, at once (so it
        // is not lost if the second format fails), and any later one is not.
        bool warned = false;
        const auto warnIfTooLarge = [&warned](const std::optional<DibOverBudget>& overBudget) {
            if (overBudget && !warned) {
                Log::WarnPictureTooLarge(overBudget->width, overBudget->rows, ClipboardDecodeBudget());
                warned = true;
            }
        };
        std::optional<DibOverBudget> overBudget;
        boost::intrusive_ptr<Proc::IDataVideo> frame = ReadDibFormat(Native::CF_DIBV5_FORMAT, &overBudget);
        warnIfTooLarge(overBudget);
        if (!frame) {
            frame = ReadDibFormat(Native::CF_DIB_FORMAT, &overBudget);
            warnIfTooLarge(overBudget);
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

} // namespace Vexaro::PhotoUtil::Native

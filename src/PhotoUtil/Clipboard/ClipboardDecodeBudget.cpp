/*
 * Forwards the public budget setter and getter to the internal functions that keep the value.
 */
#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/DecodeBudget_p.h"

namespace Vexaro::PhotoUtil {

void SetClipboardDecodeBudget(uint64_t pixels)
{
    StoreClipboardDecodeBudget(pixels);
}

uint64_t ClipboardDecodeBudget()
{
    return CurrentClipboardDecodeBudget();
}

} // namespace Vexaro::PhotoUtil

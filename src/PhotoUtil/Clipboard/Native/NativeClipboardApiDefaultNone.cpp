// The seam's default where there is no Windows clipboard.
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

namespace Vexaro::PhotoUtil::Native {

NativeClipboardApi& DefaultNativeClipboardApi()
{
    return NoNativeClipboardApi();
}

} // namespace Vexaro::PhotoUtil::Native

/*
 * Both hooks are empty, so callers need no platform check of their own.
 */
#include "PhotoUtil/Clipboard/X11RequestDeferral_p.h"

namespace Vexaro::PhotoUtil::X11RequestDeferral {

void CopyMade(ImageCopyMimeData* /*copy*/) {}

void CopyGone(ImageCopyMimeData* /*copy*/) {}

} // namespace Vexaro::PhotoUtil::X11RequestDeferral

#pragma once

#include <framework/DataVideo.h>

#include <boost/intrusive_ptr.hpp>
#include <stdexcept>

namespace Vexaro::PhotoUtil::Native {

// The native bitmap: whether the Windows clipboard offers one, and its read,
// straight from the clipboard where Qt does not give it. These are the native
// layer's operations that the rest of the library calls; neither lets the
// layer's own std::runtime_error escape: both log it and answer false or an
// empty frame.

// True when the clipboard offers a device-independent bitmap with data.
bool HasNativeBitmap();

// The clipboard's device-independent bitmap as a frame; empty when there is none
// or it cannot be converted. CF_DIBV5 is read first, CF_DIB when it gives none.
// A bitmap over the clipboard decode budget is not decoded; the first such
// refusal of a call writes one WARNING record (Log::WarnPictureTooLarge), even
// when CF_DIB then gives a frame.
boost::intrusive_ptr<Proc::IDataVideo> ReadNativeBitmap();

// The ERROR record "Unable to access clipboard, reason: " + what().
void LogClipboardError(const std::runtime_error& error);

} // namespace Vexaro::PhotoUtil::Native

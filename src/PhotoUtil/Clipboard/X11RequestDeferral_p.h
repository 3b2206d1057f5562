#pragma once

// On X11, a request for a copy's PNG that comes while its encode runs is held
// back and handed to Qt again once the bytes are there, so that the event
// loop goes on (other programs' TARGETS, the host's own events) instead of
// waiting for the encoder. X11 allows an owner to answer a selection request
// whenever it likes. A request still held when its copy goes (another copy, the
// host's exit) is refused at once, so its requestor does not wait for nothing.
//
// Elsewhere (Wayland, Windows, offscreen, no xcb at build time) these do
// nothing, and such a request waits for the encode.
//
// GUI thread only. Internal: not installed.

namespace Vexaro::PhotoUtil {

class ImageCopyMimeData;

namespace X11RequestDeferral {

// The copy is the clipboard's content from now on.
void CopyMade(ImageCopyMimeData* copy);
// The copy is being destroyed.
void CopyGone(ImageCopyMimeData* copy);

} // namespace X11RequestDeferral
} // namespace Vexaro::PhotoUtil

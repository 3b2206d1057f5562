#pragma once

#include "Selection.h"

#include <optional>

namespace PhotoUtilTool {

enum class ServeEnd
{
    Taken,   // another program took the clipboard
    Cleared, // another program cleared the clipboard: nobody owns it
    TimeUp,  // the time given ran out
    Stopped, // the event loop was ended from outside
};

// The clipboard this process just copied to, and serving it.
class Serving
{
public:
    Serving();

    // Called right after the copy: whether this process now owns the
    // clipboard. On X11 the server is asked; off X11, Qt.
    bool TookClipboard();

    // Runs the event loop, so that other programs can read what this process
    // put on the clipboard, until another program takes or clears the
    // clipboard or the seconds pass (no limit when none are given). Zero
    // seconds return at once.
    ServeEnd Serve(std::optional<double> seconds);

private:
    // Whether the clipboard is still this process's; sets end when not.
    bool StillOurs(ServeEnd& end);

    bool m_x11;
    SelectionOwner m_selection;
    std::optional<uint32_t> m_window; // the owner right after the copy, when the server told
};

// A timer interval for seconds, clamped to what a timer takes.
int Milliseconds(double seconds);

} // namespace PhotoUtilTool

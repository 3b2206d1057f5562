#pragma once

#include <optional>

namespace PhotoUtilTool {

enum class ServeEnd
{
    Taken,  // another program took the clipboard
    TimeUp, // the time given ran out
};

// Runs the event loop, so that other programs can read what this process put
// on the clipboard, until another program takes the clipboard or the seconds
// pass (no limit when none are given). Zero seconds return at once.
ServeEnd ServeClipboard(std::optional<double> seconds);

// A timer interval for seconds, clamped to what a timer takes.
int Milliseconds(double seconds);

} // namespace PhotoUtilTool

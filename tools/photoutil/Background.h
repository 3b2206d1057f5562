#pragma once

#include <optional>

namespace PhotoUtilTool {

// Serving in the background, as xclip -i does: the command returns once the
// clipboard is taken, and a process of its own goes on serving it.
//
// Splits the process in two; call it before Qt starts (a fork keeps only the
// calling thread; on Windows the tool starts itself again with the same
// command line, and the new process, told so privately, splits no further).
// The child returns nothing and goes on to take the clipboard. The parent waits until the child is ready or has ended,
// and gets its exit code: 0 once the child serves, else the child's own code (its error line already written to the
// shared standard error).
std::optional<int> SplitForBackground();

// In the child, once the clipboard is taken and the copy reported: lets go of
// the standard streams and the terminal, then tells the parent. Does nothing
// in a process that did not split.
void ServingInBackground();

} // namespace PhotoUtilTool

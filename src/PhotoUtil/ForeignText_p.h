#pragma once

// Text another program chose (a clipboard format name), made safe to show:
// control characters (C0, DEL and, in UTF-8, C1) are written as escapes ("\n",
// "\x1b", "\u009b"), so the text can neither start a line that looks like one
// of ours (a log record, an error line) nor send escape sequences to the
// terminal showing it. Every other byte is kept as it is.
//
// Standard library only, in a library of its own: the library's log records
// and the command-line tool's output escape alike.

#include <string>
#include <string_view>

namespace Vexaro::PhotoUtil {

std::string EscapeForeignText(std::string_view utf8);

} // namespace Vexaro::PhotoUtil

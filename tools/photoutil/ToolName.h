#pragma once

#include <QString>

namespace PhotoUtilTool {

// The name the tool was built under (photoutil, or photoutil6 for the Qt 6
// build, so that both install side by side): its usage, version, hints and
// error lines say this name, the one a user types.
inline QString ToolName()
{
    return QStringLiteral(PHOTOUTIL_TOOL_NAME);
}

} // namespace PhotoUtilTool

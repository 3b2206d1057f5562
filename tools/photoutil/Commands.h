#pragma once

#include "CommandLine.h"
#include "Console.h"

namespace PhotoUtilTool {

// The format catalogue.
int RunFormats(const Invocation& invocation, const Console& console);
int RunCanOpen(const Invocation& invocation, const Console& console);
int RunCodecName(const Invocation& invocation, const Console& console);
int RunSaveSettings(const Invocation& invocation, const Console& console);

// Image loading.
int RunLoad(const Invocation& invocation, const Console& console);

// The clipboard.
int RunCopy(const Invocation& invocation, const Console& console);
int RunCopyItems(const Invocation& invocation, const Console& console);
int RunProbe(const Invocation& invocation, const Console& console);
int RunPaste(const Invocation& invocation, const Console& console);
int RunWatch(const Invocation& invocation, const Console& console);
int RunTypes(const Invocation& invocation, const Console& console);
int RunClear(const Invocation& invocation, const Console& console);

} // namespace PhotoUtilTool

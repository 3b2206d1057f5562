#pragma once

#include "CommandLine.h"
#include "Console.h"

namespace PhotoUtilTool {

// probe's exit codes besides 0 (Image) and 1 (it cannot tell), so that
// "if photoutil probe" asks whether there is a picture.
inline constexpr int ExitProbeNoData = 3;
inline constexpr int ExitProbeSceneItems = 4;

// Why copy -t cannot offer bytes as TYPE; empty when it can.
QString CopyTypeProblem(const QString& type);

// Whether a file descriptor is open in this process.
bool DescriptorIsOpen(int descriptor);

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

#pragma once

#include <QString>
#include <functional>

namespace PhotoUtilTool {

struct PlatformChoice
{
    QString platform; // the Qt platform to set, or empty to leave Qt's choice
    QString error;    // why the command cannot run, or empty
};

// Which Qt platform a command gets, from the environment (read through
// variable). A platform the user set is kept. Commands that do not touch the
// clipboard run offscreen, so they work without any display; the clipboard
// commands need a display.
PlatformChoice ChoosePlatform(bool usesClipboard, const std::function<QString(const char*)>& variable);

// Routes Qt's messages: warnings are shown only when verbose (a tool must not
// dump Qt's diagnostics on its users); a fatal message becomes one line and
// the exit code of a failure. Before the application object exists a fatal
// message means the display could not be opened.
void InstallQtMessageHandler(bool showWarnings);
void MarkApplicationCreated();

} // namespace PhotoUtilTool

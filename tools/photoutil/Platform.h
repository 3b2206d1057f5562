#pragma once

#include <QByteArray>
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
// commands need a display: X11 whenever DISPLAY is set (on a Wayland desktop
// that is Xwayland, whose clipboard the compositor shares), else Wayland when
// WAYLAND_DISPLAY is set.
PlatformChoice ChoosePlatform(bool usesClipboard, const std::function<QString(const char*)>& variable);

// The Qt platform of the clipboard commands where the system always has one
// (windows), else empty: on POSIX systems the environment tells the display.
QString NativeClipboardPlatform();

// Routes Qt's messages: warnings are shown only when verbose (a tool must not
// dump Qt's diagnostics on its users); a fatal message becomes one line and
// the exit code of a failure. Before the application object exists a fatal
// message means the display could not be opened; platform (Qt's name, or
// empty for Qt's own choice) tells which kind of display it was. The line
// begins as the command's other error lines do.
void InstallQtMessageHandler(bool showWarnings, const QString& platform, const QString& command);
void MarkApplicationCreated();

// While it exists (and when not verbose), what decoders write straight to the
// process's standard error is dropped: libpng, for one, prints "libpng error"
// lines of its own beside the tool's one line about the same failure.
// The line on the process's standard error, unbuffered (nothing is lost when
// the process ends at once), and that end: no destructors, no flushing.
void WriteErrorLine(const QByteArray& line);
[[noreturn]] void EndAtOnce(int code);

class DecoderChatterHidden
{
public:
    explicit DecoderChatterHidden(bool verbose);
    ~DecoderChatterHidden();
    DecoderChatterHidden(const DecoderChatterHidden&) = delete;
    DecoderChatterHidden& operator=(const DecoderChatterHidden&) = delete;

private:
    int m_saved = -1;
};

} // namespace PhotoUtilTool

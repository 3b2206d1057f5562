/*
 * Chooses the Qt platform a command runs on and turns Qt's messages into the tool's own error
 * lines. ChoosePlatform works from the environment alone and returns a platform name, an error, or
 * neither. InstallQtMessageHandler then fills the globals that HandleQtMessage reads.
 * MarkApplicationCreated must follow once the application object exists, because until then a
 * fatal message is reported as a display that could not be opened.
 */
#include "Platform.h"

#include "Console.h"
#include "ToolName.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>

namespace PhotoUtilTool {
namespace {

std::atomic<bool> g_showWarnings{false};
// Atomic, like the flag above, because Qt calls the handler on whichever thread logs the message.
std::atomic<bool> g_applicationCreated{false};
// Set once, before the handler is installed.
bool g_wayland = false;
bool g_windows = false;
QByteArray g_prefix; // "photoutil: COMMAND: ", as the command's other error lines begin

void HandleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        QByteArray line;
        if (!g_applicationCreated && g_wayland) {
            const QByteArray display = qgetenv("WAYLAND_DISPLAY");
            line = display.isEmpty() ? g_prefix + "cannot connect to a Wayland compositor: WAYLAND_DISPLAY is not set "
                                                  "(and wayland-0 does not answer)\n"
                                     : g_prefix + "cannot connect to the Wayland compositor '" + display +
                                           "' (is a compositor running there?)\n";
        } else if (!g_applicationCreated && g_windows) {
            line = g_prefix + "Qt's windows platform did not start (is platforms\\qwindows.dll beside the program?)\n";
        } else if (!g_applicationCreated) {
            const QByteArray display = qgetenv("DISPLAY");
            line = display.isEmpty()
                       ? g_prefix + "cannot open an X display: DISPLAY is not set\n"
                       : g_prefix + "cannot open the X display '" + display + "' (is an X server running there?)\n";
        } else {
            // Only the text before the first line break is kept, so "a\nb" is reported as "a" and
            // the error stays one line.
            line = g_prefix + "Qt stopped: " + message.section(QLatin1Char('\n'), 0, 0).toUtf8() + '\n';
        }
        WriteErrorLine(line);
        // Qt aborts the process when a handler returns from a fatal message; ending here gives the
        // failure exit code instead.
        EndAtOnce(ExitFailure);
    }
    if (g_showWarnings) {
        WriteErrorLine("qt: " + message.toUtf8() + '\n');
    }
}

} // namespace

PlatformChoice ChoosePlatform(bool usesClipboard, const std::function<QString(const char*)>& variable)
{
    if (!variable("QT_QPA_PLATFORM").isEmpty()) {
        // Both fields empty: no error, and Qt reads the user's variable itself.
        return {};
    }
    if (!usesClipboard) {
        return {QStringLiteral("offscreen"), {}};
    }
    if (const QString native = NativeClipboardPlatform(); !native.isEmpty()) {
        return {native, {}};
    }
    if (!variable("DISPLAY").isEmpty()) {
        return {QStringLiteral("xcb"), {}};
    }
    if (!variable("WAYLAND_DISPLAY").isEmpty()) {
        return {QStringLiteral("wayland"), {}};
    }
    return {{},
            QStringLiteral("no display: the clipboard commands need an X server (DISPLAY) or a Wayland compositor "
                           "(WAYLAND_DISPLAY), and neither is set")};
}

void InstallQtMessageHandler(bool showWarnings, const QString& platform, const QString& command)
{
    g_prefix = (ToolName() + QStringLiteral(": ") + command + QStringLiteral(": ")).toUtf8();
    g_showWarnings = showWarnings;
    // The prefix test also covers names such as "wayland-egl". An empty platform leaves both flags
    // false, so a failed start is then explained by DISPLAY.
    g_wayland = platform.startsWith(QLatin1String("wayland"));
    g_windows = platform == QLatin1String("windows");
    qInstallMessageHandler(&HandleQtMessage);
}

void MarkApplicationCreated()
{
    g_applicationCreated = true;
}

} // namespace PhotoUtilTool

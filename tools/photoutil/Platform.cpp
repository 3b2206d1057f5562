#include "Platform.h"

#include "Console.h"

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace PhotoUtilTool {
namespace {

std::atomic<bool> g_showWarnings{false};
std::atomic<bool> g_applicationCreated{false};

void WriteLine(const QByteArray& line)
{
    // Unbuffered, so nothing is lost when the process ends at once.
    (void)!::write(STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
}

void HandleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        QByteArray line;
        if (!g_applicationCreated) {
            const QByteArray display = qgetenv("DISPLAY");
            line = "photoutil: cannot open the display '" + display + "' (is an X server running there?)\n";
        } else {
            line = "photoutil: Qt stopped: " + message.section(QLatin1Char('\n'), 0, 0).toUtf8() + '\n';
        }
        WriteLine(line);
        ::_exit(ExitFailure);
    }
    if (g_showWarnings) {
        WriteLine("qt: " + message.toUtf8() + '\n');
    }
}

} // namespace

PlatformChoice ChoosePlatform(bool usesClipboard, const std::function<QString(const char*)>& variable)
{
    if (!variable("QT_QPA_PLATFORM").isEmpty()) {
        return {};
    }
    if (!usesClipboard) {
        return {QStringLiteral("offscreen"), {}};
    }
    if (variable("DISPLAY").isEmpty()) {
        return {{},
                QStringLiteral("no display: the clipboard commands need an X server; set DISPLAY "
                               "(for example to one started with Xvfb)")};
    }
    return {};
}

void InstallQtMessageHandler(bool showWarnings)
{
    g_showWarnings = showWarnings;
    qInstallMessageHandler(&HandleQtMessage);
}

void MarkApplicationCreated()
{
    g_applicationCreated = true;
}

} // namespace PhotoUtilTool

#include "Serving.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <climits>
#include <cmath>

namespace PhotoUtilTool {

int Milliseconds(double seconds)
{
    const double milliseconds = std::ceil(seconds * 1000.0);
    return milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
}

ServeEnd ServeClipboard(std::optional<double> seconds)
{
    if (seconds && *seconds <= 0) {
        return ServeEnd::TimeUp;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    QEventLoop loop;
    ServeEnd end = ServeEnd::TimeUp;
    // Qt tells of a lost selection as a change; a change while this process
    // still owns the clipboard is not a loss. Platforms that cannot tell
    // ownership report false, so every later change counts there.
    const auto connection = QObject::connect(clipboard, &QClipboard::dataChanged, &loop, [&] {
        if (!clipboard->ownsClipboard()) {
            end = ServeEnd::Taken;
            loop.quit();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    if (seconds) {
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(Milliseconds(*seconds));
    }
    loop.exec();
    QObject::disconnect(connection);
    return end;
}

} // namespace PhotoUtilTool

#include "Serving.h"

#ifdef PHOTOUTIL_TOOL_WAYLAND
#include "Wayland/Session.h"
#endif

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <climits>
#include <cmath>

namespace PhotoUtilTool {
namespace {

// How often the server is asked besides every change Qt reports: Qt reports
// no change for some ways of losing the clipboard.
constexpr int OwnerCheckMilliseconds = 500;

} // namespace

int Milliseconds(double seconds)
{
    const double milliseconds = std::ceil(seconds * 1000.0);
    return milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
}

Serving::Serving() : m_x11(QGuiApplication::platformName() == QLatin1String("xcb")) {}

bool Serving::TookClipboard()
{
#ifdef PHOTOUTIL_TOOL_WAYLAND
    if (Wayland::Session::InUse()) {
        // What the library put on Qt's clipboard, offered to the compositor;
        // whether it took it is the focus's question (CompositorTookCopy).
        return Wayland::Session::Instance().Offer(QGuiApplication::clipboard()->mimeData());
    }
#endif
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt offers nothing when it has no seat or data device to offer on.
        // A compositor that refuses the offer is not seen here.
        return QGuiApplication::clipboard()->ownsClipboard();
    }
    if (!m_x11) {
        return true;
    }
    // Qt made its request and checked it on its own connection before
    // returning, so the server answers this one with the result.
    m_window = m_selection.Owner();
    if (m_window) {
        return *m_window != 0 && QGuiApplication::clipboard()->ownsClipboard();
    }
    return QGuiApplication::clipboard()->ownsClipboard();
}

bool Serving::StillOurs(ServeEnd& end)
{
    if (m_window) {
        const std::optional<uint32_t> owner = m_selection.Owner();
        if (owner && *owner != *m_window) {
            end = *owner == 0 ? ServeEnd::Cleared : ServeEnd::Taken;
            return false;
        }
        return true;
    }
    // Without the server's answer, Qt's: platforms that cannot tell ownership
    // report false, so every later change counts there.
    if (!QGuiApplication::clipboard()->ownsClipboard()) {
        end = ServeEnd::Taken;
        return false;
    }
    return true;
}

ServeEnd Serving::Serve(std::optional<double> seconds)
{
    if (seconds && *seconds <= 0) {
        return ServeEnd::TimeUp;
    }
#ifdef PHOTOUTIL_TOOL_WAYLAND
    if (Wayland::Session::InUse()) {
        return Wayland::Session::Instance().Serve(seconds);
    }
#endif
    QEventLoop loop;
    ServeEnd end = ServeEnd::Stopped;
    const auto check = [&] {
        if (!StillOurs(end)) {
            loop.quit();
        }
    };
    const auto connection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &loop, check);
    QTimer poll;
    if (m_window) {
        QObject::connect(&poll, &QTimer::timeout, &loop, check);
        poll.start(OwnerCheckMilliseconds);
    }
    QTimer timer;
    timer.setSingleShot(true);
    if (seconds) {
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            end = ServeEnd::TimeUp;
            loop.quit();
        });
        timer.start(Milliseconds(*seconds));
    }
    loop.exec();
    QObject::disconnect(connection);
    return end;
}

} // namespace PhotoUtilTool

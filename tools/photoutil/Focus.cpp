#include "Focus.h"

#ifdef PHOTOUTIL_TOOL_WAYLAND
#include "Wayland/Session.h"
#endif

#include <QClipboard>
#include <QColor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <functional>

namespace PhotoUtilTool {

// A raster window: Wayland maps a surface only once it has a buffer, and a
// plain QWindow never paints one.
class ClipboardFocus::Window : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(Qt::black));
    }
};

namespace {

// Processes events until done() or the deadline; false when the time ran out.
bool WaitUntil(const std::function<bool()>& done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QGuiApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

ClipboardFocus::ClipboardFocus() : m_wayland(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
#ifdef PHOTOUTIL_TOOL_WAYLAND
    if (Wayland::Session::InUse()) {
        m_wayland = true;
        m_own = true;
        m_problem = Wayland::Session::Instance().Start();
        return;
    }
#endif
    if (!m_wayland) {
        return;
    }
    m_connection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { ++m_changes; });
    m_window = std::make_unique<Window>();
    m_window->setTitle(QStringLiteral("photoutil"));
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_window->resize(1, 1);
    m_window->show();
    m_window->requestActivate();
    // Focus first; then the compositor sends the clipboard's content (an
    // empty clipboard too), which Qt reports as a change. Qt may call a
    // window active that never got keyboard focus (a seat without a
    // keyboard): without the compositor's word the focus did not come.
    m_focusCame = WaitUntil(
        [this] {
            if (!m_window->isActive()) {
                return false;
            }
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return m_changes > 0 || (data != nullptr && !data->formats().isEmpty());
        },
        FocusWaitMilliseconds);
}

ClipboardFocus::~ClipboardFocus()
{
    Close();
}

bool ClipboardFocus::Focused() const
{
    if (m_own) {
        return m_problem.isEmpty();
    }
    return !m_wayland || (m_window && m_window->isActive() && m_focusCame);
}

bool ClipboardFocus::CompositorTookCopy()
{
    if (!m_wayland) {
        return true;
    }
#ifdef PHOTOUTIL_TOOL_WAYLAND
    if (m_own) {
        return m_problem.isEmpty() && Wayland::Session::Instance().OfferTaken();
    }
#endif
    // Qt reported its own copy at once, while setting it; the compositor's
    // announcement is the next change. Once focus went elsewhere the next
    // change proves nothing: on focus the compositor sends whatever the
    // clipboard holds, the copy or not.
    const int before = m_changes;
    bool lostFocus = false;
    const bool announced = WaitUntil(
        [&] {
            lostFocus = lostFocus || !m_window->isActive();
            return lostFocus || m_changes > before;
        },
        FocusWaitMilliseconds);
    return announced && !lostFocus && QGuiApplication::clipboard()->ownsClipboard();
}

void ClipboardFocus::Close()
{
#ifdef PHOTOUTIL_TOOL_WAYLAND
    if (m_own) {
        if (m_problem.isEmpty()) {
            Wayland::Session::Instance().ReleaseFocus();
        }
        return;
    }
#endif
    QObject::disconnect(m_connection);
    if (m_window) {
        m_window->close();
        m_window.reset();
        // Let the compositor see the window go before anything else happens.
        QGuiApplication::processEvents();
    }
}

std::optional<QString> ClearOwnWaylandClipboard()
{
#ifdef PHOTOUTIL_TOOL_WAYLAND
    if (Wayland::Session::InUse()) {
        Wayland::Session& session = Wayland::Session::Instance();
        if (const QString problem = session.Start(); !problem.isEmpty()) {
            return problem;
        }
        return session.Clear();
    }
#endif
    return std::nullopt;
}

} // namespace PhotoUtilTool

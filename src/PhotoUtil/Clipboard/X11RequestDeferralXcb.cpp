#include "PhotoUtil/Clipboard/X11RequestDeferral_p.h"

#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

namespace Vexaro::PhotoUtil::X11RequestDeferral {

namespace {

class Deferral;
Deferral* g_deferral = nullptr;
bool g_unavailable = false;

// Holds back the requests. It speaks to the X server over a connection of its
// own (Qt's is not public API): to learn atom names, and to hand a request back
// to Qt's connection, whose window it is addressed to.
class Deferral final : public QObject, public QAbstractNativeEventFilter
{
public:
    Deferral(xcb_connection_t* connection, xcb_atom_t clipboard)
        : QObject(QCoreApplication::instance()), m_connection(connection), m_clipboard(clipboard)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~Deferral() override
    {
        g_deferral = nullptr;
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
        for (const Held& held : m_held) {
            held.encode->ClearOnDone();
            Refuse(held.request);
        }
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }

    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;

    void SetCurrent(ImageCopyMimeData* copy) { m_current = copy; }

    void Forget(ImageCopyMimeData* copy)
    {
        if (m_current == copy) {
            m_current = nullptr;
        }
        const auto gone =
            std::stable_partition(m_held.begin(), m_held.end(), [copy](const Held& held) { return held.copy != copy; });
        for (auto it = gone; it != m_held.end(); ++it) {
            it->encode->ClearOnDone();
            Refuse(it->request);
        }
        if (gone != m_held.end()) {
            m_held.erase(gone, m_held.end());
            xcb_flush(m_connection);
        }
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
#else
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* /*result*/) override
#endif
    {
        if (m_current == nullptr || eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) {
            return false;
        }
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request->selection != m_clipboard) {
            return false;
        }
        std::shared_ptr<Png::PendingPng> encode = m_current->EncodeFor(AtomName(request->target));
        if (!encode || encode->Done() || !OwnedBy(request->owner)) {
            return false;
        }
        m_held.push_back(Held{*request, m_current, encode});
        encode->SetOnDone([this] {
            QMetaObject::invokeMethod(
                this, [this] { Release(); }, Qt::QueuedConnection);
        });
        return true;
    }

private:
    struct Held
    {
        xcb_selection_request_event_t request;
        ImageCopyMimeData* copy;
        std::shared_ptr<Png::PendingPng> encode;
    };

    // Hands every request whose bytes are there back to Qt, as the X server
    // would have delivered it: Qt answers it from the finished encode.
    void Release()
    {
        const auto ready =
            std::stable_partition(m_held.begin(), m_held.end(), [](const Held& held) { return !held.encode->Done(); });
        for (auto it = ready; it != m_held.end(); ++it) {
            it->encode->ClearOnDone();
            SendEvent(it->request.owner, &it->request, sizeof it->request);
        }
        if (ready != m_held.end()) {
            m_held.erase(ready, m_held.end());
            xcb_flush(m_connection);
        }
    }

    // The requestor's answer that no data comes.
    void Refuse(const xcb_selection_request_event_t& request)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_NONE;
        SendEvent(request.requestor, &notify, sizeof notify);
    }

    // An event to the client that made the window (no event mask): the 32
    // bytes of an X event, the rest zero.
    void SendEvent(xcb_window_t window, const void* event, size_t size)
    {
        char bytes[32] = {};
        std::memcpy(bytes, event, std::min(size, sizeof bytes));
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, bytes);
    }

    QString AtomName(xcb_atom_t atom)
    {
        const auto known = m_names.find(atom);
        if (known != m_names.end()) {
            return known->second;
        }
        QString name;
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
        if (reply != nullptr) {
            name = QString::fromUtf8(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
            std::free(reply);
        }
        m_names.emplace(atom, name);
        return name;
    }

    // Whether this connection's server sees the request's window as the
    // clipboard's owner: the request came through the same server, and the
    // window is the one Qt owns the clipboard with.
    bool OwnedBy(xcb_window_t window)
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
        if (reply == nullptr) {
            return false;
        }
        const bool owned = reply->owner == window;
        std::free(reply);
        return owned;
    }

    xcb_connection_t* const m_connection;
    const xcb_atom_t m_clipboard;
    ImageCopyMimeData* m_current = nullptr;
    std::vector<Held> m_held;
    std::unordered_map<xcb_atom_t, QString> m_names;
};

Deferral* TheDeferral()
{
    if (g_deferral != nullptr || g_unavailable) {
        return g_deferral;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom =
        xcb_connection_has_error(connection) != 0
            ? nullptr
            : xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr) {
        // Requests then wait for the encode, as on other platforms.
        xcb_disconnect(connection);
        g_unavailable = true;
        return nullptr;
    }
    g_deferral = new Deferral(connection, atom->atom);
    std::free(atom);
    return g_deferral;
}

} // namespace

void CopyMade(ImageCopyMimeData* copy)
{
    if (Deferral* deferral = TheDeferral()) {
        deferral->SetCurrent(copy);
    }
}

void CopyGone(ImageCopyMimeData* copy)
{
    if (g_deferral != nullptr) {
        g_deferral->Forget(copy);
    }
}

} // namespace Vexaro::PhotoUtil::X11RequestDeferral

/*
 * Speaks to the Wayland compositor over a connection of its own to read, offer, serve and clear
 * the clipboard, through ext or wlr data control or through a focused one-pixel window and the
 * core data device. Start must come first: it connects, makes the device and puts the current
 * content on Qt's clipboard. Listener callbacks record what they hear in Session::Private, and the
 * waiting calls run Pump until that state answers them. For a copy, Offer comes before OfferTaken
 * and Serve, which return at once without a source.
 */
#include "Wayland/Session.h"

#include "Console.h"
#include "Platform.h"
#include "ToolName.h"
#include "Wayland/OfferMimeData.h"
#include "Wayland/Transfer.h"

#include <PhotoUtil/Clipboard/Clipboard.h>

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace PhotoUtilTool::Wayland {
namespace {

// Kept outside the session, so that asking InUse() does not create the instance.
bool g_inUse = false;

// A reader that takes nothing for this long is given up, so that serving
// never holds a pipe forever.
constexpr qint64 StalledTransferMilliseconds = 30000;
// How long a compositor may take to answer one round trip.
constexpr int AnswerMilliseconds = 5000;

// Which protocol an object belongs to. Devices, offers and sources are held as void pointers, so
// this value decides the cast and the destroy call; a wrong one would treat a proxy as another
// type.
enum class Kind
{
    Ext,
    Wlr,
    Core,
};

// Owns one offer proxy of the compositor and the types announced for it. The destructor sends a
// request, so an offer has to be dropped while the display is still connected.
struct OfferState
{
    void* proxy = nullptr;
    Kind kind = Kind::Core;
    QStringList types;

    ~OfferState()
    {
        switch (kind) {
        case Kind::Ext:
            ext_data_control_offer_v1_destroy(static_cast<ext_data_control_offer_v1*>(proxy));
            break;
        case Kind::Wlr:
            zwlr_data_control_offer_v1_destroy(static_cast<zwlr_data_control_offer_v1*>(proxy));
            break;
        case Kind::Core:
            wl_data_offer_destroy(static_cast<wl_data_offer*>(proxy));
            break;
        }
    }
};

// One reader being served: the transfer, the bytes written when it was last looked at, and the
// time since that number changed. Together they tell a slow reader from a stalled one.
struct Outgoing
{
    std::unique_ptr<OutgoingTransfer> transfer;
    QElapsedTimer sinceProgress;
    qint64 written = 0;
};

// The name for error messages. libwayland itself falls back to wayland-0 when the variable is not
// set, so the message names the socket that was tried.
QString DisplayName()
{
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    return name.isEmpty() ? QStringLiteral("wayland-0") : name;
}

// The most bytes one read takes: what the decode budget's largest picture
// could need uncompressed (8 bytes a pixel, and room for a container), and
// never more than a QByteArray holds.
qint64 ReadLimit()
{
    const uint64_t pixels = Vexaro::PhotoUtil::ClipboardDecodeBudget();
    const uint64_t max = static_cast<uint64_t>(MaxInputBytes);
    const uint64_t room = uint64_t{64} << 20;
    // Compared by division, so that the multiplication below cannot overflow. A budget of
    // 40,000,000 pixels gives 320,000,000 + 67,108,864 = 387,108,864 bytes, unless MaxInputBytes
    // is smaller.
    if (pixels >= (max - room) / 8) {
        return MaxInputBytes;
    }
    return static_cast<qint64>(pixels * 8 + room);
}

} // namespace

// The state of the connection, shared by the listeners, the waiting calls and the hooks in Qt's
// event loop. The globals stay null when the compositor does not offer them, and the surface
// members are filled by the core path alone.
struct Session::Private
{
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    uint32_t capabilities = 0;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm = nullptr;
    wl_data_device_manager* coreManager = nullptr;
    ext_data_control_manager_v1* extManager = nullptr;
    zwlr_data_control_manager_v1* wlrManager = nullptr;

    // Set together with device in MakeDevice; the real type behind device and source follows from
    // it.
    Kind kind = Kind::Core;
    void* device = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    bool focused = false;
    // Set when the keyboard enters the tool's surface and not reset when focus or the surface
    // goes, so a copy can still name the serial after ReleaseFocus.
    bool haveSerial = false;
    uint32_t enterSerial = 0;

    // Offers that are announced but not yet selected. The compositor introduces an offer and lists
    // its types before an event says what the offer is for, so they wait here under their proxy.
    std::map<void*, std::unique_ptr<OfferState>> announced;
    std::unique_ptr<OfferState> current;
    std::unique_ptr<OfferState> primary;
    quint64 selection = 0; // counts the compositor's selection events

    void* source = nullptr;
    // Borrowed: Send converts from it whenever a reader asks, so the mime data must live until the
    // source is destroyed, which also resets this pointer.
    const QMimeData* content = nullptr;
    QStringList offered;
    // Converted bytes by type, so that several readers of one type cost one conversion. Emptied
    // for each new offer.
    QHash<QString, QByteArray> served;
    bool cancelled = false;
    // The value of selection when the copy was offered; a higher count afterwards means that the
    // compositor has announced a newer selection.
    quint64 selectionAtOffer = 0;
    std::vector<Outgoing> transfers;

    bool started = false;
    // Nothing sets this back to false: after a connection error or the end of the device, the
    // session stays unusable.
    bool broken = false;
    bool publish = false; // selection changes go to Qt's clipboard
    QString problem;
    std::unique_ptr<QSocketNotifier> notifier;
    QMetaObject::Connection beforeSleep;

    // --- events ---------------------------------------------------------

    void Announce(void* proxy, Kind offerKind)
    {
        auto state = std::make_unique<OfferState>();
        state->proxy = proxy;
        state->kind = offerKind;
        announced[proxy] = std::move(state);
    }

    void AddType(void* proxy, const char* type)
    {
        const auto found = announced.find(proxy);
        if (found != announced.end()) {
            // Before the offer is selected it is found among the announced ones; a type that comes
            // later is added to the current offer by the branch below.
            found->second->types << QString::fromUtf8(type);
        } else if (current && current->proxy == proxy) {
            current->types << QString::fromUtf8(type);
        }
    }

    // Moves an announced offer out to the caller, who then owns it. A null proxy, the protocols'
    // way to say that the clipboard is empty, gives null, and so does an unknown one.
    std::unique_ptr<OfferState> Take(void* proxy)
    {
        if (proxy == nullptr) {
            return nullptr;
        }
        const auto found = announced.find(proxy);
        if (found == announced.end()) {
            return nullptr;
        }
        std::unique_ptr<OfferState> state = std::move(found->second);
        announced.erase(found);
        return state;
    }

    void Selected(void* proxy)
    {
        // A repeated event for the current offer must stop here: the offer has left the announced
        // map, so Take would return null and the assignment would destroy an offer still in use.
        if (current && current->proxy == proxy && proxy != nullptr) {
            return;
        }
        current = Take(proxy);
        // An emptied clipboard counts as well. The number ties an OfferMimeData to the selection
        // it was made for, and lets OfferTaken and Clear notice a change.
        ++selection;
        // While a source of this process exists, Qt's clipboard holds the copy being served and
        // must not be replaced by its echo.
        if (publish && source == nullptr) {
            Publish();
        }
    }

    // The primary selection is not used. Taking its offer removes it from the announced map, and
    // the next one replaces and destroys it.
    void PrimarySelected(void* proxy) { primary = Take(proxy); }

    // What another program offers, on Qt's clipboard for the library.
    void Publish()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (current) {
            // Qt's clipboard takes ownership of the object. It carries the count and the types,
            // not the offer itself, so it may outlive the offer: a later read then fails the count
            // check.
            clipboard->setMimeData(new OfferMimeData(selection, current->types));
        } else {
            clipboard->setMimeData(new QMimeData);
        }
    }

    void Send(const char* type, int fd)
    {
        const QString name = QString::fromUtf8(type);
        // The descriptor belongs to this process from the moment the event arrives, so a request
        // that cannot be met has to close it, or the reader would wait for an end that does not
        // come.
        if (content == nullptr || !offered.contains(name)) {
            ::close(fd);
            return;
        }
        auto found = served.find(name);
        if (found == served.end()) {
            found = served.insert(name, content->data(name));
        }
        Outgoing outgoing;
        outgoing.transfer = std::make_unique<OutgoingTransfer>(fd, *found);
        outgoing.sinceProgress.start();
        // The first write happens at once, so a transfer for which WriteSome returns false is not
        // queued. The others are continued by Pump when their pipe has room.
        if (outgoing.transfer->WriteSome()) {
            outgoing.written = outgoing.transfer->Written();
            transfers.push_back(std::move(outgoing));
        }
    }

    // --- the connection ---------------------------------------------------

    void ServeTransfers(const std::vector<pollfd>& items, size_t first)
    {
        for (size_t i = 0; i < transfers.size(); ++i) {
            Outgoing& outgoing = transfers[i];
            // The poll entry first + i belongs to transfers[i], and the size check leaves a
            // transfer without an entry alone. Error and hang-up flags also lead to a write, which
            // lets the transfer find out about a reader that has gone.
            if (first + i < items.size() && items[first + i].revents != 0) {
                outgoing.transfer->WriteSome();
            }
            if (outgoing.transfer->Written() != outgoing.written) {
                outgoing.written = outgoing.transfer->Written();
                outgoing.sinceProgress.restart();
            }
        }
        transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                       [](const Outgoing& outgoing) {
                                           // Removal waits until after the loop, because erasing
                                           // earlier would shift the transfers against their poll
                                           // entries.
                                           return outgoing.transfer->Finished() ||
                                                  outgoing.sinceProgress.elapsed() > StalledTransferMilliseconds;
                                       }),
                        transfers.end());
    }

    // Waits at most timeoutMs for the compositor or a reader, and handles
    // what came. False once the connection is broken.
    bool Pump(int timeoutMs)
    {
        if (broken) {
            return false;
        }
        // The read can be prepared only while the event queue is empty, so waiting events are
        // handled first. Once it succeeds, each way out must either read the events or cancel the
        // read.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                broken = true;
                return false;
            }
        }
        bool wantOut = false;
        if (wl_display_flush(display) < 0) {
            // EAGAIN means that the socket is full, not broken. POLLOUT then wakes the poll when
            // there is room, and a later flush sends the rest.
            if (errno != EAGAIN) {
                wl_display_cancel_read(display);
                broken = true;
                return false;
            }
            wantOut = true;
        }
        std::vector<pollfd> items;
        items.push_back({wl_display_get_fd(display), static_cast<short>(POLLIN | (wantOut ? POLLOUT : 0)), 0});
        for (const Outgoing& outgoing : transfers) {
            items.push_back({outgoing.transfer->Fd(), POLLOUT, 0});
        }
        // Stalled readers are looked at once a second at least.
        const int wait = transfers.empty() ? timeoutMs : std::min(timeoutMs, 1000);
        const int ready = ::poll(items.data(), items.size(), wait);
        // Data is looked at before a hang-up, so events sent just before the compositor closed the
        // connection are still read.
        if (ready > 0 && (items[0].revents & POLLIN) != 0) {
            if (wl_display_read_events(display) < 0) {
                broken = true;
                return false;
            }
        } else {
            wl_display_cancel_read(display);
            if (ready > 0 && (items[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                broken = true;
                return false;
            }
        }
        // With transfers waiting this runs after a timeout too, since that is when a stalled
        // reader is noticed. It comes before the dispatch below, in which Send may add transfers
        // that have no poll entry.
        if (ready > 0 || !transfers.empty()) {
            ServeTransfers(items, 1);
        }
        if (wl_display_dispatch_pending(display) < 0) {
            broken = true;
            return false;
        }
        return true;
    }

    // Handles events until done() or the time is up (no limit without one);
    // false when the time ran out or the connection broke first.
    bool DispatchUntil(const std::function<bool()>& done, std::optional<int> milliseconds)
    {
        // The condition is tested before the time, so one that already holds returns true even
        // with a limit of 0.
        const QDeadlineTimer deadline =
            milliseconds ? QDeadlineTimer(*milliseconds) : QDeadlineTimer(QDeadlineTimer::Forever);
        while (!done()) {
            const qint64 left = deadline.remainingTime();
            if (left == 0) {
                return false;
            }
            // An endless deadline reports -1 and is waited for in slices of a minute. With a limit
            // of 90,000 ms the first wait is at most 60,000 and a later one takes what is left.
            const int wait = left < 0 ? 60000 : static_cast<int>(std::min<qint64>(left, 60000));
            if (!Pump(wait)) {
                return false;
            }
        }
        return true;
    }

    // One round trip: every event the compositor sent before it is handled.
    bool Sync(int milliseconds = AnswerMilliseconds)
    {
        bool done = false;
        wl_callback* callback = wl_display_sync(display);
        // Static because libwayland keeps the pointer to the listener and does not copy it.
        static const wl_callback_listener listener{
            [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
        wl_callback_add_listener(callback, &listener, &done);
        const bool answered = DispatchUntil([&] { return done; }, milliseconds);
        // The callback writes to a local variable, so it has to be destroyed before returning,
        // also after a timeout; a late answer would otherwise write to a stack frame that is gone.
        wl_callback_destroy(callback);
        return answered;
    }

    QString Connect();
    QString MakeDevice(bool dataControlAllowed);
    QString TakeFocus();
    void DropSurface();
    void DestroySource();
    void ListenToQtLoop();
};

// --- listeners ------------------------------------------------------------------

namespace {

using P = Session::Private;

P* Of(void* data)
{
    return static_cast<P*>(data);
}

const ext_data_control_offer_v1_listener ExtOfferListener{
    [](void* data, ext_data_control_offer_v1* offer, const char* type) { Of(data)->AddType(offer, type); }};

const zwlr_data_control_offer_v1_listener WlrOfferListener{
    [](void* data, zwlr_data_control_offer_v1* offer, const char* type) { Of(data)->AddType(offer, type); }};

// The two null entries are events of version 3 of the interface. The manager is bound at version
// 1, so the compositor does not send them.
const wl_data_offer_listener CoreOfferListener{
    [](void* data, wl_data_offer* offer, const char* type) { Of(data)->AddType(offer, type); }, nullptr, nullptr};

// The entries stand in the protocol's event order: new offer, selection, end of the device,
// primary selection. The offer's own listener is added inside the first one, because its types
// arrive right after it and would be lost otherwise. The end of the device is treated as a broken
// connection, as no further selection can be heard.
const ext_data_control_device_v1_listener ExtDeviceListener{
    [](void* data, ext_data_control_device_v1*, ext_data_control_offer_v1* offer) {
        ext_data_control_offer_v1_add_listener(offer, &ExtOfferListener, data);
        Of(data)->Announce(offer, Kind::Ext);
    },
    [](void* data, ext_data_control_device_v1*, ext_data_control_offer_v1* offer) { Of(data)->Selected(offer); },
    [](void* data, ext_data_control_device_v1*) { Of(data)->broken = true; },
    [](void* data, ext_data_control_device_v1*, ext_data_control_offer_v1* offer) {
        Of(data)->PrimarySelected(offer);
    }};

const zwlr_data_control_device_v1_listener WlrDeviceListener{
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        zwlr_data_control_offer_v1_add_listener(offer, &WlrOfferListener, data);
        Of(data)->Announce(offer, Kind::Wlr);
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) { Of(data)->Selected(offer); },
    [](void* data, zwlr_data_control_device_v1*) { Of(data)->broken = true; },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        Of(data)->PrimarySelected(offer);
    }};

// Drag and drop onto the tool's surface is no concern of the clipboard's.
const wl_data_device_listener CoreDeviceListener{
    [](void* data, wl_data_device*, wl_data_offer* offer) {
        wl_data_offer_add_listener(offer, &CoreOfferListener, data);
        Of(data)->Announce(offer, Kind::Core);
    },
    [](void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {},
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    [](void* data, wl_data_device*, wl_data_offer* offer) { Of(data)->Selected(offer); }};

const ext_data_control_source_v1_listener ExtSourceListener{
    [](void* data, ext_data_control_source_v1*, const char* type, int32_t fd) { Of(data)->Send(type, fd); },
    [](void* data, ext_data_control_source_v1*) { Of(data)->cancelled = true; }};

const zwlr_data_control_source_v1_listener WlrSourceListener{
    [](void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) { Of(data)->Send(type, fd); },
    [](void* data, zwlr_data_control_source_v1*) { Of(data)->cancelled = true; }};

// A request for data and a cancellation are handled as in the data-control sources. The null
// entries belong to version 3 drag and drop and are not sent at the bound version 1.
const wl_data_source_listener CoreSourceListener{
    [](void*, wl_data_source*, const char*) {},
    [](void* data, wl_data_source*, const char* type, int32_t fd) { Of(data)->Send(type, fd); },
    [](void* data, wl_data_source*) { Of(data)->cancelled = true; },
    nullptr,
    nullptr,
    nullptr};

// The keymap's descriptor has to be closed although the map is not used, or it would leak.
// Entering the tool's surface gives both the focus and the serial that Offer and Clear need; the
// keys themselves are ignored.
const wl_keyboard_listener KeyboardListener{
    [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { ::close(fd); },
    [](void* data, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
        P* d = Of(data);
        if (surface != nullptr && surface == d->surface) {
            d->focused = true;
            d->haveSerial = true;
            d->enterSerial = serial;
        }
    },
    [](void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
        P* d = Of(data);
        if (surface == d->surface) {
            d->focused = false;
        }
    },
    [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, wl_keyboard*, int32_t, int32_t) {}};

const wl_seat_listener SeatListener{
    [](void* data, wl_seat*, uint32_t capabilities) { Of(data)->capabilities = capabilities; },
    [](void*, wl_seat*, const char*) {}};

// A compositor may take a client that leaves pings unanswered for hung.
const xdg_wm_base_listener WmListener{[](void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }};

// xdg-shell wants a configure event acknowledged before a buffer is committed. This is therefore
// the place where the pixel is attached, and not TakeFocus, which commits the bare surface to
// bring this event about.
const xdg_surface_listener ShellSurfaceListener{[](void* data, xdg_surface* shellSurface, uint32_t serial) {
    P* d = Of(data);
    xdg_surface_ack_configure(shellSurface, serial);
    // A surface is mapped, and can take focus, once it has a buffer.
    if (d->buffer != nullptr && d->surface != nullptr) {
        wl_surface_attach(d->surface, d->buffer, 0, 0);
        wl_surface_damage(d->surface, 0, 0, 1, 1);
    }
    wl_surface_commit(d->surface);
}};

// The null entries came with later versions of xdg-shell than the bound version 1.
const xdg_toplevel_listener ToplevelListener{[](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
                                             [](void*, xdg_toplevel*) {}, nullptr, nullptr};

// Binds at the lower of both versions, since asking for more than was advertised is a protocol
// error: 9 offered and 2 wanted gives 2, 1 offered gives 1.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

const wl_registry_listener RegistryListener{
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        P* d = Of(data);
        const std::string_view which(interface);
        // The null tests keep the first global of a kind, so a second seat is ignored.
        if (which == wl_seat_interface.name && d->seat == nullptr) {
            d->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 2);
            // The listener is added in the same callback as the bind, before the seat can report
            // its capabilities.
            wl_seat_add_listener(d->seat, &SeatListener, d);
        } else if (which == wl_compositor_interface.name && d->compositor == nullptr) {
            d->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 1);
        } else if (which == wl_shm_interface.name && d->shm == nullptr) {
            d->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
        } else if (which == xdg_wm_base_interface.name && d->wm == nullptr) {
            d->wm = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
            xdg_wm_base_add_listener(d->wm, &WmListener, d);
        } else if (which == wl_data_device_manager_interface.name && d->coreManager == nullptr) {
            d->coreManager =
                Bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version, 1);
        } else if (which == ext_data_control_manager_v1_interface.name && d->extManager == nullptr) {
            d->extManager =
                Bind<ext_data_control_manager_v1>(registry, name, &ext_data_control_manager_v1_interface, version, 1);
        } else if (which == zwlr_data_control_manager_v1_interface.name && d->wlrManager == nullptr) {
            d->wlrManager =
                Bind<zwlr_data_control_manager_v1>(registry, name, &zwlr_data_control_manager_v1_interface, version, 1);
        }
    },
    [](void*, wl_registry*, uint32_t) {}};

} // namespace

// --- setting up -------------------------------------------------------------------

QString Session::Private::Connect()
{
    // With a null name libwayland reads WAYLAND_DISPLAY itself. The globals are bound inside the
    // handlers of the first round trip, so the seat's capabilities, an answer to that bind, need
    // the second one.
    display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return QStringLiteral("cannot connect to the Wayland compositor '%1' (is a compositor running there?)")
            .arg(DisplayName());
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, this);
    // The globals, then what the seat can do.
    if (!Sync() || !Sync()) {
        return QStringLiteral("the Wayland compositor '%1' did not answer").arg(DisplayName());
    }
    if (seat == nullptr) {
        return QStringLiteral("the Wayland compositor has no seat, and without one it has no clipboard");
    }
    return {};
}

// Tries ext data control, then wlr, then the core device. The first two need neither window nor
// keyboard focus. The listener is added before anything is dispatched, so the device's first
// selection event is not missed. An empty string means success.
QString Session::Private::MakeDevice(bool dataControlAllowed)
{
    if (dataControlAllowed && extManager != nullptr) {
        kind = Kind::Ext;
        auto* made = ext_data_control_manager_v1_get_data_device(extManager, seat);
        ext_data_control_device_v1_add_listener(made, &ExtDeviceListener, this);
        device = made;
        return {};
    }
    if (dataControlAllowed && wlrManager != nullptr) {
        kind = Kind::Wlr;
        auto* made = zwlr_data_control_manager_v1_get_data_device(wlrManager, seat);
        zwlr_data_control_device_v1_add_listener(made, &WlrDeviceListener, this);
        device = made;
        return {};
    }
    if (coreManager == nullptr || compositor == nullptr || wm == nullptr || shm == nullptr) {
        return QStringLiteral("the Wayland compositor offers no clipboard: neither a data-control protocol nor a "
                              "data device with a window to focus");
    }
    // The core device tells a client about the clipboard only while it has keyboard focus, so
    // without a keyboard the wait in TakeFocus could not succeed.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0) {
        const bool offered = extManager != nullptr || wlrManager != nullptr;
        return QStringLiteral("the Wayland compositor's seat has no keyboard: without keyboard focus it neither "
                              "shows nor takes the clipboard (%1)")
            .arg(offered ? QStringLiteral("the data-control protocol is turned off")
                         : QStringLiteral("it offers no data-control protocol"));
    }
    kind = Kind::Core;
    keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard, &KeyboardListener, this);
    auto* made = wl_data_device_manager_get_data_device(coreManager, seat);
    wl_data_device_add_listener(made, &CoreDeviceListener, this);
    device = made;
    return TakeFocus();
}

QString Session::Private::TakeFocus()
{
    // One black pixel, in shared memory the compositor maps.
    const int fd = ::memfd_create("photoutil-surface", MFD_CLOEXEC);
    // A pixel of 1 x 1 at 4 bytes needs 4 bytes, and ftruncate fills them with zeros, which is
    // black in XRGB8888.
    if (fd < 0 || ::ftruncate(fd, 4) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return QStringLiteral("cannot make the tool's window: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, 4);
    // The buffer is made before the surface because the configure handler attaches whatever buffer
    // it finds. The pool and the descriptor can go right away: the buffer keeps the memory alive.
    buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);

    surface = wl_compositor_create_surface(compositor);
    shellSurface = xdg_wm_base_get_xdg_surface(wm, surface);
    xdg_surface_add_listener(shellSurface, &ShellSurfaceListener, this);
    toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, this);
    xdg_toplevel_set_title(toplevel, PHOTOUTIL_TOOL_NAME);
    xdg_toplevel_set_app_id(toplevel, PHOTOUTIL_TOOL_NAME);
    // This first commit carries no buffer, as xdg-shell demands; it asks the compositor for the
    // configure event that maps the window.
    wl_surface_commit(surface);
    if (!DispatchUntil([this] { return focused; }, FocusWaitMilliseconds)) {
        if (broken) {
            return QStringLiteral("the Wayland compositor closed the connection");
        }
        return QStringLiteral("the Wayland compositor gave the tool's window no keyboard focus within %1 seconds, "
                              "and without it tells nothing about the clipboard")
            .arg(FocusWaitMilliseconds / 1000);
    }
    return {};
}

// Destroys the window from the role inward, as xdg-shell requires: the toplevel, then its
// xdg_surface, then the wl_surface, and the buffer last. Pointers are reset, so a second call does
// nothing.
void Session::Private::DropSurface()
{
    if (toplevel != nullptr) {
        xdg_toplevel_destroy(toplevel);
        toplevel = nullptr;
    }
    if (shellSurface != nullptr) {
        xdg_surface_destroy(shellSurface);
        shellSurface = nullptr;
    }
    if (surface != nullptr) {
        wl_surface_destroy(surface);
        surface = nullptr;
    }
    if (buffer != nullptr) {
        wl_buffer_destroy(buffer);
        buffer = nullptr;
    }
    // Set by hand, since the keyboard's leave event can no longer be matched to a surface that is
    // gone.
    focused = false;
}

// Withdraws the copy. With content reset, a late request for data is refused in Send; transfers
// already running hold their own entry and are not touched.
void Session::Private::DestroySource()
{
    if (source == nullptr) {
        return;
    }
    switch (kind) {
    case Kind::Ext:
        ext_data_control_source_v1_destroy(static_cast<ext_data_control_source_v1*>(source));
        break;
    case Kind::Wlr:
        zwlr_data_control_source_v1_destroy(static_cast<zwlr_data_control_source_v1*>(source));
        break;
    case Kind::Core:
        wl_data_source_destroy(static_cast<wl_data_source*>(source));
        break;
    }
    source = nullptr;
    content = nullptr;
}

// While Qt's event loop runs (watch), the compositor's events are handled
// there: read when the socket has some, the queue emptied and the requests
// sent before the loop sleeps.
void Session::Private::ListenToQtLoop()
{
    notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
        // A timeout of 0 handles what is there without holding up Qt's loop.
        if (!Pump(0)) {
            // As when Qt's own connection breaks: nothing more can come, and
            // a watch would wait for nothing.
            WriteErrorLine((ToolName() + QStringLiteral(": the Wayland compositor closed the connection\n")).toUtf8());
            EndAtOnce(ExitFailure);
        }
    });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        // Another Pump may have read events into the queue already. The socket is quiet then and
        // the notifier does not fire, so they have to be handled before the loop sleeps.
        beforeSleep = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (!broken) {
                wl_display_dispatch_pending(display);
                wl_display_flush(display);
            }
        });
    }
}

// --- the session --------------------------------------------------------------

void Session::Use()
{
    g_inUse = true;
}

bool Session::InUse()
{
    return g_inUse;
}

Session& Session::Instance()
{
    static Session session;
    return session;
}

Session::Session() : d(std::make_unique<Private>()) {}

// The hooks in Qt's loop go first, since they use the display. The proxies follow while the
// connection still exists: left to the members' own destructors, the offers would be destroyed
// after the disconnect.
Session::~Session()
{
    QObject::disconnect(d->beforeSleep);
    d->notifier.reset();
    if (d->display != nullptr) {
        d->transfers.clear();
        d->DestroySource();
        d->announced.clear();
        d->current.reset();
        d->primary.reset();
        d->DropSurface();
        wl_display_flush(d->display);
        wl_display_disconnect(d->display);
    }
}

QString Session::Start()
{
    // The work is done once; a later call returns the first result, be it an error or the empty
    // string.
    if (d->started) {
        return d->problem;
    }
    d->started = true;
    // A reader that goes away mid-transfer must not end the tool.
    std::signal(SIGPIPE, SIG_IGN);
    d->problem = d->Connect();
    if (d->problem.isEmpty()) {
        // PHOTOUTIL_WAYLAND_DATA_CONTROL=0 takes the window's way even where
        // a data-control protocol is offered.
        const bool dataControl = qEnvironmentVariable("PHOTOUTIL_WAYLAND_DATA_CONTROL") != QLatin1String("0");
        d->problem = d->MakeDevice(dataControl);
    }
    if (d->problem.isEmpty()) {
        // Reached only with a device, so m_path names the protocol actually in use.
        m_path = d->kind == Kind::Ext   ? Path::ExtDataControl
                 : d->kind == Kind::Wlr ? Path::WlrDataControl
                                        : Path::Surface;
        // The device's first selection event is the clipboard's content now.
        if (!d->Sync()) {
            d->problem = QStringLiteral("the Wayland compositor '%1' did not answer").arg(DisplayName());
        }
    }
    if (!d->problem.isEmpty()) {
        return d->problem;
    }
    // Until here selection events were recorded but not published. Qt's clipboard thus gets the
    // settled state once, and later changes as they come.
    d->publish = true;
    d->Publish();
    d->ListenToQtLoop();
    return {};
}

// Announces the content's types and asks for the clipboard, without waiting for the answer, which
// OfferTaken collects. The bytes are not converted here but when a reader asks. False means that
// no request was made.
bool Session::Offer(const QMimeData* content)
{
    if (d->device == nullptr || content == nullptr || d->broken) {
        return false;
    }
    // The previous copy's source goes first: afterwards source and content are overwritten, and
    // its proxy could no longer be destroyed.
    d->DestroySource();
    // From now on Qt's clipboard holds this process's copy, not another's.
    d->publish = false;
    d->content = content;
    d->offered = content->formats();
    d->served.clear();
    d->cancelled = false;
    switch (d->kind) {
    case Kind::Ext: {
        auto* made = ext_data_control_manager_v1_create_data_source(d->extManager);
        ext_data_control_source_v1_add_listener(made, &ExtSourceListener, d.get());
        for (const QString& type : d->offered) {
            ext_data_control_source_v1_offer(made, type.toUtf8().constData());
        }
        d->source = made;
        // Noted before the request is sent, so the selection event that answers it counts as
        // newer.
        d->selectionAtOffer = d->selection;
        ext_data_control_device_v1_set_selection(static_cast<ext_data_control_device_v1*>(d->device), made);
        break;
    }
    case Kind::Wlr: {
        auto* made = zwlr_data_control_manager_v1_create_data_source(d->wlrManager);
        zwlr_data_control_source_v1_add_listener(made, &WlrSourceListener, d.get());
        for (const QString& type : d->offered) {
            zwlr_data_control_source_v1_offer(made, type.toUtf8().constData());
        }
        d->source = made;
        d->selectionAtOffer = d->selection;
        zwlr_data_control_device_v1_set_selection(static_cast<zwlr_data_control_device_v1*>(d->device), made);
        break;
    }
    case Kind::Core: {
        // The core request must name an input serial, and before the window has had focus there is
        // none.
        if (!d->haveSerial) {
            d->content = nullptr;
            return false;
        }
        auto* made = wl_data_device_manager_create_data_source(d->coreManager);
        wl_data_source_add_listener(made, &CoreSourceListener, d.get());
        for (const QString& type : d->offered) {
            wl_data_source_offer(made, type.toUtf8().constData());
        }
        d->source = made;
        d->selectionAtOffer = d->selection;
        // The keyboard-enter serial: the input event a compositor checks a
        // request for the clipboard against.
        wl_data_device_set_selection(static_cast<wl_data_device*>(d->device), made, d->enterSerial);
        break;
    }
    }
    // The requests are merely queued until now. The flush sends them even if the caller does not
    // wait for anything next.
    wl_display_flush(d->display);
    return true;
}

bool Session::OfferTaken()
{
    if (d->source == nullptr) {
        return false;
    }
    // A compositor that takes the copy tells this client of the new
    // selection (the device's, or the focused window's); one that refuses it
    // cancels the source or says nothing.
    d->DispatchUntil([this] { return d->cancelled || d->selection > d->selectionAtOffer; }, AnswerMilliseconds);
    // One more round trip, so that a cancellation sent right behind the announcement is seen
    // before judging.
    d->Sync();
    return !d->cancelled && !d->broken && d->selection > d->selectionAtOffer && d->current != nullptr;
}

// Gives the focus back once the window is no longer needed. Under data control there is no
// surface, so nothing happens. The round trip makes sure that the compositor has handled the
// removal before this returns.
void Session::ReleaseFocus()
{
    if (d->surface == nullptr || d->broken) {
        return;
    }
    d->DropSurface();
    d->Sync();
}

// Serves readers until the copy is replaced, the time is up or the connection breaks. The source
// is destroyed before returning, so a second call reports Stopped.
ServeEnd Session::Serve(std::optional<double> seconds)
{
    if (d->source == nullptr) {
        return ServeEnd::Stopped;
    }
    std::optional<int> limit;
    if (seconds) {
        limit = Milliseconds(*seconds);
    }
    // The test includes broken because the end of the device sets it while Pump still returns
    // true; without it the wait would go on for a clipboard that can no longer change.
    const bool ended = d->DispatchUntil([this] { return d->cancelled || d->broken; }, limit);
    ServeEnd end = ServeEnd::TimeUp;
    if (d->broken) {
        end = ServeEnd::Stopped;
    } else if (ended) {
        // The data-control device hears of the clipboard's new state: none
        // at all is a cleared clipboard.
        d->Sync();
        // A core client hears nothing of the clipboard without focus, so a missing offer proves
        // nothing there and the end is reported as Taken.
        end = d->kind != Kind::Core && d->current == nullptr ? ServeEnd::Cleared : ServeEnd::Taken;
    }
    // Readers that asked before the end get every byte still.
    d->DispatchUntil([this] { return d->transfers.empty(); }, AnswerMilliseconds);
    // Destroyed after the waiting transfers have had up to AnswerMilliseconds to finish.
    d->DestroySource();
    if (!d->broken) {
        wl_display_flush(d->display);
    }
    return end;
}

QString Session::Clear()
{
    if (d->device == nullptr || d->broken) {
        return QStringLiteral("the Wayland compositor closed the connection");
    }
    switch (d->kind) {
    case Kind::Ext:
        ext_data_control_device_v1_set_selection(static_cast<ext_data_control_device_v1*>(d->device), nullptr);
        break;
    case Kind::Wlr:
        zwlr_data_control_device_v1_set_selection(static_cast<zwlr_data_control_device_v1*>(d->device), nullptr);
        break;
    case Kind::Core:
        wl_data_device_set_selection(static_cast<wl_data_device*>(d->device), nullptr, d->enterSerial);
        break;
    }
    // Events are counted only while dispatching, so although the request is already queued, this
    // is still the count from before it.
    const quint64 before = d->selection;
    d->DispatchUntil([&] { return d->selection > before; }, AnswerMilliseconds);
    d->Sync();
    // Judged by what is on the clipboard after the round trip, not by the change in the count,
    // because content may have returned in the meantime.
    if (d->current != nullptr) {
        // weston's clipboard manager, for one, puts back what a program that
        // has gone had copied.
        return QStringLiteral("the clipboard is not empty: the compositor put content back on it");
    }
    return {};
}

// Fetches one type of the current selection through a pipe. Nothing is returned when the selection
// has changed since the caller learned of it, so an old OfferMimeData does not get bytes of newer
// content.
std::optional<QByteArray> Session::Read(quint64 selection, const QString& type)
{
    if (d->broken || selection != d->selection || !d->current || !d->current->types.contains(type)) {
        return std::nullopt;
    }
    int ends[2];
    // Close-on-exec keeps the ends from leaking into a child process, where an open write end
    // would hide the end of the data.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const QByteArray name = type.toUtf8();
    switch (d->current->kind) {
    case Kind::Ext:
        ext_data_control_offer_v1_receive(static_cast<ext_data_control_offer_v1*>(d->current->proxy), name.constData(),
                                          ends[1]);
        break;
    case Kind::Wlr:
        zwlr_data_control_offer_v1_receive(static_cast<zwlr_data_control_offer_v1*>(d->current->proxy),
                                           name.constData(), ends[1]);
        break;
    case Kind::Core:
        wl_data_offer_receive(static_cast<wl_data_offer*>(d->current->proxy), name.constData(), ends[1]);
        break;
    }
    // Sent with the request; this end stays only with the owner.
    wl_display_flush(d->display);
    ::close(ends[1]);
    ReadResult result = ReadAll(ends[0], ReadLimit(), ReadIdleMilliseconds, ReadTotalMilliseconds);
    // An incomplete read is thrown away as a whole, so a picture cut off by a limit does not reach
    // a decoder.
    if (result.end != ReadEnd::Complete) {
        return std::nullopt;
    }
    return std::move(result.bytes);
}

} // namespace PhotoUtilTool::Wayland

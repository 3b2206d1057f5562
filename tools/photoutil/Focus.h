#pragma once

#include <QMetaObject>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace PhotoUtilTool {

// On Wayland the compositor tells a client about the clipboard, and takes its
// copies, only while one of the client's surfaces has keyboard focus; a tool
// without a window never sees another program's copy. For the length of a
// clipboard command this gives the tool a tiny window of its own that takes
// focus, as wl-paste does where the compositor has no data-control protocol.
// Off the wayland platform it does nothing: X11 needs no focus.
//
// Where the tool speaks to the compositor's clipboard itself (Wayland::Session)
// this starts that session instead: a data-control protocol needs no window,
// and the session's own surface takes focus where there is none.
class ClipboardFocus
{
public:
    // On Wayland: shows the window, asks for focus, and waits (processing
    // events, at most FocusWaitMilliseconds) until the window is active and
    // the compositor has sent the clipboard's current content.
    ClipboardFocus();
    ~ClipboardFocus();
    ClipboardFocus(const ClipboardFocus&) = delete;
    ClipboardFocus& operator=(const ClipboardFocus&) = delete;

    // Whether the tool runs on Wayland at all, and whether focus came.
    bool OnWayland() const { return m_wayland; }
    bool Focused() const;
    // Why the tool cannot use the compositor's clipboard (no seat, a seat
    // without a keyboard, no focus ...), in one line; empty when it can, or
    // when Qt's own Wayland clipboard is in use.
    const QString& Problem() const { return m_problem; }

    // Call right after this process set the clipboard. A compositor that takes
    // the copy announces the new content to the focused client; one that
    // refuses it (Qt sent an input serial it finds stale) says nothing, while
    // Qt still believes it owns the clipboard. Waits for that announcement,
    // while the window keeps focus; true off Wayland.
    bool CompositorTookCopy();

    // Gives focus back before serving: the window is only needed to take
    // the clipboard.
    void Close();

    static constexpr int FocusWaitMilliseconds = 5000;

private:
    class Window;
    bool m_wayland = false;
    bool m_own = false; // the tool's own Wayland session
    QString m_problem;
    std::unique_ptr<Window> m_window;
    QMetaObject::Connection m_connection;
    int m_changes = 0; // clipboard changes Qt reported since the window was shown
    bool m_focusCame = false;
};

// clear on the tool's own Wayland session: nothing where that is not in use,
// else an empty text once the clipboard is empty, or why it is not.
std::optional<QString> ClearOwnWaylandClipboard();

} // namespace PhotoUtilTool

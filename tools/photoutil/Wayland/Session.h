#pragma once

#include "Serving.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace PhotoUtilTool::Wayland {

// Which way the tool reaches the compositor's clipboard.
enum class Path
{
    ExtDataControl, // ext_data_control_manager_v1: no window, no focus
    WlrDataControl, // zwlr_data_control_manager_v1: the same, older name
    Surface,        // wl_data_device from a small surface of the tool's own, with its keyboard-enter serial
};

// The tool's own connection to the Wayland compositor's clipboard. Qt runs on
// a platform of its own in the process (its clipboard holds only what this
// process put there): what the library copies there is served from here, and
// what another program offers is put there for the library to paste, read
// from here only when asked for.
class Session
{
public:
    // Chosen once, before Qt starts: whether the clipboard commands go
    // through this session.
    static void Use();
    static bool InUse();
    // The process's session, made on first use.
    static Session& Instance();

    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects, finds the seat and its clipboard, and on the surface path
    // takes keyboard focus; puts the clipboard's current content on Qt's.
    // Empty when ready, else one line that says why not. Runs once.
    QString Start();
    Path ChosenPath() const { return m_path; }

    // Serving the content Qt's clipboard holds (the library's copy): offers
    // each of its types, and reports whether the compositor made it the
    // clipboard's.
    bool Offer(const QMimeData* content);
    bool OfferTaken();
    // The surface is needed only to take the clipboard.
    void ReleaseFocus();
    ServeEnd Serve(std::optional<double> seconds);

    // Sets an empty clipboard. Empty when done, else why not.
    QString Clear();

    // The bytes of one type of the clipboard's content as it was when
    // selection was current; nothing once the clipboard changed or when the
    // owner did not answer in time.
    std::optional<QByteArray> Read(quint64 selection, const QString& type);

    // How long a read waits for the first (and each next) byte, and at most.
    static constexpr int ReadIdleMilliseconds = 5000;
    static constexpr int ReadTotalMilliseconds = 120000;
    static constexpr int FocusWaitMilliseconds = 5000;

    struct Private;

private:
    Session();
    std::unique_ptr<Private> d;
    Path m_path = Path::Surface;
};

} // namespace PhotoUtilTool::Wayland

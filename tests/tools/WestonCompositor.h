#pragma once

#include "support/ServerProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace PhotoUtilTest {

// A private weston on its x11 backend, as a window of the given X server:
// that backend gives the seat a keyboard, which clipboard focus needs. On its
// headless backend (no X server) it has no seat at all. It has a runtime
// folder and socket of its own, and stops when this object goes.
class WestonCompositor
{
public:
    enum class Backend
    {
        X11,
        Headless,
    };
    explicit WestonCompositor(const QString& xDisplay, Backend backend = Backend::X11);

    bool Running() const { return m_problem.isEmpty(); }
    // Why weston is not running, with the end of its log.
    const QString& Problem() const { return m_problem; }

    // A client's environment: WAYLAND_DISPLAY and XDG_RUNTIME_DIR for this
    // compositor, and no DISPLAY, so that only Wayland is there.
    QProcessEnvironment ClientEnvironment() const;

private:
    // The folder outlives the server, which has its socket there.
    QTemporaryDir m_runtime;
    ServerProcess m_server;
    QString m_socket;
    QString m_problem;
};

} // namespace PhotoUtilTest

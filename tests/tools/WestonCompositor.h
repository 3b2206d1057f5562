#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace PhotoUtilToolTest {

// A private weston on its x11 backend, as a window of the given X server:
// that backend gives the seat a keyboard, which clipboard focus needs (the
// headless backend has no seat). It has a runtime folder and socket of its
// own, and stops when this object goes.
class WestonCompositor
{
public:
    explicit WestonCompositor(const QString& xDisplay);
    ~WestonCompositor();
    WestonCompositor(const WestonCompositor&) = delete;
    WestonCompositor& operator=(const WestonCompositor&) = delete;

    bool Running() const { return m_problem.isEmpty(); }
    // Why weston is not running, with the end of its log.
    const QString& Problem() const { return m_problem; }

    // A client's environment: WAYLAND_DISPLAY and XDG_RUNTIME_DIR for this
    // compositor, and no DISPLAY, so that only Wayland is there.
    QProcessEnvironment ClientEnvironment() const;

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<QProcess> m_process;
    QString m_socket;
    QString m_problem;
};

} // namespace PhotoUtilToolTest

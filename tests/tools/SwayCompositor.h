#pragma once

#include "ChildProcess.h"
#include "support/ServerProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <memory>

namespace PhotoUtilTest {

// A private sway (wlroots: it offers the data-control protocol) on its
// headless backend. sway refuses to run as root, so under root it runs as
// nobody, in a runtime folder of nobody's own (mode 700) that the tests, as
// root, still reach. Its headless seat has no keyboard until a virtual one
// joins: withKeyboard starts wtype holding a key-less pause for that.
class SwayCompositor
{
public:
    explicit SwayCompositor(bool withKeyboard);
    ~SwayCompositor();
    SwayCompositor(const SwayCompositor&) = delete;
    SwayCompositor& operator=(const SwayCompositor&) = delete;

    bool Running() const { return m_problem.isEmpty(); }
    // Why sway is not running, with the end of what it wrote.
    const QString& Problem() const { return m_problem; }

    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for this compositor, and no DISPLAY.
    QProcessEnvironment ClientEnvironment() const;

private:
    QString m_runtime; // removed with this object, after the server
    ServerProcess m_server;
    std::unique_ptr<Child> m_keyboard;
    QString m_problem;
};

} // namespace PhotoUtilTest

#pragma once

// A private X server for the cross-process clipboard tests: Xvfb on a display
// number it picks itself, stopped when this object goes.

#include <string>
#include <sys/types.h>

namespace X11Test {

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it accepts clients; false (with the
    // reason in Error()) when it does not come up within the timeout.
    bool Start(int timeoutMs);
    void Stop();

    // ":N" once started.
    const std::string& Display() const { return m_display; }
    const std::string& Error() const { return m_error; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};

} // namespace X11Test

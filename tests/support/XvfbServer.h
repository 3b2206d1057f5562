#pragma once

// A private X server for the suites and the benchmarks that need one: Xvfb on
// a display number it picks itself, so that suites running side by side never
// meet, stopped when this object goes.

#include "ServerProcess.h"

#include <QString>

namespace PhotoUtilTest {

class XvfbServer
{
public:
    // Generous: a busy machine may take long to bring a server up.
    static constexpr int StartWaitMs = 60000;

    // Starts the server and waits until it accepts clients; false, with the
    // reason in Problem(), when it does not come up in time.
    bool Start(int timeoutMs = StartWaitMs);
    void Stop();

    // ":N" while the server runs, else empty.
    const QString& Display() const { return m_display; }
    const QString& Problem() const { return m_problem; }

private:
    ServerProcess m_server;
    QString m_display;
    QString m_problem;
};

} // namespace PhotoUtilTest

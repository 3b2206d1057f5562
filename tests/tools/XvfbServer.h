#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace PhotoUtilToolTest {

// A private X server on a display number it picks itself (so parallel suites
// never collide), stopped when this object goes.
class XvfbServer
{
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start; Problem() then says why.
    const QString& Display() const { return m_display; }
    const QString& Problem() const { return m_problem; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_display;
    QString m_problem;
};

} // namespace PhotoUtilToolTest

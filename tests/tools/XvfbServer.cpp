/*
 * Starts a private X server for the lifetime of the object and works out its display name. The
 * constructor blocks until the server reports a number or fails; failure throws nothing but leaves
 * a message in m_problem and m_display unassigned.
 */
#include "XvfbServer.h"

#include <QDeadlineTimer>

namespace PhotoUtilToolTest {

XvfbServer::XvfbServer() : m_process(std::make_unique<QProcess>())
{
    // -displayfd: the server takes the first free display and writes its
    // number to the descriptor once it accepts clients.
    m_process->start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-noreset")});
    if (!m_process->waitForStarted(10000)) {
        m_problem = QStringLiteral("Xvfb did not start: ") + m_process->errorString();
        return;
    }
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    // Output may arrive in pieces, so it is gathered until a newline ends the number; 100 ms waits
    // let an early server exit or the 20 s limit end the loop.
    while (!output.contains('\n') && !deadline.hasExpired() && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(100);
        output += m_process->readAllStandardOutput();
    }
    bool ok = false;
    // "99\n" gives 99 and display ":99"; empty output fails the conversion.
    const int number = output.trimmed().toInt(&ok);
    if (!ok) {
        m_problem =
            QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(m_process->readAllStandardError());
        return;
    }
    m_display = QStringLiteral(":%1").arg(number);
}

XvfbServer::~XvfbServer()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // SIGTERM lets the server clean up; kill follows after 5 seconds.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}

} // namespace PhotoUtilToolTest

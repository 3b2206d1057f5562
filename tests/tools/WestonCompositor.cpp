/*
 * The constructor makes a private folder, starts weston with its socket and log inside, and blocks
 * until the socket file appears. A step that fails leaves its reason in m_problem, which Running()
 * reads as not running. ClientEnvironment() points clients at the same folder and socket name, so
 * check Running() first.
 */
#include "WestonCompositor.h"

#include "ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <unistd.h>

namespace PhotoUtilTest {

WestonCompositor::WestonCompositor(const QString& xDisplay, Backend backend)
{
    // Shared by all instances, so two compositors in one process get different names: for pid
    // 4321, photoutil-test-4321-0, then photoutil-test-4321-1.
    static std::atomic<int> counter{0};
    // XDG_RUNTIME_DIR must be accessible to its owner alone, mode 0700.
    if (!m_runtime.isValid() ||
        !QFile::setPermissions(m_runtime.path(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        m_problem = QStringLiteral("no runtime folder for weston");
        return;
    }
    m_socket = QStringLiteral("photoutil-test-%1-%2").arg(::getpid()).arg(counter++);
    const QString log = m_runtime.filePath(QStringLiteral("weston.log"));

    QProcessEnvironment environment = ChildEnvironment(xDisplay);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    const QString backendName =
        backend == Backend::X11 ? QStringLiteral("x11-backend.so") : QStringLiteral("headless-backend.so");
    // An idle time of 0 turns off idling, and --no-config keeps the user's weston.ini out of the
    // test.
    if (!m_server.Start(QStringLiteral("weston"),
                        {QStringLiteral("--backend=") + backendName, QStringLiteral("--socket=") + m_socket,
                         QStringLiteral("--idle-time=0"), QStringLiteral("--no-config"), QStringLiteral("--width=320"),
                         QStringLiteral("--height=240"), QStringLiteral("--log=") + log},
                        environment)) {
        m_problem = QStringLiteral("weston did not start: ") + m_server.Problem();
        return;
    }
    // The socket appears once weston accepts clients; its shell, which maps
    // and focuses windows, is loaded before that.
    const QString socket = m_runtime.filePath(m_socket);
    if (!m_server.WaitUntil([&] { return QFileInfo::exists(socket); }, 20000)) {
        QFile file(log);
        // An unreadable log counts as empty; otherwise only its last 800 bytes are quoted.
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        m_problem = QStringLiteral("weston made no socket: ") + m_server.Problem() + QStringLiteral("; its log: ") +
                    QString::fromLocal8Bit(text.right(800));
    }
}

QProcessEnvironment WestonCompositor::ClientEnvironment() const
{
    QProcessEnvironment environment = ChildEnvironment({});
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // A bare name, which clients resolve against XDG_RUNTIME_DIR, so both variables must be set
    // together.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    return environment;
}

} // namespace PhotoUtilTest

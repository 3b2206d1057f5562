#include "WestonCompositor.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <unistd.h>

namespace PhotoUtilToolTest {

WestonCompositor::WestonCompositor(const QString& xDisplay) : m_process(std::make_unique<QProcess>())
{
    static std::atomic<int> counter{0};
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
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral("weston"),
                     {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--socket=") + m_socket,
                      QStringLiteral("--idle-time=0"), QStringLiteral("--no-config"), QStringLiteral("--width=320"),
                      QStringLiteral("--height=240"), QStringLiteral("--log=") + log});
    if (!m_process->waitForStarted(10000)) {
        m_problem = QStringLiteral("weston did not start: ") + m_process->errorString();
        return;
    }
    // The socket appears once weston accepts clients; its shell, which maps
    // and focuses windows, is loaded before that.
    const QString socket = m_runtime.filePath(m_socket);
    const QDeadlineTimer deadline(20000);
    while (!QFileInfo(socket).exists() && !deadline.hasExpired() && m_process->state() == QProcess::Running) {
        QThread::msleep(20);
    }
    if (!QFileInfo(socket).exists()) {
        QFile file(log);
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        m_problem = QStringLiteral("weston made no socket: ") + QString::fromLocal8Bit(text.right(800)) +
                    QString::fromLocal8Bit(m_process->readAll().right(400));
    }
}

WestonCompositor::~WestonCompositor()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}

QProcessEnvironment WestonCompositor::ClientEnvironment() const
{
    QProcessEnvironment environment = ChildEnvironment({});
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    return environment;
}

} // namespace PhotoUtilToolTest

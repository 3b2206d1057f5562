/*
 * Starts a private sway in a fresh runtime folder, waits for its Wayland socket, and can add a
 * virtual keyboard to its seat. The constructor runs these steps in order and leaves at the first
 * failure with a message in m_problem, which is what Running() tests, so a caller checks that
 * before using the environment. The folder path links the steps: sway puts its sockets there and
 * clients find them through it.
 */
#include "SwayCompositor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace PhotoUtilTest {
namespace {

// sway names its socket itself: the first free wayland-N of its runtime folder.
const QString SocketName = QStringLiteral("wayland-1");

} // namespace

SwayCompositor::SwayCompositor(bool withKeyboard)
{
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
    if (root && nobody == nullptr) {
        m_problem = QStringLiteral("sway refuses root, and there is no user nobody to run it as");
        return;
    }
    // Under /tmp itself: nobody cannot pass through a folder of root's.
    char pattern[] = "/tmp/photoutil-sway-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        m_problem = QStringLiteral("no runtime folder for sway");
        return;
    }
    m_runtime = QString::fromLocal8Bit(pattern);
    const QString config = QDir(m_runtime).filePath(QStringLiteral("config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write("output HEADLESS-1 resolution 640x480\n") < 0) {
        m_problem = QStringLiteral("cannot write sway's configuration");
        return;
    }
    // QFile buffers what it writes, so the close puts the line on disk before sway reads it.
    file.close();
    // mkdtemp made the folder with mode 700 for root, so without the new owner sway, as nobody,
    // could not create its sockets in it.
    if (root && (::chown(pattern, nobody->pw_uid, nobody->pw_gid) != 0 ||
                 ::chown(config.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) != 0)) {
        m_problem = QStringLiteral("cannot give sway's runtime folder to nobody");
        return;
    }

    // Built up from nothing, so the caller's own DISPLAY or WAYLAND_DISPLAY is not passed on to
    // sway.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    QString program = QStringLiteral("sway");
    QStringList arguments{QStringLiteral("-c"), config};
    // The command becomes "setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c
    // <config>". The list takes program while it still says sway, so it must be built before
    // program changes.
    if (root) {
        arguments = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
        program = QStringLiteral("setpriv");
    }
    if (!m_server.Start(program, arguments, environment)) {
        m_problem = QStringLiteral("sway did not start: ") + m_server.Problem();
        return;
    }
    const QString socket = QDir(m_runtime).filePath(SocketName);
    // A started process is not yet a usable compositor; clients can connect only once the socket
    // exists.
    if (!m_server.WaitUntil([&] { return QFileInfo::exists(socket); }, 20000)) {
        m_problem = QStringLiteral("sway made no socket %1: %2; it wrote: %3")
                        .arg(socket, m_server.Problem(), QString::fromLocal8Bit(m_server.Output().right(800)));
        return;
    }
    if (withKeyboard) {
        // wtype's virtual keyboard stays while it sleeps (an hour).
        m_keyboard =
            std::make_unique<Child>(QStringLiteral("wtype"), QStringList{"-s", "3600000"}, ClientEnvironment());
        if (!m_keyboard->Started()) {
            m_problem = QStringLiteral("wtype did not start");
            return;
        }
        // It has joined once sway lists it among its inputs.
        const QStringList sockets =
            QDir(m_runtime).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System | QDir::Files);
        // Qt lists sockets only with QDir::System. The name has a varying part, hence the pattern.
        const QString ipc = sockets.isEmpty() ? QString() : QDir(m_runtime).filePath(sockets.first());
        const QDeadlineTimer deadline(10000);
        bool joined = false;
        // Ends early if wtype exits, since its keyboard can then no longer join.
        while (!joined && !deadline.hasExpired() && m_keyboard->Running()) {
            const Finished inputs = RunChild(QStringLiteral("swaymsg"), {"-s", ipc, "-t", "get_inputs", "-r"},
                                             ClientEnvironment(), {}, 5000);
            joined = inputs.out.contains("\"keyboard\"");
            if (!joined) {
                QThread::msleep(50);
            }
        }
        if (!joined) {
            // This marks the whole compositor as not running, though sway itself is up.
            m_problem = QStringLiteral("wtype's keyboard did not join sway's seat: ") +
                        QString::fromLocal8Bit(m_keyboard->Err());
        }
    }
}

SwayCompositor::~SwayCompositor()
{
    // The keyboard is sway's client, so it goes before the server, and the folder with their
    // sockets last.
    m_keyboard.reset();
    m_server.Stop();
    // Empty when mkdtemp was not reached or failed; an empty QDir means the current directory,
    // which must not be removed.
    if (!m_runtime.isEmpty()) {
        QDir(m_runtime).removeRecursively();
    }
}

QProcessEnvironment SwayCompositor::ClientEnvironment() const
{
    QProcessEnvironment environment = ChildEnvironment({});
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), SocketName);
    return environment;
}

} // namespace PhotoUtilTest

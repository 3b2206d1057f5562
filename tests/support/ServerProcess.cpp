/*
 * Runs a server as a child process on Linux, with its output going to an unnamed temporary file.
 * Start forks and learns through a pipe whether exec worked; WaitUntil then polls the caller's
 * condition while checking that the child still lives, and Stop ends it. A positive m_pid means a
 * child not yet reaped, and whoever reaps it sets the field to -1. Failures leave their text in
 * m_problem, and WaitUntil adds the tail of the server's output to it.
 */
#include "ServerProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace PhotoUtilTest {
namespace {

// Time for a server to close its clients and sockets on SIGTERM.
constexpr int StopWaitMs = 10000;
// What a problem quotes of the server's output, and what Output() reads.
constexpr int QuotedBytes = 800;
constexpr off_t KeptBytes = 64 * 1024;

// The strings exec takes, made before the fork: the child of a process with
// threads must not allocate.
class ExecStrings
{
public:
    // Pointers are taken only after every string is stored, and by reference, so that they point
    // into m_bytes and not into temporaries. The null pointer at the end is how exec finds the end
    // of the list.
    explicit ExecStrings(const QStringList& strings)
    {
        for (const QString& string : strings) {
            m_bytes.push_back(string.toLocal8Bit());
        }
        for (QByteArray& bytes : m_bytes) {
            m_pointers.push_back(bytes.data());
        }
        m_pointers.push_back(nullptr);
    }

    // The pointers are valid only while this object lives, so it must still exist when exec is
    // called.
    char* const* Get() const { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char*> m_pointers;
};

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString HowItEnded(int status)
{
    if (WIFEXITED(status)) {
        return QStringLiteral("exited with code %1").arg(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return QStringLiteral("was ended by signal %1").arg(WTERMSIG(status));
    }
    return QStringLiteral("ended");
}

} // namespace

ServerProcess::~ServerProcess()
{
    Stop();
    if (m_output >= 0) {
        close(m_output);
    }
}

// True means that exec succeeded, not that the server is ready; WaitUntil is for that. A server
// still running from an earlier call is stopped first.
bool ServerProcess::Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                          int inheritedFd)
{
    Stop();
    m_program = program;
    m_problem.clear();
    m_exitStatus = -1;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        m_problem = program + QStringLiteral(" is not installed (not found on PATH)");
        return false;
    }

    if (m_output >= 0) {
        close(m_output);
    }
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/photoutil-server-XXXXXX"));
    // mkostemp writes the chosen name over the X characters in place, so the array must be
    // writable and unlink below sees the real name.
    m_output = mkostemp(name.data(), O_CLOEXEC);
    if (m_output < 0) {
        m_problem = QStringLiteral("no file for the output of %1: %2").arg(program, Reason(errno));
        return false;
    }
    // Without a name the file lasts just as long as a descriptor to it is open, so nothing is left
    // in the temporary directory.
    unlink(name.constData());

    // The child writes exec's errno here when exec fails; the descriptor
    // closes unwritten when exec succeeds.
    int execError[2];
    if (pipe2(execError, O_CLOEXEC) != 0) {
        m_problem = QStringLiteral("no pipe to start %1: %2").arg(program, Reason(errno));
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    const ExecStrings argv(QStringList{program} + arguments);
    const ExecStrings envp(environment.toStringList());
    const int output = m_output;
    // Taken before the fork, so that the child can tell whether its parent died before the death
    // signal was requested; that signal would then never come.
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        m_problem = QStringLiteral("cannot fork to start %1: %2").arg(program, Reason(errno));
        close(execError[0]);
        close(execError[1]);
        return false;
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec from here on.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        // A blocked signal stays blocked across exec, so a mask inherited from the test could keep
        // SIGTERM from the server.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
        }
        // Both streams share one open file and its offset, so neither overwrites the other. The
        // copies made by dup2 do not close on exec, unlike the original descriptor.
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        if (inheritedFd >= 0) {
            // Clears close-on-exec in the child only; the parent's descriptor keeps its flag.
            fcntl(inheritedFd, F_SETFD, 0);
        }
        execve(file.constData(), argv.Get(), envp.Get());
        const int error = errno;
        // Nothing is left to do if even this fails.
        [[maybe_unused]] const ssize_t written = write(execError[1], &error, sizeof error);
        _exit(127);
    }

    // The parent's write end must be closed first, or the read below would never see the end of
    // the pipe and would hang after a successful exec.
    close(execError[1]);
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(execError[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(execError[0]);
    // A whole int means that exec failed; a successful exec gives a read of 0 bytes. The failed
    // child is reaped here so that it does not stay a zombie.
    if (got == static_cast<ssize_t>(sizeof error)) {
        waitpid(pid, nullptr, 0);
        m_problem = QStringLiteral("cannot run %1: %2").arg(path, Reason(error));
        return false;
    }
    m_pid = pid;
    return true;
}

// The condition is tried before the process and the clock, so it runs at least once even with a
// timeout of 0. Both failure paths set m_problem.
bool ServerProcess::WaitUntil(const std::function<bool()>& ready, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (ready()) {
            return true;
        }
        if (!Running()) {
            Fail(m_exitStatus >= 0 ? HowItEnded(m_exitStatus) + QStringLiteral(" before it was ready")
                                   : QStringLiteral("is not running"));
            return false;
        }
        if (timer.elapsed() > timeoutMs) {
            Fail(QStringLiteral("was not ready within %1 ms").arg(timeoutMs));
            return false;
        }
        QThread::msleep(20);
    }
}

// Asking also reaps: once the child has ended, its raw wait status is kept for WaitUntil and m_pid
// is cleared, so a reused process id is never signalled. The status stays -1 if waitpid fails.
bool ServerProcess::Running()
{
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    const pid_t ended = waitpid(m_pid, &status, WNOHANG);
    if (ended == 0) {
        return true;
    }
    m_exitStatus = ended == m_pid ? status : -1;
    m_pid = -1;
    return false;
}

// Polls every 10 ms after SIGTERM, and past StopWaitMs sends SIGKILL and blocks until the child is
// reaped. Calling it with nothing running does nothing.
void ServerProcess::Stop()
{
    if (!Running()) {
        return;
    }
    kill(m_pid, SIGTERM);
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (timer.elapsed() > StopWaitMs) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        QThread::msleep(10);
    }
    m_pid = -1;
}

QByteArray ServerProcess::Output() const
{
    struct stat info = {};
    if (m_output < 0 || fstat(m_output, &info) != 0) {
        return {};
    }
    // Keeps the tail only: of 100000 bytes, reading starts at 100000 - 65536 = 34464. pread leaves
    // the offset alone, which the server shares for its writes.
    const off_t from = std::max<off_t>(0, info.st_size - KeptBytes);
    QByteArray bytes(static_cast<int>(info.st_size - from), '\0');
    const ssize_t got = pread(m_output, bytes.data(), static_cast<size_t>(bytes.size()), from);
    bytes.resize(got > 0 ? static_cast<int>(got) : 0);
    return bytes;
}

// Expects what to continue a sentence that starts with the program's name. The output is trimmed
// before the cut, so trailing blank lines do not use up the quoted bytes.
void ServerProcess::Fail(const QString& what)
{
    m_problem = m_program + QLatin1Char(' ') + what;
    const QByteArray said = Output().trimmed().right(QuotedBytes);
    if (!said.isEmpty()) {
        m_problem += QStringLiteral(": ") + QString::fromLocal8Bit(said);
    }
}

} // namespace PhotoUtilTest

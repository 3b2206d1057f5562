#pragma once

// A server the tests need beside them (an X server, a compositor). It is
// started with fork and exec rather than QProcess, so that it also runs before
// any Qt application object exists, and ends with SIGTERM (SIGKILL when that
// is ignored) when this object goes, or when the thread that started it ends:
// a suite that crashes leaves no server behind. What the server writes to
// standard output and standard error is kept, so that a failure can tell what
// it said.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

namespace PhotoUtilTest {

class ServerProcess
{
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Runs the program, found on PATH, with the environment given. A
    // descriptor other than -1 stays open in the server under its number.
    // False, with the reason in Problem(), when the program cannot be run.
    bool Start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int inheritedFd = -1);

    // Asks ready() every 20 ms until it holds. False when the server ends
    // first or the time runs out; Problem() then says which, and what the
    // server wrote.
    bool WaitUntil(const std::function<bool()>& ready, int timeoutMs);

    bool Running();
    void Stop();

    // What the server has written so far, its last 64 KiB.
    QByteArray Output() const;
    const QString& Problem() const { return m_problem; }

private:
    void Fail(const QString& what);

    QString m_program;
    pid_t m_pid = -1;
    int m_exitStatus = -1; // from waitpid, once it has ended by itself
    int m_output = -1;     // an unlinked file that holds the server's output
    QString m_problem;
};

} // namespace PhotoUtilTest

/*
 * Start() forks a child that becomes Xvfb and reads the chosen display number from a pipe shared
 * with it; Stop() ends the child and reaps it. A positive m_pid means there is a child to stop,
 * and a start that fails after the fork goes through Stop() too, so no process is left behind.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace X11Test {

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Start(int timeoutMs)
{
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        m_error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The child: Xvfb writes the display it chose to the pipe once it is
        // ready for clients (-displayfd), so no number is guessed and no wait is timed.
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
               static_cast<char*>(nullptr));
        // Reached when exec fails; _exit skips the exit handlers and buffers copied from the
        // parent.
        _exit(127);
    }
    // With the parent's write end closed, the child's death shows as end of file on the read.
    close(fds[1]);
    m_pid = pid;

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool done = false;
    while (!done) {
        // Recomputed each round, so interruptions and partial numbers do not extend the timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            m_error = "Xvfb did not report a display in time";
            break;
        }
        pollfd entry{fds[0], POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        char c = 0;
        const ssize_t got = read(fds[0], &c, 1);
        if (got <= 0) {
            m_error = "Xvfb exited before reporting a display";
            break;
        }
        // The bytes 1, 2 and a newline give the display :12; an empty line does not count.
        if (c == '\n') {
            done = !number.empty();
        } else if (c >= '0' && c <= '9') {
            number += c;
        }
    }
    close(fds[0]);
    if (!done) {
        Stop();
        return false;
    }
    m_display = ":" + number;
    return true;
}

void XvfbServer::Stop()
{
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    // A server that ignores the request for ten seconds is ended for good.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Zero means still running; once the child has ended, this same call reaps it.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            // SIGKILL cannot be ignored, so this wait may block; it also reaps the process.
            waitpid(m_pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    m_pid = -1;
}

} // namespace X11Test

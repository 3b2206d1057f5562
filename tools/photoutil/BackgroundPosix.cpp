#include "Background.h"

#include "Console.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PhotoUtilTool {
namespace {

int g_readyPipe = -1;

} // namespace

std::optional<int> SplitForBackground()
{
    int ends[2];
    if (::pipe(ends) != 0) {
        // Serving in the foreground still serves.
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(ends[0]);
        ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
        g_readyPipe = ends[1];
        return std::nullopt;
    }
    ::close(ends[1]);
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(ends[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    ::close(ends[0]);
    if (got == 1) {
        return ExitSuccess;
    }
    // The child ended before it was ready: its code is the command's.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : ExitFailure;
}

void ServingInBackground()
{
    if (g_readyPipe < 0) {
        return;
    }
    // The caller's pipes and terminal are let go before the parent returns,
    // so that "$(photoutil copy ...)" ends and a closed terminal does not end
    // the serving.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        if (nothing > STDERR_FILENO) {
            ::close(nothing);
        }
    }
    ::setsid();
    const char ready = 'R';
    while (::write(g_readyPipe, &ready, 1) < 0 && errno == EINTR) {
    }
    ::close(g_readyPipe);
    g_readyPipe = -1;
}

} // namespace PhotoUtilTool

#include "XvfbServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace PhotoUtilTest {
namespace {

// Takes what the descriptor holds, without waiting; true once a line is whole.
bool ReadLine(int fd, QByteArray& line)
{
    char buffer[32];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        line.append(buffer, static_cast<int>(got));
    }
    return line.contains('\n');
}

} // namespace

bool XvfbServer::Start(int timeoutMs)
{
    Stop();
    int displayFd[2];
    if (pipe2(displayFd, O_CLOEXEC) != 0 || fcntl(displayFd[0], F_SETFL, O_NONBLOCK) != 0) {
        m_problem = QStringLiteral("no pipe for Xvfb's display: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // -displayfd: the server takes the first free display and writes its
    // number to the descriptor once it accepts clients, so that no number is
    // guessed and no wait is timed. -noreset: it stays as it is when its last
    // client goes, as between two tests.
    const QStringList arguments{QStringLiteral("-displayfd"), QString::number(displayFd[1]),
                                QStringLiteral("-screen"),    QStringLiteral("0"),
                                QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"),        QStringLiteral("-noreset")};
    const bool started =
        m_server.Start(QStringLiteral("Xvfb"), arguments, QProcessEnvironment::systemEnvironment(), displayFd[1]);
    close(displayFd[1]);
    QByteArray line;
    const bool ready = started && m_server.WaitUntil([&] { return ReadLine(displayFd[0], line); }, timeoutMs);
    close(displayFd[0]);
    if (!ready) {
        m_problem = m_server.Problem();
        m_server.Stop();
        return false;
    }
    bool isNumber = false;
    line.trimmed().toInt(&isNumber);
    if (!isNumber) {
        m_problem = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(line);
        m_server.Stop();
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(line.trimmed());
    m_problem.clear();
    return true;
}

void XvfbServer::Stop()
{
    m_server.Stop();
    m_display.clear();
}

} // namespace PhotoUtilTest

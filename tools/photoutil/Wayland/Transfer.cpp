/*
 * Moves bytes through pipes in both directions without blocking on the other end. Outgoing data is
 * held by an object whose WriteSome is called again while it returns true, each call resuming at
 * the m_written offset. Incoming data is gathered by one call that loops over poll and read until
 * end of file, a timeout, the size limit or an error.
 */
#include "Wayland/Transfer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace PhotoUtilTool::Wayland {

OutgoingTransfer::OutgoingTransfer(int fd, QByteArray bytes) : m_fd(fd), m_bytes(std::move(bytes))
{
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        // A descriptor that can't be made non-blocking is given up, as a write on it could stall;
        // Finished() is then true at once.
        Close();
    }
}

OutgoingTransfer::~OutgoingTransfer()
{
    Close();
}

void OutgoingTransfer::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // The -1 keeps the destructor from closing a descriptor number that may since have been
        // reused.
        m_fd = -1;
    }
}

bool OutgoingTransfer::WriteSome()
{
    while (m_fd >= 0 && m_written < m_bytes.size()) {
        // A pipe takes at most its buffer at a time; one call per chunk keeps
        // a short write from being mistaken for the end.
        const qint64 left = m_bytes.size() - m_written;
        const ssize_t wrote = ::write(m_fd, m_bytes.constData() + m_written, static_cast<size_t>(left));
        if (wrote > 0) {
            m_written += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        // EPIPE and the like: the reader has gone.
        Close();
        return false;
    }
    Close();
    return false;
}

ReadResult ReadAll(int fd, qint64 limit, int idleMs, int totalMs)
{
    ReadResult result;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    QElapsedTimer total;
    total.start();
    QElapsedTimer idle;
    idle.start();
    QByteArray bytes;
    char block[65536];
    for (;;) {
        // The nearer deadline wins: with idleMs 1000, totalMs 5000, 300 ms idle and 4800 ms in
        // all, the wait is min(700, 200) = 200.
        const qint64 waitMs = std::min<qint64>(idleMs - idle.elapsed(), totalMs - total.elapsed());
        if (waitMs <= 0) {
            result.end = ReadEnd::Silent;
            break;
        }
        pollfd item{fd, POLLIN, 0};
        const int ready = ::poll(&item, 1, static_cast<int>(waitMs));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            result.end = ReadEnd::Failed;
            break;
        }
        // Back to the top, where the spent wait ends the loop as Silent.
        if (ready == 0) {
            continue;
        }
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (got < 0) {
            result.end = ReadEnd::Failed;
            break;
        }
        if (got == 0) {
            result.end = ReadEnd::Complete;
            result.bytes = std::move(bytes);
            break;
        }
        // Checked before appending: with limit 100 and 60 held, 40 more pass but 41 end the read.
        if (bytes.size() + got > limit) {
            result.end = ReadEnd::TooBig;
            break;
        }
        bytes.append(block, static_cast<int>(got));
        idle.restart();
    }
    ::close(fd);
    return result;
}

} // namespace PhotoUtilTool::Wayland

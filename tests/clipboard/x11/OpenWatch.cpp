/*
 * Turns inotify's open events back into the paths they were asked for. Add records each watch
 * descriptor beside its path, and TakeOpened drains the queue and looks descriptors up there. If
 * inotify could not be set up, Add returns false and TakeOpened an empty list.
 */
#include "OpenWatch.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace PhotoUtilTest {

OpenWatch::OpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

OpenWatch::~OpenWatch()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool OpenWatch::Add(const QString& path)
{
    if (m_fd < 0) {
        return false;
    }
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_DONT_FOLLOW);
    if (wd < 0) {
        return false;
    }
    // inotify returns the same descriptor for an inode already watched, so the later path replaces
    // the earlier one.
    m_paths[wd] = path;
    return true;
}

QStringList OpenWatch::TakeOpened()
{
    QStringList opened;
    if (m_fd < 0) {
        return opened;
    }
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            // EAGAIN: nothing more queued.
            break;
        }
        for (ssize_t offset = 0; offset < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            if ((event.mask & IN_OPEN) != 0) {
                const auto it = m_paths.find(event.wd);
                opened << (it != m_paths.end() ? it->second : QStringLiteral("(unknown watch)"));
            }
            // Records vary in length: the header, then len bytes of name.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    return opened;
}

} // namespace PhotoUtilTest

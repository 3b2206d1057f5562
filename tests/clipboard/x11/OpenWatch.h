#pragma once

// Tells whether this process, or any other, opened a path while watched:
// inotify's open events on the paths' own inodes. Watch only inodes of the
// test's own (a FIFO, a directory, a device node made for the test), so that
// an open elsewhere on the machine cannot pass for one of the library's.

#include <QString>
#include <QStringList>
#include <map>

namespace PhotoUtilTest {

class OpenWatch
{
public:
    OpenWatch();
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    // Watches the path itself, a symbolic link not followed; false when it cannot.
    bool Add(const QString& path);
    // The watched paths opened since the last call, one entry per open.
    QStringList TakeOpened();

private:
    int m_fd = -1;
    std::map<int, QString> m_paths;
};

} // namespace PhotoUtilTest

#pragma once

// The file system questions whose answers depend on the platform: whether a
// path is a regular file, opening one without being caught by a FIFO put in its
// place, and a path's suffix as this system's QFileInfo reads it. Each platform
// answers them in a file of its own (RegularFilePosix.cpp, RegularFileWin32.cpp).

#include <QString>
#include <QStringView>
#include <QTemporaryDir>
#include <memory>

class QFile;

namespace Vexaro::PhotoUtil {

enum class OpenedFile
{
    Regular,    // open, and a regular file
    NotRegular, // a FIFO, device, socket or directory: never to be read
    Failed,     // not opened (missing, no permission ...)
};

// Opens the path for reading into `file`, and keeps it open only when it is a
// regular file.
OpenedFile OpenRegularFile(const QString& path, QFile& file);

// A name under which a loader that opens files by name reads the very file
// that `file` (from OpenRegularFile of `path`) holds open, whatever `path`
// names by then: a FIFO renamed over it, another file. It keeps the path's
// suffix, which readers take as a hint of the format. Valid while both it and
// `file` live.
class OpenFileName
{
public:
    OpenFileName(const QString& path, const QFile& file);
    ~OpenFileName();
    OpenFileName(const OpenFileName&) = delete;
    OpenFileName& operator=(const OpenFileName&) = delete;

    const QString& Path() const { return m_name; }

private:
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// What QFileInfo::suffix() gives for the path: the text after the last dot of
// its file name, empty without a dot. A view into the path.
QStringView FileSuffix(const QString& path);

// Whether the path names a regular file, after links.
bool IsRegularFile(const QString& path);

} // namespace Vexaro::PhotoUtil

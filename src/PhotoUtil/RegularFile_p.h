#pragma once

// The file system questions whose answers depend on the platform: whether a
// path is a regular file, opening one without being caught by a FIFO put in its
// place, and a path's suffix as this system's QFileInfo reads it. Each platform
// answers them in a file of its own (RegularFilePosix.cpp, RegularFileWin32.cpp).

#include <QString>
#include <QStringView>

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

// A path under which a loader that opens files by name reads the very file that
// `file` (from OpenRegularFile of `path`) holds open, whatever `path` names by
// then: a FIFO renamed over it, a new file. Valid while `file` stays open.
QString LoadPathOf(const QString& path, const QFile& file);

// What QFileInfo::suffix() gives for the path: the text after the last dot of
// its file name, empty without a dot. A view into the path.
QStringView FileSuffix(const QString& path);

// Whether the path names a regular file, after links.
bool IsRegularFile(const QString& path);

} // namespace Vexaro::PhotoUtil

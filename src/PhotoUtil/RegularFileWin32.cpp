// The regular-file questions answered through Qt's own file information.
#include "PhotoUtil/RegularFile_p.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace Vexaro::PhotoUtil {

// Windows names its pipes and devices with paths that LocalFilePath already
// refuses (\\.\pipe\..., \\?\...); what is left opens as a file.
OpenedFile OpenRegularFile(const QString& path, QFile& file)
{
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? OpenedFile::Regular : OpenedFile::Failed;
}

// Qt opens files without FILE_SHARE_DELETE: while `file` is open, nothing can
// be renamed over its name nor can it be removed, so the name is that file.
OpenFileName::OpenFileName(const QString& path, const QFile& /*file*/) : m_name(path) {}

OpenFileName::~OpenFileName() = default;

// QFileInfo's file name is always the end of the path (it only turns
// backslashes into slashes), so its suffix is the end of the path too.
QStringView FileSuffix(const QString& path)
{
    const auto length = QFileInfo(path).suffix().size();
    return QStringView(path).mid(path.size() - length);
}

bool IsRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace Vexaro::PhotoUtil

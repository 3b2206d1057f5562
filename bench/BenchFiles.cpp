/*
 * Keeps one temporary folder for the whole process and creates small placeholder files in it on
 * demand, so a name asked for again reuses its file.
 */
#include "BenchFiles.h"

#include <QFile>
#include <QFileInfo>

namespace PhotoUtilBench {

BenchFolder& BenchFolder::Instance()
{
    static BenchFolder folder;
    return folder;
}

QString BenchFolder::Touch(const QString& name)
{
    const QString path = m_dir.filePath(name);
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("not decoded: only the file's existence is tested");
        }
    }
    return path;
}

} // namespace PhotoUtilBench

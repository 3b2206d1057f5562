#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace PhotoUtilBench {

// A temporary folder that lives as long as the program, for files whose
// existence the catalogue and the clipboard probe test.
class BenchFolder
{
public:
    static BenchFolder& Instance();

    bool IsValid() const { return m_dir.isValid(); }
    // Creates a small file of the folder (if not there yet) and returns its path.
    QString Touch(const QString& name);

private:
    BenchFolder() = default;
    QTemporaryDir m_dir;
};

} // namespace PhotoUtilBench

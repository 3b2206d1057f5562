#pragma once

#include "support/EncodedImage.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace PhotoUtilTest {

// A folder of its own for one test, removed with it.
class TestFolder
{
public:
    TestFolder();
    bool IsValid() const { return m_dir.isValid(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes to a file of the folder and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const;
    // Saves the picture in the given Qt format ("PNG", "JPG" ...) and returns its path.
    QString Save(const QString& name, const QImage& image, const char* format) const;

private:
    QTemporaryDir m_dir;
};

// A picture whose every pixel differs from its neighbours, in the given format.
QImage MakePattern(int width, int height, QImage::Format format = QImage::Format_ARGB32);

// The CRC-32 of PNG chunks and gzip members, for files written by hand.
uint32_t Crc32(const QByteArray& bytes);

} // namespace PhotoUtilTest

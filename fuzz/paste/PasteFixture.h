#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace PhotoUtilFuzz {

// Whether the light framework's loader reads a fixture file.
enum class Loads
{
    Yes,
    No,
    Unknown, // depends on how far Qt's readers get with a damaged file
};

struct FixtureFile
{
    QString name;
    Loads loads = Loads::No;
    bool lossless = false;
    QImage image; // what a file that loads holds
};

// A folder of files that clipboard URLs point at, made once per process: images
// that load, files the catalogue accepts but that fail to load, a folder with an
// image's name, names that need escaping in a URL, and a name that is missing.
class PasteFixture
{
public:
    static const PasteFixture& Get();

    QString Root() const { return m_dir.path(); }
    const std::vector<FixtureFile>& Files() const { return m_files; }
    QString Path(std::size_t index) const;

private:
    PasteFixture();

    QTemporaryDir m_dir;
    std::vector<FixtureFile> m_files;
};

// An opaque picture whose pixels differ from their neighbours.
QImage FixturePicture(int width, int height);

} // namespace PhotoUtilFuzz

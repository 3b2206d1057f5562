/*
 * Turns fuzz bytes into a path, asks FormatHelperQt::CanOpenFile about it and compares the answer
 * with a second computation from QFileInfo and the extension list. Paths can point into a
 * temporary folder that is filled on first use and then shared by later checks; its names are
 * fixed ones plus others derived from the registry's extensions. The encoders write the byte
 * layout that DecodePath reads, so both sides must change together.
 */
#include "catalogue/CanOpenFileCheck.h"

#include "support/FuzzBytes.h"

#include <PhotoUtil/FormatHelperQt.h>
#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace PhotoUtilFuzz {
namespace {

using Vexaro::Conf::IFormatFile;
using Vexaro::PhotoUtil::FormatHelper;
using Vexaro::PhotoUtil::FormatHelperQt;

// The all-images extensions as the registry (or, when it lists none, the
// configuration) gives them, read directly rather than through the lookup text.
QStringList AllImageExtensions()
{
    std::vector<std::string> extensions =
        FormatHelper::GetSupportedFormatExtensionsForGroup(IFormatFile::GROUP_ALL_IMAGES);
    if (extensions.empty()) {
        extensions = Vexaro::Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_ALL_IMAGES);
    }
    QStringList list;
    for (const std::string& extension : extensions) {
        list << QString::fromStdString(extension);
    }
    return list;
}

// Names chosen to sit on the edges of the test: case, several dots, dotted
// folders, a suffix that spans two extensions, prefixes and extensions of
// listed ones, hidden files, blanks and non-ASCII text.
QStringList FixedNames()
{
    // Order matters: inputs pick a name by its index, and the seed that appends a slash counts on
    // image.png at index 1. New names in the middle change what existing inputs mean.
    return {QStringLiteral("photo.JPG"),       QStringLiteral("image.png"),
            QStringLiteral("archive.tar.png"), QStringLiteral("archive.png.tar"),
            QStringLiteral("noext"),           QStringLiteral("endsdot."),
            QStringLiteral("dir.png"),         QStringLiteral("dir.d/inner"),
            QStringLiteral("dir.d/inner.tif"), QStringLiteral(".png"),
            QStringLiteral("file.pn"),         QStringLiteral("file.pngx"),
            QStringLiteral("file.png|jpg"),    QStringLiteral("file.|png|"),
            QStringLiteral("file.p ng"),       QStringLiteral("file. png"),
            QStringLiteral("file.*.png"),      QStringLiteral("file.%1"),
            QStringLiteral("bild.Ünïcödé"),    QStringLiteral("bild.ſvg"),
            QStringLiteral("ünïcödé.webp")};
}

class Fixture
{
public:
    Fixture()
    {
        m_names = FixedNames();
        const QStringList extensions = AllImageExtensions();
        for (const QString& extension : extensions) {
            m_names << QStringLiteral("every.") + extension << QStringLiteral("EVERY.") + extension.toUpper();
        }
        // A suffix spanning two neighbours of the list: their bars would join them.
        for (int i = 0; i + 1 < extensions.size(); ++i) {
            // With neighbours jpg and png this makes "pair.jpg|png", whose suffix is "jpg|png" and
            // equals neither extension.
            m_names << QStringLiteral("pair.%1|%2").arg(extensions[i], extensions[i + 1]);
        }
        for (const QString& name : m_names) {
            Make(name);
        }
    }

    QString Root() const { return m_dir.path(); }
    const QStringList& Names() const { return m_names; }

private:
    void Make(const QString& name) const
    {
        const QString path = m_dir.filePath(name);
        // Creates the parent first, so that "dir.d/inner" finds its folder dir.d.
        QDir().mkpath(QFileInfo(path).path());
        if (name == QLatin1String("dir.png")) {
            QDir().mkpath(path); // a folder with an image's name
            return;
        }
        QFile file(path);
        // A name the file system refuses is simply left out. Expected asks the disk as well, so
        // such a path then counts as no file on both sides.
        if (file.open(QIODevice::WriteOnly)) {
            file.write("not a picture");
        }
    }

    QTemporaryDir m_dir;
    QStringList m_names;
};

const Fixture& TheFixture()
{
    // Built once, on the first call. The temporary folder lives as long as this object, so paths
    // stay valid between checks.
    static const Fixture fixture;
    return fixture;
}

QString DecodeText(const QByteArray& bytes, bool utf16)
{
    if (!utf16) {
        return QString::fromUtf8(bytes);
    }
    // The division drops an odd last byte: 5 bytes give 2 code units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

QString DecodePath(const uint8_t* data, std::size_t size)
{
    ByteReader reader(data, size);
    const uint8_t mode = reader.Byte();
    const Fixture& fixture = TheFixture();
    QString path;
    // The two bits are independent. A fixture name without the folder bit gives a path relative to
    // the working directory.
    if (mode & CanOpenFileInput::InFixture) {
        path = fixture.Root() + QLatin1Char('/');
    }
    if (mode & CanOpenFileInput::FixtureName) {
        const QStringList& names = fixture.Names();
        // The list holds the fixed names at least, so the modulus is not zero; one byte reaches
        // the first 256 names at most.
        path += names.at(reader.Byte() % names.size());
    }
    return path + DecodeText(reader.Rest(), mode & CanOpenFileInput::Utf16);
}

bool Expected(const QString& path)
{
    const QFileInfo info(path);
    // The text after the last dot: "archive.tar.png" gives "png", while "endsdot." gives an empty
    // suffix and so the answer false.
    const QString suffix = info.suffix();
    // A folder is not a file, so "dir.png" must be refused in spite of its suffix.
    if (suffix.isEmpty() || !info.isFile()) {
        return false;
    }
    static const QStringList extensions = AllImageExtensions();
    for (const QString& extension : extensions) {
        // The whole extension must be equal, so "pn" and "pngx" do not pass for "png".
        if (extension.compare(suffix, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

std::string CheckCanOpenFile(const uint8_t* data, std::size_t size)
{
    const QString path = DecodePath(data, size);
    const bool answer = FormatHelperQt::CanOpenFile(path);
    const bool expected = Expected(path);
    if (answer != expected) {
        return "CanOpenFile(\"" + Utf8(path).toStdString() + "\") answered " + (answer ? "true" : "false") +
               ", expected " + (expected ? "true" : "false");
    }
    return std::string();
}

QByteArray EncodeFixturePath(const QString& relativePath)
{
    return ByteWriter().Byte(CanOpenFileInput::InFixture).Raw(relativePath.toUtf8()).Data();
}

QByteArray EncodeFixtureNamePath(uint8_t nameIndex, const QString& tail)
{
    return ByteWriter()
        .Byte(CanOpenFileInput::InFixture | CanOpenFileInput::FixtureName)
        .Byte(nameIndex)
        .Raw(tail.toUtf8())
        .Data();
}

const std::vector<QString>& CanOpenFileFixtureNames()
{
    // Both iterators come from the one static fixture, so they belong to the same list.
    static const std::vector<QString> names(TheFixture().Names().begin(), TheFixture().Names().end());
    return names;
}

} // namespace PhotoUtilFuzz

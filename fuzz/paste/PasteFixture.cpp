/*
 * Creates, in a temporary folder, the files that pasted URLs refer to, and records for each what a
 * load should give. Get builds the one shared instance on first use; the constructor writes the
 * files and appends to m_files as it goes. That order is the index that Path and the seeds use, so
 * new entries shift the ones behind them.
 */
#include "paste/PasteFixture.h"

#include "support/EncodedImage.h"

#include <QDir>
#include <QFile>

namespace PhotoUtilFuzz {
namespace {

using PhotoUtilTest::Encode;

// Empty bytes succeed too, since 0 written equals size 0; empty.png depends on that.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// At (3, 2) the colour is (127, 103, 97). In the 8x8 picture red passes 255 at x = 7, where qRgb
// keeps the low byte: 287 becomes 31.
QImage FixturePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(40 * x + 7, 50 * y + 3, (x * 13 + y * 29) & 0xFF));
        }
    }
    return image;
}

const PasteFixture& PasteFixture::Get()
{
    // A function-local static, so the folder lasts until the process exits, when QTemporaryDir
    // removes it.
    static const PasteFixture fixture;
    return fixture;
}

QString PasteFixture::Path(std::size_t index) const
{
    // at() throws std::out_of_range for an index past the list.
    return m_dir.filePath(m_files.at(index).name);
}

PasteFixture::PasteFixture()
{
    struct Picture
    {
        const char* name;
        const char* format;
        int width;
        int height;
        bool lossless;
    };
    const Picture pictures[] = {
        {"good.png", "PNG", 4, 3, true},
        {"good.bmp", "BMP", 5, 2, true},
        {"good.jpg", "JPG", 6, 4, false},
        {"PHOTO.PNG", "PNG", 3, 3, true},
        {"with space #1%41.png", "PNG", 2, 5, true},
        {"ünïcödé.bmp", "BMP", 3, 2, true},
    };
    for (const Picture& picture : pictures) {
        FixtureFile file;
        file.name = QString::fromUtf8(picture.name);
        file.image = FixturePicture(picture.width, picture.height);
        file.lossless = picture.lossless;
        // No bytes where Qt has no writer for the format: an empty file loads nothing.
        const QByteArray bytes = Encode(file.image, picture.format);
        // With no encoded bytes Write is not called at all. The entry is still added below, so
        // later indices stay the same whichever formats Qt can write.
        file.loads = !bytes.isEmpty() && Write(m_dir.filePath(file.name), bytes) ? Loads::Yes : Loads::No;
        m_files.push_back(file);
    }

    const QByteArray png = Encode(FixturePicture(8, 8), "PNG");
    const struct
    {
        const char* name;
        QByteArray bytes;
        Loads loads;
    } others[] = {
        {"corrupt.png", QByteArray("\x89PNG\r\n\x1a\n garbage that is no chunk"), Loads::No},
        {"empty.png", QByteArray(), Loads::No},
        {"notes.txt", QByteArray("plain text"), Loads::No},
        {"truncated.png", png.left(png.size() / 2), Loads::Unknown},
        {"vector.svg",
         QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                    "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>"),
         Loads::Unknown},
    };
    for (const auto& other : others) {
        FixtureFile file;
        file.name = QString::fromUtf8(other.name);
        // A failed write turns even Unknown into No, because there is then no complete file to
        // read.
        file.loads = Write(m_dir.filePath(file.name), other.bytes) ? other.loads : Loads::No;
        m_files.push_back(file);
    }

    // Keeps the default Loads::No, as does the missing entry below, which is listed but never
    // created.
    FixtureFile folder;
    folder.name = QStringLiteral("folder.png");
    QDir().mkpath(m_dir.filePath(folder.name));
    m_files.push_back(folder);

    FixtureFile missing;
    missing.name = QStringLiteral("missing.png");
    m_files.push_back(missing);
}

} // namespace PhotoUtilFuzz

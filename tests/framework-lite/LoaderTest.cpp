// The light framework's image loader on Qt's image IO: every readable format Qt's
// plugins offer here loads a file made in the test.

#include "support/ExceptionDescription.h"
#include "support/FrameTestUtils.h"
#include "support/TestFiles.h"

#include <framework-lite/FrameControls.h>
#include <framework/Exception.h>
#include <framework/ImageLoader.h>

#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro;

// Makes small picture files in a test folder, loads them through the framework's image loader and
// compares the resulting frame with the source picture or with what Qt decodes from the same file.
// Load is the usual way in: it builds a new loader for the call and returns the frame together
// with the codec's text id. The comparison first needs the picture in the frame's byte layout,
// hence the conversions through QtLayout. Two tests switch framework-wide behaviour with scoped
// objects, which must be gone before later loads can behave normally.
struct Loaded
{
    boost::intrusive_ptr<Proc::IDataVideo> frame;
    std::string codec;
};

// The default formats put the opaque one first, so an opaque picture gives BGR24 and one with
// alpha moves on to BGRA. A frame passed as reuse is only an offer to the loader. Exceptions are
// not caught here, as the failure tests need to see them.
Loaded Load(const QString& path, std::vector<PixFmt> formats = {PIX_FMT_BGR24, PIX_FMT_BGRA}, bool keepAlpha = true,
            const boost::intrusive_ptr<Proc::IDataVideo>& reuse = {})
{
    Core::PerformanceTimer timer;
    PhotoUtil::ImageLoader loader(timer, Proc::SettingsColorspaceConverter(std::move(formats), keepAlpha));
    ioPath filePath;
    // The bytes stay in a named local until the load is over, so the pointer taken from them
    // remains valid all the while.
    const QByteArray utf8 = path.toUtf8();
    filePath = utf8.constData();
    boost::intrusive_ptr<const Conf::IFormatCodecVideo> codec;
    Loaded loaded;
    loaded.frame = loader.LoadFrame(reuse, filePath, codec, {});
    // The loader sets codec as an output; if it stays null, the placeholder makes a comparison
    // fail with readable text instead of a crash.
    loaded.codec = codec ? codec->GetCodecTextId() : "<none>";
    return loaded;
}

// What Qt itself decodes from the file, for comparison.
QImage QtRead(const QString& path)
{
    // A failed read gives a null image rather than an exception, so callers check isNull.
    QImageReader reader(path);
    return reader.read();
}

// How a test makes a file of a format: through Qt's writer, or by hand where Qt only
// reads. MNG, which Qt reads here too, is left out: no maker for it is worth its size.
struct FormatCase
{
    const char* qtFormat;
    const char* fileName;
    // The id expected from the loader, which can differ from Qt's format name: jpeg gives mjpeg,
    // tga gives targa and cur gives ico.
    const char* codec;
    std::function<QByteArray(const QImage&)> make; // null: Qt's writer
};

QByteArray WithQt(const QImage& picture, const char* format)
{
    return Encode(picture, format);
}

std::vector<FormatCase> FormatCases()
{
    // A row with a maker needs no Qt writer for its format. The SVG makers take just the picture's
    // size, not its pixels, which works because the frame is later compared with Qt's decoding of
    // the file.
    return {
        {"png", "picture.png", "png", nullptr},
        {"jpeg", "picture.jpg", "mjpeg", nullptr},
        {"bmp", "picture.bmp", "bmp", nullptr},
        {"gif", "picture.gif", "gif", MakeGif},
        {"tiff", "picture.tif", "tiff", nullptr},
        {"webp", "picture.webp", "webp", nullptr},
        {"tga", "picture.tga", "targa", MakeTga},
        {"ppm", "picture.ppm", "ppm", nullptr},
        {"pgm", "picture.pgm", "pgm", nullptr},
        {"pbm", "picture.pbm", "pbm", nullptr},
        {"svg", "picture.svg", "svg", [](const QImage& picture) { return MakeSvg(picture.width(), picture.height()); }},
        {"svgz", "picture.svgz", "svgz",
         [](const QImage& picture) { return Gzip(MakeSvg(picture.width(), picture.height())); }},
        {"ico", "picture.ico", "ico", nullptr},
        {"cur", "picture.cur", "ico", nullptr},
        {"xpm", "picture.xpm", "xpm", nullptr},
        {"xbm", "picture.xbm", "xbm", nullptr},
        {"wbmp", "picture.wbmp", "wbmp", nullptr},
        {"icns", "picture.icns", "icns", nullptr},
    };
}

TEST(ImageLoader, EveryFormatQtReadsHereLoadsAFileMadeInTheTest)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    // A width of 13 leaves rows uneven: 13 pixels of 3 bytes are 39 bytes, which QImage pads to
    // 40, so a copy that ignores the stride shows up.
    const QImage picture = MakePattern(13, 7);
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.qtFormat);
        // A format without a reading plugin is passed over here. The loop at the end still fails
        // the test if one of the required formats is missing, while others such as ico or xpm may
        // be absent.
        if (!readable.contains(c.qtFormat)) {
            continue;
        }
        ASSERT_TRUE(c.make || writable.contains(c.qtFormat)) << "no way to make a file of this format";
        const QByteArray bytes = c.make ? c.make(picture) : WithQt(picture, c.qtFormat);
        ASSERT_FALSE(bytes.isEmpty());
        const QString path = folder.Write(c.fileName, bytes);
        // Qt's decoding is the reference, not the pattern, because formats such as jpeg or pbm do
        // not keep the original pixels.
        const QImage decoded = QtRead(path);
        ASSERT_FALSE(decoded.isNull()) << "Qt cannot read the file the test made";

        const Loaded loaded = Load(path);
        ASSERT_TRUE(loaded.frame);
        // Follows from the default format list: a decoded picture with alpha cannot use BGR24 and
        // gets BGRA, while a jpeg has no alpha and stays with BGR24.
        const PixFmt expected = decoded.hasAlphaChannel() ? PIX_FMT_BGRA : PIX_FMT_BGR24;
        EXPECT_EQ(loaded.frame->GetPixFmt(), expected);
        EXPECT_TRUE(FrameHoldsPicture(*loaded.frame, decoded.convertToFormat(QtLayout(expected))));
        EXPECT_EQ(loaded.codec, c.codec);
    }
    // The formats the format registry offers must all be among them.
    for (const char* required : {"png", "jpeg", "bmp", "gif", "tiff", "webp", "tga", "ppm", "pgm", "pbm", "svg"}) {
        EXPECT_TRUE(readable.contains(required)) << required << " is not readable here";
    }
}

TEST(ImageLoader, LosslessFilesKeepEveryPixelAndTheAlpha)
{
    TestFolder folder;
    const QImage picture = MakePattern(13, 7);
    // Compared with the pattern itself rather than with Qt's decoding, so a loss in either writing
    // or loading would show.
    const Loaded png = Load(folder.Save("alpha.png", picture, "PNG"));
    ASSERT_TRUE(png.frame);
    EXPECT_EQ(png.frame->GetPixFmt(), PIX_FMT_BGRA);
    EXPECT_TRUE(FrameHoldsPicture(*png.frame, picture));

    // RGB32 has no alpha channel, so the first default format fits. The source has 4 bytes a pixel
    // and must be brought to 3 before it can be compared.
    const QImage opaque = MakePattern(13, 7, QImage::Format_RGB32);
    const Loaded bmp = Load(folder.Save("opaque.bmp", opaque, "BMP"));
    ASSERT_TRUE(bmp.frame);
    EXPECT_EQ(bmp.frame->GetPixFmt(), PIX_FMT_BGR24);
    EXPECT_TRUE(FrameHoldsPicture(*bmp.frame, opaque.convertToFormat(QImage::Format_BGR888)));
}

TEST(ImageLoader, ReadsAPathOutsideAsciiAsUtf8)
{
    TestFolder folder;
    const QImage picture = MakePattern(5, 3);
    // Escaped bytes make the name independent of the source file's encoding. Load turns the
    // QString back into the same UTF-8 bytes for the framework path.
    const QString path =
        folder.Save(QString::fromUtf8("Bild \xC3\xA4\xC3\xB6\xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC.png"), picture, "PNG");
    ASSERT_FALSE(path.isEmpty());
    const Loaded loaded = Load(path);
    ASSERT_TRUE(loaded.frame);
    EXPECT_TRUE(FrameHoldsPicture(*loaded.frame, picture));
}

TEST(ImageLoader, AFileItCannotReadThrowsWithQtsReason)
{
    TestFolder folder;
    const QString missing = folder.Path("missing.png");
    QByteArray damagedBytes = Encode(MakePattern(8, 8), "PNG");
    // A PNG starts with an 8-byte signature and a 25-byte header chunk. Cutting at 40 leaves those
    // 33 bytes whole and ends 7 bytes into the next chunk, so the file is still recognised as PNG
    // but cannot be decoded.
    damagedBytes.truncate(40);
    const QString damaged = folder.Write("damaged.png", damagedBytes);
    const QString notAPicture = folder.Write("text.png", "just some words");
    for (const QString& path : {missing, damaged, notAPicture}) {
        SCOPED_TRACE(path.toStdString());
        QImageReader reader(path);
        ASSERT_TRUE(reader.read().isNull());
        // The reason is there only after the failed read above. The loader must throw with exactly
        // this text.
        const std::string reason = reader.errorString().toStdString();
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(DescriptionOf([&] { Load(path); }), reason);
    }
}

TEST(ImageLoader, ConvertsToTheFirstOutputFormatThatFits)
{
    TestFolder folder;
    const QString alpha = folder.Save("alpha.png", MakePattern(6, 4), "PNG");
    const QString opaque = folder.Save("opaque.png", MakePattern(6, 4, QImage::Format_RGB32), "PNG");
    struct Case
    {
        const char* name;
        QString path;
        std::vector<PixFmt> formats;
        bool keepAlpha;
        PixFmt expected;
    };
    // With BGR24 before BGRA, the alpha picture gets BGRA while alpha is kept and BGR24 once it is
    // not. PAL8 is passed over even for an opaque picture, so the second entry wins.
    const Case cases[] = {
        {"opaque takes the first", opaque, {PIX_FMT_BGR24, PIX_FMT_BGRA}, true, PIX_FMT_BGR24},
        {"alpha skips the opaque format", alpha, {PIX_FMT_BGR24, PIX_FMT_BGRA}, true, PIX_FMT_BGRA},
        {"alpha dropped when not kept", alpha, {PIX_FMT_BGR24, PIX_FMT_BGRA}, false, PIX_FMT_BGR24},
        {"RGBA first", alpha, {PIX_FMT_RGBA, PIX_FMT_BGRA}, true, PIX_FMT_RGBA},
        {"RGB24 for opaque", opaque, {PIX_FMT_RGB24}, true, PIX_FMT_RGB24},
        {"palette skipped", opaque, {PIX_FMT_PAL8, PIX_FMT_BGR24}, true, PIX_FMT_BGR24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = Load(c.path, c.formats, c.keepAlpha);
        ASSERT_TRUE(loaded.frame);
        EXPECT_EQ(loaded.frame->GetPixFmt(), c.expected);
        EXPECT_TRUE(FrameHoldsPicture(*loaded.frame, QtRead(c.path).convertToFormat(QtLayout(c.expected))));
    }
}

TEST(ImageLoader, ThrowsWhenNoOutputFormatFits)
{
    TestFolder folder;
    const QString alpha = folder.Save("alpha.png", MakePattern(6, 4), "PNG");
    EXPECT_EQ(DescriptionOf([&] { Load(alpha, {PIX_FMT_BGR24}); }), "No output pixel format fits the picture");
    // An empty list is passed on as it is and does not bring back the default formats.
    EXPECT_EQ(DescriptionOf([&] { Load(alpha, {}); }), "No output pixel format fits the picture");
    // A format the factory does not offer does not fit either.
    Lite::ScopedSupportedPixFmts restrict({PIX_FMT_BGR24});
    // The default list does include BGRA, but the factory now offers BGR24 alone, which cannot
    // hold the alpha.
    EXPECT_EQ(DescriptionOf([&] { Load(alpha); }), "No output pixel format fits the picture");
}

TEST(ImageLoader, ReusesAnOfferedFrameOfTheRightFormatAndSize)
{
    TestFolder folder;
    const QImage picture = MakePattern(6, 4);
    const QString path = folder.Save("alpha.png", picture, "PNG");
    const auto fitting = Proc::DataVideoFF::Create(PIX_FMT_BGRA, {6, 4, 1, 1});
    // Compares pointers: the very frame offered must come back, and the next line checks that it
    // was filled.
    EXPECT_EQ(Load(path, {PIX_FMT_BGRA}, true, fitting).frame, fitting);
    EXPECT_TRUE(FrameHoldsPicture(*fitting, picture));
    // One pixel narrower than the picture, so the format fits but the size does not and a new
    // frame is required.
    const auto otherSize = Proc::DataVideoFF::Create(PIX_FMT_BGRA, {5, 4, 1, 1});
    const Loaded fresh = Load(path, {PIX_FMT_BGRA}, true, otherSize);
    EXPECT_NE(fresh.frame, otherSize);
    EXPECT_TRUE(FrameHoldsPicture(*fresh.frame, picture));
}

TEST(ImageLoader, KeepsItsOwnCopyOfTheSettingsAndReportsItsTime)
{
    TestFolder folder;
    const QString path = folder.Save("alpha.png", MakePattern(6, 4), "PNG");
    Core::PerformanceTimer timer;
    auto settings = std::make_unique<Proc::SettingsColorspaceConverter>(std::vector<PixFmt>{PIX_FMT_RGBA}, true);
    PhotoUtil::ImageLoader loader(timer, *settings);
    // The loader must not refer to the caller's settings after this. RGBA is not among Load's
    // default formats, so getting it below shows that the given settings were used.
    settings.reset();
    ioPath filePath;
    const QByteArray utf8 = path.toUtf8();
    filePath = utf8.constData();
    boost::intrusive_ptr<const Conf::IFormatCodecVideo> codec;
    const auto frame = loader.LoadFrame({}, filePath, codec, {});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetPixFmt(), PIX_FMT_RGBA);
    EXPECT_GT(timer.Elapsed().count(), 0);
}

struct LoaderThrowCase
{
    Lite::ThrownKind kind;
    // The prefix tells which catch block was reached, the rest is the text it found.
    const char* expected;
};

class LoaderThrowControl : public ::testing::TestWithParam<LoaderThrowCase>
{
};

TEST_P(LoaderThrowControl, ThrowsTheChosenKindBeforeReading)
{
    TestFolder folder;
    const QString path = folder.Save("fine.png", MakePattern(4, 4), "PNG");
    {
        // Armed only within this block, so the load after it runs without the injected failure.
        Lite::ScopedThrow thrower(Lite::ThrowSite::Loader, GetParam().kind, "loader text");
        std::string thrown = "nothing";
        // The framework's type is tried before std::exception, so its errors get their own prefix
        // even if they are standard exceptions too. If nothing is thrown, the text stays "nothing"
        // and the comparison fails.
        try {
            Load(path);
        } catch (const Exception& error) {
            thrown = "framework:" + DescriptionOf(error);
        } catch (const std::exception& error) {
            thrown = std::string("std:") + error.what();
        } catch (const Lite::NonStandardError& error) {
            thrown = "nonstandard:" + error.text;
        }
        EXPECT_EQ(thrown, GetParam().expected);
    }
    // The same file now loads, so the failure came from the injected throw and left nothing
    // behind.
    EXPECT_TRUE(Load(path).frame);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LoaderThrowControl,
    ::testing::Values(LoaderThrowCase{Lite::ThrownKind::FrameworkWithDescription, "framework:loader text"},
                      LoaderThrowCase{Lite::ThrownKind::FrameworkWithoutDescription, "framework:<none>"},
                      LoaderThrowCase{Lite::ThrownKind::StdException, "std:loader text"},
                      LoaderThrowCase{Lite::ThrownKind::NonStandard, "nonstandard:loader text"}));

} // namespace
} // namespace PhotoUtilTest

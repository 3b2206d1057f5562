// Frames and pixmaps from files and from encoded bytes.

#include "ImagingSuite.h"

#include <framework/Exception.h>

#include <QImageReader>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro;

// Both kinds of source are tested here: a path, through LoadFrame and LoadPixmap, and encoded
// bytes, through LoadPixmap alone. The tests compare the result and also the captured log records,
// so a stray warning fails a test whose picture is right.
class LoadingTest : public LogCaptureTest
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    TestFolder m_folder;
};

// Qt's own reason for not reading the file.
std::string QtReason(const QString& path)
{
    // The reader has to try the read first, since errorString() describes the last error. Asking
    // Qt at run time keeps the expected text right whatever wording the Qt in use has.
    QImageReader reader(path);
    reader.read();
    return reader.errorString().toStdString();
}

TEST_F(LoadingTest, LoadFrameGivesTheDecodedPicture)
{
    const QImage alpha = MakePattern(13, 7);
    const auto png = ImageUtils::LoadFrame(m_folder.Save("alpha.png", alpha, "PNG"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetPixFmt(), PIX_FMT_BGRA);
    EXPECT_TRUE(FrameHoldsPicture(*png, alpha));

    // Thirteen pixels of three bytes make 39 bytes, which QImage pads to 40, so a copy that
    // ignores the stride would show.
    const QString jpegPath = m_folder.Save("opaque.jpg", MakePattern(13, 7, QImage::Format_RGB32), "JPG");
    const auto jpeg = ImageUtils::LoadFrame(jpegPath);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->GetPixFmt(), PIX_FMT_BGR24);
    // JPEG is lossy, so the frame is compared with Qt's decoding of the saved file and not with
    // the pattern that went into it.
    EXPECT_TRUE(FrameHoldsPicture(*jpeg, QImage(jpegPath).convertToFormat(QImage::Format_BGR888)));
    EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(LoadingTest, AFileNamedOutsideAsciiLoads)
{
    const QImage picture = MakePattern(6, 5);
    // The name is spelled as UTF-8 escapes, so it does not depend on the encoding the compiler
    // assumes for this source.
    const QString path = m_folder.Save(
        QString::fromUtf8("\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xC3\xA9t\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F.png"), picture,
        "PNG");
    ASSERT_FALSE(path.isEmpty());
    const auto frame = ImageUtils::LoadFrame(path);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(FrameHoldsPicture(*frame, picture));
    EXPECT_TRUE(PixmapShows(ImageUtils::LoadPixmap(path), picture));
    EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(LoadingTest, LoadPixmapShowsTheFile)
{
    const QImage picture = MakePattern(9, 4);
    EXPECT_TRUE(PixmapShows(ImageUtils::LoadPixmap(m_folder.Save("p.png", picture, "PNG")), picture));
    EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(LoadingTest, AFileThatCannotBeReadGivesNothingAndOneWarning)
{
    QByteArray damaged = Encode(MakePattern(8, 8), "PNG");
    // A PNG's signature and header chunk take 33 bytes. The 12 left after them are just the size
    // of a chunk without data, so the format can be recognised but there are no pixels to decode.
    damaged.truncate(45);
    const QString paths[] = {m_folder.Path("missing.png"), m_folder.Write("damaged.png", damaged),
                             m_folder.Write("words.jpg", "no picture here")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // The record is compared with its source line too. Moving the logging statement in
        // ImageUtils means changing 87 here and in the cases of LoadFrameFailure.
        const LogRecord expected{"ImageUtils", 87, google::GLOG_WARNING, QtReason(path)};
        EXPECT_FALSE(expected.text.empty());
        // Records pile up over the loop, so each path looks at what was added after this count:
        // the second path starts from 2 when the first logged its two.
        const size_t before = Records().size();
        EXPECT_FALSE(ImageUtils::LoadFrame(path));
        EXPECT_TRUE(ImageUtils::LoadPixmap(path).isNull());
        const std::vector<LogRecord> records = Records();
        // One record comes from LoadFrame and an equal one from LoadPixmap.
        EXPECT_THAT(std::vector<LogRecord>(records.begin() + static_cast<long>(before), records.end()),
                    ElementsAre(expected, expected));
    }
}

// The exception the loader is made to throw, with the source line and the text of the warning
// expected for it.
struct LoaderFailureCase
{
    const char* name;
    Lite::ThrownKind kind;
    int line;
    const char* text;
};

// TEST_P needs the parameter interface, which LoadingTest lacks; adding it here leaves the plain
// TEST_F tests unparameterised.
class LoadFrameFailure : public LoadingTest, public ::testing::WithParamInterface<LoaderFailureCase>
{
};

TEST_P(LoadFrameFailure, GivesNothingAndExactlyOneWarning)
{
    // The file is a good one, so the failure below can come from nothing but the injected
    // exception.
    const QString path = m_folder.Save("fine.png", MakePattern(4, 4), "PNG");
    const LogRecord expected{"ImageUtils", GetParam().line, google::GLOG_WARNING, GetParam().text};
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::Loader, GetParam().kind, "the loader's text");
        EXPECT_FALSE(ImageUtils::LoadFrame(path));
        EXPECT_THAT(Records(), ElementsAre(expected));
        EXPECT_TRUE(ImageUtils::LoadPixmap(path).isNull());
        EXPECT_THAT(Records(), ElementsAre(expected, expected));
    }
    // The thrower's scope has ended, so the same file loads, and the count staying at 2 shows that
    // the success logged nothing.
    EXPECT_TRUE(ImageUtils::LoadFrame(path));
    EXPECT_EQ(Records().size(), 2u);
}

// The line tells which handler caught the exception: 87 for both framework kinds, 91 for a
// standard one, 95 for anything else. Where the exception carries no description, "Unknown error"
// is expected although the thrower was given a text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoadFrameFailure,
    ::testing::Values(LoaderFailureCase{"FrameworkWithDescription", Lite::ThrownKind::FrameworkWithDescription, 87,
                                        "the loader's text"},
                      LoaderFailureCase{"FrameworkWithoutDescription", Lite::ThrownKind::FrameworkWithoutDescription,
                                        87, "Unknown error"},
                      LoaderFailureCase{"StdException", Lite::ThrownKind::StdException, 91, "the loader's text"},
                      LoaderFailureCase{"NonStandard", Lite::ThrownKind::NonStandard, 95, "Unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

// A throw at LoaderSetup is not turned into an empty result and a warning, as one at Loader is:
// callers of LoadFrame and LoadPixmap must be ready for it.
TEST_F(LoadingTest, FailuresWhileTheLoaderIsSetUpReachTheCallerUnlogged)
{
    const QString path = m_folder.Save("fine.png", MakePattern(4, 4), "PNG");
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::LoaderSetup, Lite::ThrownKind::StdException, "set-up");
        EXPECT_THROW(ImageUtils::LoadFrame(path), std::runtime_error);
        EXPECT_THROW(ImageUtils::LoadPixmap(path), std::runtime_error);
    }
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::LoaderSetup, Lite::ThrownKind::FrameworkWithDescription, "set-up");
        EXPECT_THROW(ImageUtils::LoadFrame(path), Exception);
    }
    EXPECT_THAT(Records(), IsEmpty());
    EXPECT_TRUE(ImageUtils::LoadFrame(path));
}

// An encoder's name and the pixel format of the picture handed to it.
struct BytesCase
{
    const char* qtFormat;
    QImage::Format pictureFormat;
};

class LoadPixmapBytes : public LoadingTest, public ::testing::WithParamInterface<BytesCase>
{
};

TEST_P(LoadPixmapBytes, ShowsThePictureTheBytesHold)
{
    const QByteArray bytes = Encode(MakePattern(11, 6, GetParam().pictureFormat), GetParam().qtFormat);
    ASSERT_FALSE(bytes.isEmpty());
    // Qt decodes the same bytes for the comparison, so what JPEG loses does not count as a
    // difference.
    EXPECT_TRUE(PixmapShows(ImageUtils::LoadPixmap(bytes), QImage::fromData(bytes)));
    EXPECT_THAT(Records(), IsEmpty());
}

// The index keeps the names unique, as GoogleTest requires: the two PNG cases become PNG0 and
// PNG1.
INSTANTIATE_TEST_SUITE_P(
    Formats, LoadPixmapBytes,
    ::testing::Values(BytesCase{"PNG", QImage::Format_ARGB32}, BytesCase{"PNG", QImage::Format_RGB32},
                      BytesCase{"JPG", QImage::Format_RGB32}, BytesCase{"BMP", QImage::Format_RGB888}),
    [](const auto& info) { return std::string(info.param.qtFormat) + std::to_string(info.index); });

TEST_F(LoadingTest, BytesThatDecodeToNothingGiveANullPixmapAndNoRecord)
{
    QByteArray truncated = Encode(MakePattern(8, 8), "PNG");
    // Thirty bytes end inside the header chunk, three bytes short of its checksum's end, so this
    // cut comes earlier than the one in the damaged file above.
    truncated.truncate(30);
    // Unlike an unreadable path, undecodable bytes log no warning; the null pixmap is the caller's
    // one sign of failure.
    for (const QByteArray& bytes : {QByteArray("garbage, not a picture"), QByteArray(), truncated}) {
        EXPECT_TRUE(ImageUtils::LoadPixmap(bytes).isNull());
    }
    EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(LoadingTest, WithoutADecodingEffectBytesGiveANullPixmap)
{
    const QByteArray bytes = Encode(MakePattern(8, 8), "PNG");
    for (const Lite::EffectMode mode : {Lite::EffectMode::NoEffect, Lite::EffectMode::WithoutDecodingInterface}) {
        // The control lives for one pass of the loop, so the two modes do not overlap and the
        // check after the loop runs with neither.
        Lite::ScopedEffectFactoryMode control(mode);
        EXPECT_TRUE(ImageUtils::LoadPixmap(bytes).isNull());
    }
    EXPECT_FALSE(ImageUtils::LoadPixmap(bytes).isNull());
    EXPECT_THAT(Records(), IsEmpty());
}

// A null pixmap stands for bytes that do not decode, but an exception thrown while decoding or
// while creating the frame passes through LoadPixmap with its type kept, even one outside the
// framework's own.
TEST_F(LoadingTest, DecodingFailuresReachTheCallerUnlogged)
{
    const QByteArray bytes = Encode(MakePattern(8, 8), "PNG");
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::Decoding, Lite::ThrownKind::FrameworkWithDescription, "decoder");
        EXPECT_THROW(ImageUtils::LoadPixmap(bytes), Exception);
    }
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::FrameCreation, Lite::ThrownKind::NonStandard, "frame");
        EXPECT_THROW(ImageUtils::LoadPixmap(bytes), Lite::NonStandardError);
    }
    EXPECT_THAT(Records(), IsEmpty());
}

} // namespace
} // namespace PhotoUtilTest

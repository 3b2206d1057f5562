// The internal readers: which URLs name local files, format-name fragments,
// typed reads, and the image value's way into a pixmap.
#include "ClipboardTestSupport.h"

#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"
#include "support/TestFiles.h"

#include <QBrush>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro::PhotoUtil;

struct UrlCase
{
    const char* url;
    const char* expectedPath; // empty: not a local file
};

// Failure messages show the URL as written in the table, before QUrl parses or normalises it.
void PrintTo(const UrlCase& c, std::ostream* out)
{
    *out << c.url;
}

// On Windows Qt turns a host or a doubled slash into a UNC path, which opens a
// network share: neither may be taken for a local file.
const UrlCase UrlCases[] = {
    {"file:///tmp/a.png", "/tmp/a.png"},
    {"file:///tmp/with%20blank%C3%A4.png", "/tmp/with blank\xc3\xa4.png"},
    {"file://localhost/tmp/a.png", "/tmp/a.png"},
    {"file://LOCALHOST/tmp/a.png", "/tmp/a.png"},
    {"file://server/share/a.png", ""},
    {"file://192.168.0.1/share/a.png", ""},
    {"file:////server/share/a.png", ""},
    {"file:///%5C%5Cserver/share/a.png", ""},
    {"file://localhost//server/share/a.png", ""},
    {"http://example.com/a.png", ""},
    {"https://localhost/a.png", ""},
    {"ftp:///tmp/a.png", ""},
    {"", ""},
};

class LocalFile : public ::testing::TestWithParam<UrlCase>
{
};

// A refused URL must give an empty path. QString compares a null and an empty string as equal, so
// either form passes for the rows without a path.
TEST_P(LocalFile, PathOnlyForFilesOfThisMachine)
{
    const UrlCase& c = GetParam();
    EXPECT_EQ(LocalFilePath(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.expectedPath)) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Urls, LocalFile, ::testing::ValuesIn(UrlCases));

// The clipboard is shared by the tests of this process, so it is emptied both before a test,
// against leftovers, and after it, so that nothing is passed on.
class Readers : public ::testing::Test
{
protected:
    void SetUp() override { ClearClipboard(); }
    void TearDown() override { ClearClipboard(); }
};

// The search is for a plain substring, so a fragment counts at the end of a format name as well as
// in its middle. Changing the case of PNG is enough to miss it.
TEST_F(Readers, FragmentMatchesInsideNamesCaseSensitively)
{
    Content().Data(QStringLiteral("application/x-qt-windows-mime;value=\"PNG\""), "x").Put();
    EXPECT_TRUE(ClipboardReader().HasFormatContaining(QStringLiteral(";value=\"PNG\"")));
    EXPECT_TRUE(ClipboardReader().HasFormatContaining(QStringLiteral("windows-mime")));
    EXPECT_FALSE(ClipboardReader().HasFormatContaining(QStringLiteral(";value=\"png\"")));
    EXPECT_FALSE(ClipboardReader().HasFormatContaining(QStringLiteral(";value=\"JPEG\"")));
}

// Absence is reported through return values: false, an invalid QVariant or an empty list. Callers
// can tell it from present but empty data, which the next test covers.
TEST_F(Readers, EmptyClipboardReadsAsNothing)
{
    EXPECT_FALSE(ClipboardReader().HasFormat(SceneItemsMimeType));
    EXPECT_FALSE(ClipboardReader().HasFormatContaining(QStringLiteral("a")));
    EXPECT_FALSE(ClipboardReader().ReadData(SceneItemsMimeType).isValid());
    EXPECT_FALSE(ClipboardReader().ReadImage().isValid());
    EXPECT_TRUE(ClipboardReader().ReadUrls().isEmpty());
}

// A type that is present with no bytes gives a valid QVariant holding an empty QByteArray, while a
// type that is absent gives an invalid one. Testing the bytes alone would mix up the two.
TEST_F(Readers, DataIsTheTypesBytesEvenWhenEmpty)
{
    Content().Data(QStringLiteral("application/x-a"), QByteArray()).Data(QStringLiteral("application/x-b"), "b").Put();
    const QVariant empty = ClipboardReader().ReadData(QStringLiteral("application/x-a"));
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(empty.userType(), QMetaType::QByteArray);
    EXPECT_TRUE(empty.toByteArray().isEmpty());
    EXPECT_EQ(ClipboardReader().ReadData(QStringLiteral("application/x-b")).toByteArray(), QByteArray("b"));
    EXPECT_FALSE(ClipboardReader().ReadData(QStringLiteral("application/x-c")).isValid());
}

// The same type is read after each change, so a value remembered from an earlier read would show
// up as "first" in place of "second", or as valid data after the clearing.
TEST_F(Readers, EachReadSeesTheCurrentContent)
{
    Content().Data(QStringLiteral("application/x-a"), "first").Put();
    EXPECT_EQ(ClipboardReader().ReadData(QStringLiteral("application/x-a")).toByteArray(), QByteArray("first"));
    Content().Data(QStringLiteral("application/x-a"), "second").Put();
    EXPECT_EQ(ClipboardReader().ReadData(QStringLiteral("application/x-a")).toByteArray(), QByteArray("second"));
    ClearClipboard();
    EXPECT_FALSE(ClipboardReader().ReadData(QStringLiteral("application/x-a")).isValid());
}

// Copies of a QPixmap that share their data have the same cache key. A detour through QImage would
// produce a new key even with identical pixels.
TEST(ImageValue, PixmapIsTakenAsItIs)
{
    const QPixmap pixmap = QPixmap::fromImage(MakePattern(5, 3));
    const QPixmap converted = ImageValueToPixmap(QVariant(pixmap));
    EXPECT_EQ(converted.cacheKey(), pixmap.cacheKey());
}

// An image that only the value holds becomes the pixmap in its own memory: a
// 24-megapixel paste must not copy the decoded pixels once more.
TEST(ImageValue, ImageHeldOnlyByTheValueIsNotCopied)
{
    for (const QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        QImage image = MakePattern(64, 48, format);
        const QImage expected = Pixels(image);
        // constBits() does not detach the image, so this is the address of the buffer that the
        // value will share. It is later compared, not read through.
        const uchar* bits = image.constBits();
        QVariant value(image);
        // Drops the second reference. While image still shared the buffer, the conversion could
        // not take it over without changing pixels that someone else holds.
        image = QImage();
        const QPixmap pixmap = ImageValueToPixmap(std::move(value));
        const QImage result = pixmap.toImage();
        // An equal address shows that the same buffer went from the value into the pixmap and out
        // again; equal pixels alone would also pass after a copy.
        EXPECT_EQ(result.constBits(), bits) << "format " << format;
        EXPECT_EQ(Pixels(result), expected) << "format " << format;
    }
}

// The counterpart of the test above: here a local image still shares the pixels, so converting
// them in place would alter the caller's picture.
TEST(ImageValue, SharedImageIsLeftIntact)
{
    const QImage image = MakePattern(8, 8, QImage::Format_ARGB32);
    // copy() makes a deep copy. A plain assignment would share the buffer, and a change made in
    // place would then go unnoticed.
    const QImage before = image.copy();
    const QPixmap pixmap = ImageValueToPixmap(QVariant(image));
    EXPECT_EQ(image, before);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(Pixels(pixmap), Pixels(image));
}

// Neither text nor raw bytes are decoded as a picture, and a null image stays null. The caller
// gets a null pixmap to test for, not an exception.
TEST(ImageValue, ValuesQtCannotConvertGiveANullPixmap)
{
    EXPECT_TRUE(ImageValueToPixmap(QVariant(QStringLiteral("not a picture"))).isNull());
    EXPECT_TRUE(ImageValueToPixmap(QVariant(QByteArray("\x89PNG"))).isNull());
    EXPECT_TRUE(ImageValueToPixmap(QVariant(QImage())).isNull());
}

} // namespace
} // namespace PhotoUtilTest

// Copying scene items and images to the clipboard, read back through Qt.
#include "ClipboardTestSupport.h"

#include "support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::CopyToClipboard;
using Vexaro::PhotoUtil::SceneItemsMimeType;

// Qt's own name for image data held as a QImage or QPixmap rather than as encoded bytes;
// QMimeData::hasImage() looks for this type.
const QString ImageFormat = QStringLiteral("application/x-qt-image");

// The clipboard is shared by the whole process, so it is emptied on both sides of each test:
// nothing left by an earlier test can satisfy a check here, and nothing leaks into the next.
class CopyToClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearClipboard(); }
    void TearDown() override { ClearClipboard(); }

    // Being strict, the mock fails a test on a call it was not told to expect. A test without
    // ExpectIdentity therefore also proves that the copy did not ask the client who it is.
    StrictClient client;
};

struct ItemsCase
{
    const char* label;
    std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ItemsCase. Failures then show the label instead of a dump of the bytes.
void PrintTo(const ItemsCase& c, std::ostream* out)
{
    *out << c.label;
}

class CopySceneItems : public CopyToClipboardTest, public ::testing::WithParamInterface<ItemsCase>
{
};

TEST_P(CopySceneItems, EveryByteUnderTheSceneItemsTypeAlone)
{
    const std::string& bytes = GetParam().bytes;
    CopyToClipboard(client, bytes); // the client is not consulted: the strict mock has no expectation
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    // Comparing the whole list, not just asking for one type, makes an additional format fail the
    // test.
    EXPECT_EQ(content->formats(), QStringList{SceneItemsMimeType});
    const QByteArray stored = content->data(SceneItemsMimeType);
    // The size is passed because a string built from the pointer alone would end at the first zero
    // byte: "a\0b\0\0c" would come back as "a".
    EXPECT_EQ(std::string(stored.constData(), static_cast<size_t>(stored.size())), bytes);
}

// The case with zero bytes inside gives its length, 6, since the literal alone would be cut to one
// byte.
INSTANTIATE_TEST_SUITE_P(Bytes, CopySceneItems,
                         ::testing::Values(ItemsCase{"empty", std::string()}, ItemsCase{"text", "scene:1"},
                                           ItemsCase{"zero bytes inside", std::string("a\0b\0\0c", 6)},
                                           ItemsCase{"zero bytes only", std::string(4, '\0')},
                                           ItemsCase{"all byte values",
                                                     [] {
                                                         std::string all;
                                                         // The counter is an int because an 8-bit one would
                                                         // wrap from 255 to 0 and never end the loop.
                                                         for (int i = 0; i < 256; ++i) {
                                                             all += static_cast<char>(i);
                                                         }
                                                         return all;
                                                     }()}),
                         [](const ::testing::TestParamInfo<ItemsCase>& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p != '\0'; ++p) {
                                 // Test names may not contain spaces, so "zero bytes inside"
                                 // becomes "zero_bytes_inside". Labels must still differ after
                                 // this, as GoogleTest rejects duplicate names.
                                 name += *p == ' ' ? '_' : *p;
                             }
                             return name;
                         });

TEST_F(CopyToClipboardTest, ImageWithoutPrivatePixmapIsImageDataAndItsPngAndAsksNoIdentity)
{
    const QImage picture = MakePattern(6, 5);
    CopyToClipboard(client, QPixmap::fromImage(picture), QPixmap());
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    // The PNG every other program asks for, from the copy's own encode.
    EXPECT_EQ(content->formats(), (QStringList{ImageFormat, QStringLiteral("image/png")}));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(content->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(Pixels(decoded), Pixels(picture));
    ASSERT_TRUE(content->hasImage());
    EXPECT_EQ(Pixels(qvariant_cast<QPixmap>(content->imageData())), Pixels(picture));
}

TEST_F(CopyToClipboardTest, PrivatePixmapIsPngUnderTheClientsType)
{
    const QImage picture = MakePattern(6, 5);
    // The two pictures differ in size, 6x5 and 9x2, so swapping them cannot pass the pixel
    // comparisons below.
    const QImage privatePicture = MakePattern(9, 2);
    ExpectIdentity(client, 1);
    CopyToClipboard(client, QPixmap::fromImage(picture), QPixmap::fromImage(privatePicture));
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    const QString privateType = PrivateTypeFor(ClientName, ClientNumber);
    // Image data and the private type are checked by name below, which leaves room for exactly one
    // more format.
    EXPECT_EQ(content->formats().size(), 3);
    EXPECT_TRUE(content->hasFormat(ImageFormat));
    ASSERT_TRUE(content->hasFormat(privateType));
    const QByteArray png = content->data(privateType);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    EXPECT_EQ(Pixels(decoded), Pixels(privatePicture));
    EXPECT_EQ(Pixels(qvariant_cast<QPixmap>(content->imageData())), Pixels(picture));
}

TEST_F(CopyToClipboardTest, NullImageLeavesEarlierContentAndAsksNothing)
{
    CopyToClipboard(client, std::string("kept"));
    const QMimeData* before = ClipboardContent();
    // The private pixmap is valid here, so the null image alone must be what stops the copy.
    CopyToClipboard(client, QPixmap(), QPixmap::fromImage(MakePattern(3, 3)));
    const QMimeData* after = ClipboardContent();
    // Compares addresses only; the contents are read through the newer pointer, since the older
    // object would be gone had the clipboard been set again.
    EXPECT_EQ(after, before);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->data(SceneItemsMimeType), QByteArray("kept"));
    EXPECT_FALSE(after->hasImage());
}

TEST_F(CopyToClipboardTest, SceneItemsReplaceAnImage)
{
    ExpectIdentity(client, 1);
    // With a private pixmap the image is offered under the client's type too, so the exact list
    // below also shows that this type does not outlive the replacement.
    CopyToClipboard(client, QPixmap::fromImage(MakePattern(4, 4)), QPixmap::fromImage(MakePattern(2, 2)));
    CopyToClipboard(client, std::string("items"));
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->formats(), QStringList{SceneItemsMimeType});
    EXPECT_FALSE(content->hasImage());
}

TEST_F(CopyToClipboardTest, AnImageReplacesSceneItems)
{
    CopyToClipboard(client, std::string("items"));
    CopyToClipboard(client, QPixmap::fromImage(MakePattern(4, 4)), QPixmap());
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->hasFormat(SceneItemsMimeType));
    EXPECT_TRUE(content->hasImage());
}

TEST_F(CopyToClipboardTest, ReplacesContentOfOtherPrograms)
{
    Content().Data(QStringLiteral("text/plain"), "other").Put();
    CopyToClipboard(client, std::string("items"));
    EXPECT_FALSE(ClipboardContent()->hasFormat(QStringLiteral("text/plain")));
}

// A QByteArray holds fewer than 2 GiB; a longer string must not be cut silently.
TEST_F(CopyToClipboardTest, SceneItemsTooLongForQtAreRefusedWithoutTouchingTheClipboard)
{
    CopyToClipboard(client, std::string("kept"));
    // The cast comes before the addition, which would overflow an int. The length is 2147483649,
    // which no longer fits an int, and the test really allocates that much memory.
    const std::string huge(static_cast<size_t>(std::numeric_limits<int>::max()) + 2, 'x');
    EXPECT_THROW(CopyToClipboard(client, huge), std::length_error);
    // The refusal has to come before the clipboard is changed, or "kept" would be lost.
    EXPECT_EQ(ClipboardContent()->data(SceneItemsMimeType), QByteArray("kept"));
}

} // namespace
} // namespace PhotoUtilTest

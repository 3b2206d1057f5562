// The private pixmap of an image copy: kept as a pixmap, encoded as PNG once
// from the moment of the copy, and pasted in the copying process as it is.
#include "ClipboardTestSupport.h"
#include "PrivatePixmapPictures.h"

#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"
#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::CopyToClipboard;
using Vexaro::PhotoUtil::ImageCopyMimeData;
using Vexaro::PhotoUtil::KeptPrivatePixmap;

const QString ImageFormat = QStringLiteral("application/x-qt-image");
const QString PngFormat = QStringLiteral("image/png");

uint64_t Encodes()
{
    return Vexaro::PhotoUtil::PngEncodeCount();
}

class PrivatePixmapCopy : public ::testing::Test
{
protected:
    void SetUp() override { ClearClipboard(); }
    void TearDown() override { ClearClipboard(); }

    // The copy as the host makes it, under the suite's client identity.
    void Copy(const QPixmap& pixmap, const QPixmap& privatePixmap)
    {
        ExpectIdentity(client, 1);
        CopyToClipboard(client, pixmap, privatePixmap);
        ::testing::Mock::VerifyAndClearExpectations(&client);
    }

    const QString privateType = PrivateTypeFor(ClientName, ClientNumber);
    const QImage picture = MakePattern(6, 5, QImage::Format_RGB32);
    const QImage privatePicture = TranslucentPremultiplied(37, 23);
    StrictClient client;
};

TEST_F(PrivatePixmapCopy, CopyEncodesEachPictureOnceAndEveryRequestIsServedFromThoseBytes)
{
    const QPixmap pixmap = QPixmap::fromImage(picture);
    const QPixmap privatePixmap = QPixmap::fromImage(privatePicture);
    const uint64_t before = Encodes();
    Copy(pixmap, privatePixmap);
    // Two pictures, two encodes, both started by the copy itself.
    EXPECT_EQ(Encodes(), before + 2);

    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->formats(), (QStringList{ImageFormat, PngFormat, privateType}));
    for (const QString& listed : content->formats()) {
        EXPECT_TRUE(content->hasFormat(listed)) << listed.toStdString();
    }
    for (const QString& other : {QStringLiteral("text/plain"), PrivateTypeFor(ClientName, ClientNumber + 1)}) {
        EXPECT_FALSE(content->hasFormat(other)) << other.toStdString();
        EXPECT_TRUE(content->data(other).isEmpty()) << other.toStdString();
    }

    const QByteArray first = content->data(privateType);
    EXPECT_EQ(DecodedPng(first), DecodedPng(EagerPng(privatePixmap)));
    EXPECT_EQ(content->data(privateType), first);
    const QByteArray png = content->data(PngFormat);
    EXPECT_EQ(DecodedPng(png), DecodedPng(EagerPng(pixmap)));
    // Qt's image data asked for as bytes, as a platform plugin asks: the same PNG.
    EXPECT_EQ(content->data(ImageFormat), png);
    EXPECT_EQ(Encodes(), before + 2);
    EXPECT_EQ(Pixels(qvariant_cast<QPixmap>(content->imageData())), Pixels(picture));
}

TEST_F(PrivatePixmapCopy, OnePictureAsBothPixmapsIsEncodedOnceForEveryType)
{
    const QPixmap pixmap = QPixmap::fromImage(privatePicture);
    const uint64_t before = Encodes();
    Copy(pixmap, pixmap);
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    const QByteArray png = content->data(PngFormat);
    EXPECT_EQ(content->data(privateType), png);
    EXPECT_EQ(content->data(PngFormat), png);
    EXPECT_EQ(Encodes(), before + 1);
    EXPECT_EQ(DecodedPng(png), DecodedPng(EagerPng(pixmap)));
}

TEST_F(PrivatePixmapCopy, OwnCopyPastesTheVeryPixelsWithoutAnEncode)
{
    const QPixmap privatePixmap = QPixmap::fromImage(privatePicture);
    Copy(QPixmap::fromImage(picture), privatePixmap);
    const uint64_t before = Encodes();

    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image);
    ExpectIdentity(client, 1);
    const QPixmap pasted = PastePixmap(client);
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), privatePicture);
    // Not a decoded copy: the pixmap the host copied, shared.
    EXPECT_EQ(pasted.cacheKey(), privatePixmap.cacheKey());
    EXPECT_EQ(Encodes(), before);
}

TEST_F(PrivatePixmapCopy, HostMayDropItsPixmapsAfterTheCopy)
{
    {
        QPixmap pixmap = QPixmap::fromImage(picture);
        QPixmap privatePixmap = QPixmap::fromImage(privatePicture);
        Copy(pixmap, privatePixmap);
        // The host draws on its pixmap after the copy, then lets it go.
        privatePixmap.fill(Qt::red);
    }
    ExpectIdentity(client, 1);
    const QPixmap pasted = PastePixmap(client);
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), privatePicture);
    EXPECT_EQ(DecodedPng(ClipboardContent()->data(privateType)),
              DecodedPng(EagerPng(QPixmap::fromImage(privatePicture))));
    EXPECT_EQ(Pixels(qvariant_cast<QPixmap>(ClipboardContent()->imageData())), Pixels(picture));
}

// Which identity pastes the copy's private pixmap in this process; any
// other pastes Qt's image data beside it, and nothing is encoded either way.
struct IdentityCase
{
    const char* name;
    std::string clientName;
    int32_t number;
    bool getsPrivatePixmap;
};

void PrintTo(const IdentityCase& c, std::ostream* out)
{
    *out << c.name;
}

const IdentityCase IdentityCases[] = {
    {"SameNameAndNumber", ClientName, ClientNumber, true},
    {"AnotherNumber", ClientName, ClientNumber + 1, false},
    {"AnotherName", "Viewer", ClientNumber, false},
};

class PrivatePixmapPasteByIdentity : public PrivatePixmapCopy, public ::testing::WithParamInterface<IdentityCase>
{
};

TEST_P(PrivatePixmapPasteByIdentity, OnlyTheCopyingIdentityGetsThePrivatePixmap)
{
    const IdentityCase& c = GetParam();
    Copy(QPixmap::fromImage(picture), QPixmap::fromImage(privatePicture));
    const uint64_t before = Encodes();
    ExpectIdentity(client, 1, c.clientName, c.number);
    const QPixmap pasted = PastePixmap(client);
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(Pixels(pasted), Pixels(c.getsPrivatePixmap ? privatePicture : picture));
    EXPECT_EQ(Encodes(), before);
}

INSTANTIATE_TEST_SUITE_P(Identities, PrivatePixmapPasteByIdentity, ::testing::ValuesIn(IdentityCases),
                         [](const ::testing::TestParamInfo<IdentityCase>& info) { return info.param.name; });

// The own copy is told by its type, as every paste tells the private pixmap:
// another identity that spells the same type ("a-1-" with 2 and "a-1" with -2
// both give "...-a-1--2-pixmap") pastes it too, asking its name and number once.
TEST_F(PrivatePixmapCopy, AnotherIdentitySpellingTheSameTypeGetsThePrivatePixmap)
{
    ASSERT_EQ(PrivateTypeFor("a-1-", 2), PrivateTypeFor("a-1", -2));
    StrictClient copier;
    ExpectIdentity(copier, 1, "a-1-", 2);
    CopyToClipboard(copier, QPixmap::fromImage(picture), QPixmap::fromImage(privatePicture));
    const uint64_t before = Encodes();
    ExpectIdentity(client, 1, "a-1", -2);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(privatePicture));
    EXPECT_EQ(Encodes(), before);
}

// KeptPrivatePixmap answers only for one of our own contents holding exactly the type.
struct KeptCase
{
    const char* name;
    std::unique_ptr<QMimeData> (*make)(const QPixmap& privatePixmap);
    bool kept;
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.name;
}

const KeptCase KeptCases[] = {
    {"OwnContentOfTheType",
     [](const QPixmap& p) -> std::unique_ptr<QMimeData> {
         return std::make_unique<ImageCopyMimeData>(p, p, ClientName, ClientNumber);
     },
     true},
    {"OwnContentOfAnotherNumber",
     [](const QPixmap& p) -> std::unique_ptr<QMimeData> {
         return std::make_unique<ImageCopyMimeData>(p, p, ClientName, ClientNumber + 1);
     },
     false},
    {"OwnContentOfAnotherName",
     [](const QPixmap& p) -> std::unique_ptr<QMimeData> {
         return std::make_unique<ImageCopyMimeData>(p, p, "Viewer", ClientNumber);
     },
     false},
    {"OwnContentWithoutAPrivatePixmap",
     [](const QPixmap& p) -> std::unique_ptr<QMimeData> {
         return std::make_unique<ImageCopyMimeData>(p, QPixmap(), ClientName, ClientNumber);
     },
     false},
    {"PlainContentWithTheTypesPng",
     [](const QPixmap& p) {
         auto content = std::make_unique<QMimeData>();
         content->setData(PrivateTypeFor(ClientName, ClientNumber), EagerPng(p));
         content->setImageData(QVariant(p));
         return content;
     },
     false},
    {"NoContent", [](const QPixmap&) { return std::unique_ptr<QMimeData>(); }, false},
};

class KeptPrivatePixmapOf : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P(KeptPrivatePixmapOf, AnswersOnlyForOurContentOfExactlyThatType)
{
    const QPixmap privatePixmap = QPixmap::fromImage(TranslucentPremultiplied(5, 4));
    const std::unique_ptr<QMimeData> content = GetParam().make(privatePixmap);
    const uint64_t before = Encodes();
    const std::optional<QPixmap> kept = KeptPrivatePixmap(content.get(), PrivateTypeFor(ClientName, ClientNumber));
    ASSERT_EQ(kept.has_value(), GetParam().kept);
    if (kept) {
        EXPECT_EQ(kept->toImage(), privatePixmap.toImage());
    }
    EXPECT_EQ(Encodes(), before);
}

INSTANTIATE_TEST_SUITE_P(Contents, KeptPrivatePixmapOf, ::testing::ValuesIn(KeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return info.param.name; });

} // namespace
} // namespace PhotoUtilTest

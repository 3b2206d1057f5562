// The clipboard exchange against other processes on a real X server: xclip,
// which nobody here wrote, and a second instance of this program.
#include "X11Suite.h"

#include "support/TestFiles.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::SceneItemsMimeType;

// TakeClipboard claims the clipboard under this type. No test offers it, so it cannot be mistaken
// for content that a test put there.
const QString Marker = QStringLiteral("application/x-photoutil-test-marker");

// Gives 8 + 256 + 3 = 267 bytes with zeros at the start, inside and at the end. A path that treats
// the bytes as a C string, trims the tail or converts text would change the length or a value.
std::string AllBytesWithZeros()
{
    // The length is passed because the literal begins with a zero; without it the string would
    // start out empty.
    std::string bytes("\0scene\0\0", 8);
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes + std::string(3, '\0');
}

// A test lets xclip or the library fill the clipboard and then reads it from the other side. There
// is one xclip at a time, stopped in TearDown while the folder with its input still exists.
class X11Clipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start each test as the clipboard's owner, so that nothing an earlier
        // test left there can pass for what this one offers.
        ASSERT_TRUE(TakeClipboard()) << "this process could not take the clipboard";
    }

    static bool TakeClipboard() { return PhotoUtilTest::TakeClipboard(Marker); }

    void TearDown() override { xclip.Stop(); }

    static QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

    // xclip takes the clipboard, offering the bytes under one target; returns
    // once this process sees the offer.
    void Offer(const QString& target, const QByteArray& bytes)
    {
        const QString path = folder.Write(QStringLiteral("offer"), bytes);
        ASSERT_FALSE(path.isEmpty());
        // With -quiet xclip stays in the foreground, so the started process is itself the
        // clipboard's owner and Stop() ends the offer. Otherwise it would go on in a forked child
        // that this object does not hold.
        ASSERT_TRUE(xclip.Start(QStringLiteral("xclip"),
                                {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                 QStringLiteral("-t"), target, QStringLiteral("-i"), path}))
            << xclip.Describe().toStdString();
        // Losing ownership is part of the condition: while this process owns the clipboard,
        // mimeData() returns its own content. The target must also be listed, so content from some
        // other owner does not end the wait.
        ASSERT_TRUE(SpinUntil([&] {
            const QMimeData* content = Clipboard()->mimeData(QClipboard::Clipboard);
            return !Clipboard()->ownsClipboard() && content != nullptr && content->formats().contains(target);
        })) << "xclip's offer never showed: "
            << xclip.Describe().toStdString();
    }

    // What `xclip -o` reads from the clipboard under a target, while this process serves it.
    QByteArray XclipReads(const QString& target)
    {
        const ProcessOutcome outcome = XclipOutput(target);
        EXPECT_TRUE(outcome.finished && outcome.exitCode == 0) << outcome.Describe().toStdString();
        return outcome.out;
    }

    // The mock's expectation has to stand before the library call, so it is set here and not in
    // the tests. PastePixmap does the same; PasteSceneItems sets none.
    ClipboardDataKind Probe()
    {
        ExpectIdentity(client, 1);
        return PhotoUtilTest::Probe(client);
    }

    QPixmap PastePixmap()
    {
        ExpectIdentity(client, 1);
        return PhotoUtilTest::PastePixmap(client);
    }

    std::string PasteSceneItems() { return PhotoUtilTest::PasteSceneItems(client); }

    TestFolder folder;
    BackgroundProcess xclip;
    StrictClient client;
};

TEST_F(X11Clipboard, XclipPngIsAnImageWithTheSamePixels)
{
    const QImage picture = MakePattern(23, 17);
    Offer(QStringLiteral("image/png"), Encode(picture, "PNG"));
    EXPECT_EQ(Probe(), ClipboardDataKind::Image);
    const QPixmap pixmap = PastePixmap();
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(Pixels(pixmap), Pixels(picture));
}

TEST_F(X11Clipboard, XclipSceneItemsArriveWithEveryByte)
{
    const std::string bytes = AllBytesWithZeros();
    Offer(SceneItemsMimeType, QByteArray::fromStdString(bytes));
    EXPECT_EQ(Probe(), ClipboardDataKind::SceneItems);
    EXPECT_EQ(PasteSceneItems(), bytes);
}

// The private type is the sole image target offered, without image/png beside it, so the pixmap
// cannot have come from a public image format.
TEST_F(X11Clipboard, XclipOfferingOurPrivateTypeIsPastedAsOurPixmap)
{
    const QImage picture = MakePattern(9, 14);
    Offer(OwnPrivateType, Encode(picture, "PNG"));
    EXPECT_EQ(Probe(), ClipboardDataKind::Image);
    EXPECT_EQ(Pixels(PastePixmap()), Pixels(picture));
}

struct UriCase
{
    const char* name;
    // The list xclip offers; FILE stands for a PNG file of the test, TEXT for a text file.
    const char* list;
    ClipboardDataKind probe;
    bool pastesTheFile;
};

// googletest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const UriCase& c, std::ostream* out)
{
    *out << c.name;
}

const UriCase UriCases[] = {
    {"LocalImageFile", "FILE\r\n", ClipboardDataKind::Image, true},
    {"RemoteThenLocalImageFile", "https://example.com/a.png\r\nFILE\r\n", ClipboardDataKind::Image, true},
    {"RemoteOnly", "https://example.com/a.png\r\n", ClipboardDataKind::NoData, false},
    {"NotAnImageOnly", "TEXT\r\n", ClipboardDataKind::NoData, false},
    {"FileOnAnotherHostOnly", "file://server/share/a.png\r\n", ClipboardDataKind::NoData, false},
};

class X11UriList : public X11Clipboard, public ::testing::WithParamInterface<UriCase>
{
};

TEST_P(X11UriList, OnlyLocalImageFilesArePasted)
{
    const UriCase& c = GetParam();
    const QImage picture = MakePattern(12, 7);
    const QString png = folder.Save(QStringLiteral("picture.png"), picture, "PNG");
    const QString text = folder.Write(QStringLiteral("notes.txt"), "not a picture");
    QString list = QString::fromUtf8(c.list);
    list.replace(QStringLiteral("FILE"), QUrl::fromLocalFile(png).toString(QUrl::FullyEncoded));
    list.replace(QStringLiteral("TEXT"), QUrl::fromLocalFile(text).toString(QUrl::FullyEncoded));
    Offer(QStringLiteral("text/uri-list"), list.toUtf8());

    EXPECT_EQ(Probe(), c.probe);
    const QPixmap pixmap = PastePixmap();
    if (c.pastesTheFile) {
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(Pixels(pixmap), Pixels(picture));
    } else {
        EXPECT_TRUE(pixmap.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, X11UriList, ::testing::ValuesIn(UriCases),
                         [](const ::testing::TestParamInfo<UriCase>& info) { return info.param.name; });

TEST_F(X11Clipboard, CopiedImageIsReadByXclipAndPrivatePixmapOnlyBySameApplication)
{
    const QImage picture = MakePattern(31, 19, QImage::Format_RGB32);
    // The sizes differ, 31x19 against 13x11, so a paste of the wrong picture cannot compare equal.
    const QImage privatePicture = MakePattern(13, 11);
    // The expectation belongs to the copy alone: it is checked and cleared right after, before
    // other processes ask for the data.
    ExpectIdentity(client, 1);
    Vexaro::PhotoUtil::CopyToClipboard(client, QPixmap::fromImage(picture), QPixmap::fromImage(privatePicture));
    ::testing::Mock::VerifyAndClearExpectations(&client);

    const QList<QByteArray> targets = XclipReads(QStringLiteral("TARGETS")).split('\n');
    EXPECT_TRUE(targets.contains("image/png"));
    EXPECT_TRUE(targets.contains(OwnPrivateType.toUtf8()));

    QImage read;
    ASSERT_TRUE(read.loadFromData(XclipReads(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(Pixels(read), Pixels(picture));

    const PasteReport same = PasteInAnotherProcess(ClientName, ClientNumber);
    ASSERT_TRUE(same.ran) << same.failure.toStdString();
    EXPECT_EQ(same.probe, static_cast<int>(ClipboardDataKind::Image));
    EXPECT_EQ(same.callbacks, 1);
    ASSERT_FALSE(same.nullPixmap);
    EXPECT_EQ(same.pixels, Pixels(privatePicture));

    // Each pair differs from the owner in one field, first the number, then the name. Either
    // difference is enough to lose the private pixmap, yet the probe still says image and the
    // public picture arrives.
    for (const auto& [name, number] :
         {std::pair<std::string, int32_t>{ClientName, ClientNumber + 1}, {"Viewer", ClientNumber}}) {
        const PasteReport other = PasteInAnotherProcess(name, number);
        ASSERT_TRUE(other.ran) << other.failure.toStdString();
        EXPECT_EQ(other.probe, static_cast<int>(ClipboardDataKind::Image)) << name << number;
        EXPECT_EQ(other.callbacks, 1);
        ASSERT_FALSE(other.nullPixmap);
        EXPECT_EQ(other.pixels, Pixels(picture)) << name << number;
    }
}

// The bytes are checked twice, raw through xclip and through the library's own paste in a second
// process, so an encoding that the library would undo by itself still shows.
TEST_F(X11Clipboard, CopiedSceneItemsAreReadExactly)
{
    const std::string bytes = AllBytesWithZeros();
    Vexaro::PhotoUtil::CopyToClipboard(client, bytes);
    EXPECT_EQ(XclipReads(SceneItemsMimeType).toStdString(), bytes);

    const PasteReport other = PasteInAnotherProcess(ClientName, ClientNumber);
    ASSERT_TRUE(other.ran) << other.failure.toStdString();
    EXPECT_EQ(other.probe, static_cast<int>(ClipboardDataKind::SceneItems));
    EXPECT_EQ(other.callbacks, 1);
    ASSERT_TRUE(other.sceneItems.has_value());
    EXPECT_EQ(*other.sceneItems, bytes);
}

TEST_F(X11Clipboard, SubscriptionFiresWhenXclipTakesTheClipboard)
{
    int first = 0;
    const QMetaObject::Connection connection =
        Vexaro::PhotoUtil::SubscribeOnClipboardDataChanged([&first] { ++first; });
    ASSERT_TRUE(connection);
    Offer(QStringLiteral("text/plain"), "one");
    EXPECT_TRUE(SpinUntil([&] { return first >= 1; }));

    // After the disconnect a later change reaches only a newer subscription.
    ASSERT_TRUE(QObject::disconnect(connection));
    // The first count may be above one by now, so the value reached is kept and must not move
    // afterwards.
    const int seen = first;
    int second = 0;
    const QMetaObject::Connection next = Vexaro::PhotoUtil::SubscribeOnClipboardDataChanged([&second] { ++second; });
    xclip.Stop();
    Offer(QStringLiteral("text/plain"), "two");
    EXPECT_TRUE(SpinUntil([&] { return second >= 1; }));
    EXPECT_EQ(first, seen);
    // The callback refers to a local variable, so the connection must end before the test returns.
    QObject::disconnect(next);
}

} // namespace
} // namespace PhotoUtilTest

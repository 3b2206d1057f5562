// The paste's two stages when the clipboard changes under them, the absence of
// any cache, and exceptions that belong to the host.
#include "ClipboardTestSupport.h"

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"
#include "fake/FakeNativeClipboard.h"
#include "support/NativeBitmapBlocks.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace PhotoUtilTest {
namespace {

using ::testing::Return;
using ::testing::Throw;

// Another program replacing the clipboard between a presence test and the read:
// the type is listed to the first question only, be it for the list or for
// the type itself.
class VanishingType : public QMimeData
{
public:
    explicit VanishingType(QString type) : m_type(std::move(type)) {}

    // Both overrides share one flag, so whichever is called first uses up the single sighting. The
    // stored bytes stay in the base class: only the listing changes, and data() is not overridden.
    bool hasFormat(const QString& type) const override
    {
        if (type == m_type) {
            // exchange returns the old flag while setting it: the first call sees false and
            // answers true, later ones answer false.
            return !std::exchange(m_asked, true);
        }
        // Qt's own hasFormat searches the virtual formats(), so asking about another type also
        // sets the flag.
        return QMimeData::hasFormat(type);
    }

    QStringList formats() const override
    {
        QStringList all = QMimeData::formats();
        // The first list is handed out whole and only marks the type as seen; each later list
        // lacks it.
        if (std::exchange(m_asked, true)) {
            all.removeAll(m_type);
        }
        return all;
    }

private:
    QString m_type;
    // Mutable because the const overrides have to record that they were asked.
    mutable bool m_asked = false;
};

class PasteStages : public ::testing::Test
{
protected:
    // The clipboard is shared by the whole process, so it is emptied on both sides of a test to
    // keep content from leaking into the next.
    void SetUp() override { ClearClipboard(); }
    void TearDown() override { ClearClipboard(); }

    // The clipboard takes ownership of the content, so callers pass a fresh object and never
    // delete it.
    static void Put(QMimeData* content) { QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard); }

    // The two pictures differ in size, 6x3 against 7x2, so a comparison of pixels also tells which
    // one was pasted.
    const QImage imageData = MakePattern(6, 3, QImage::Format_RGB32);
    const QImage privatePicture = MakePattern(7, 2);
    StrictClient client;
};

TEST_F(PasteStages, SceneItemsGoneBeforeTheReadSkipThePrivatePixmap)
{
    auto* content = new VanishingType(Vexaro::PhotoUtil::SceneItemsMimeType);
    content->setData(Vexaro::PhotoUtil::SceneItemsMimeType, "items");
    // The private picture is there under the matching identity, so getting the 6x3 image back
    // shows that it was passed over.
    content->setData(PrivateTypeFor(ClientName, ClientNumber), Encode(privatePicture, "PNG"));
    content->setImageData(QVariant(imageData));
    Put(content);
    // No identity query: the private type is not even built.
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));
}

TEST_F(PasteStages, PrivatePixmapGoneBeforeTheReadFallsBackToImages)
{
    auto* content = new VanishingType(PrivateTypeFor(ClientName, ClientNumber));
    content->setData(PrivateTypeFor(ClientName, ClientNumber), Encode(privatePicture, "PNG"));
    content->setImageData(QVariant(imageData));
    Put(content);
    // Here the identity is needed once, to spell the private type that then disappears.
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));
}

TEST_F(PasteStages, EveryCallReadsTheClipboardAnew)
{
    Content().SceneItems("first").Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::SceneItems);
    // The one identity query expected above covers both the probe and this paste.
    EXPECT_EQ(PasteSceneItems(client), "first");

    Content().ImageData(QVariant(imageData)).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image);
    // The probe hands nothing on to the paste, so the paste asks for the identity again.
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));

    ClearClipboard();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::NoData);
    ExpectIdentity(client, 1);
    EXPECT_TRUE(PastePixmap(client).isNull());
}

TEST_F(PasteStages, AClientWhoseIdentityChangedNoLongerFindsItsPixmap)
{
    Vexaro::PhotoUtil::CopyToClipboard(client, std::string()); // start from the suite's own content
    ExpectIdentity(client, 1);
    Vexaro::PhotoUtil::CopyToClipboard(client, QPixmap::fromImage(imageData), QPixmap::fromImage(privatePicture));
    // The number is part of the private type, so one higher spells a type the clipboard does not
    // hold and the paste falls back to the 6x3 image.
    ExpectIdentity(client, 1, ClientName, ClientNumber + 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));
    // The original identity still finds the 7x2 picture, so the missed lookup left the content
    // alone.
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(privatePicture));
}

TEST_F(PasteStages, ClientExceptionsReachTheHostAndNoAnswerFollows)
{
    Content().ImageData(QVariant(imageData)).Put();
    EXPECT_CALL(client, GetApplicationName()).WillOnce(Throw(std::runtime_error("host failure")));
    EXPECT_THROW(Vexaro::PhotoUtil::CheckClipboardHasData(client), std::runtime_error);
    ::testing::Mock::VerifyAndClearExpectations(&client);

    // The first expectation was used up and cleared, so the paste gets a throwing answer of its
    // own.
    EXPECT_CALL(client, GetApplicationName()).WillOnce(Throw(std::runtime_error("host failure")));
    const Vexaro::Util::ImageUtils converter;
    EXPECT_THROW(Vexaro::PhotoUtil::GetClipboardData(client, converter), std::runtime_error);
}

TEST_F(PasteStages, CopyWhoseClientThrowsLeavesTheClipboardAsItWas)
{
    Vexaro::PhotoUtil::CopyToClipboard(client, std::string("kept"));
    const QMimeData* before = ClipboardContent();
    EXPECT_CALL(client, GetApplicationName()).WillOnce(Throw(std::runtime_error("host failure")));
    const QPixmap pixmap = QPixmap::fromImage(imageData);
    EXPECT_THROW(Vexaro::PhotoUtil::CopyToClipboard(client, pixmap, pixmap), std::runtime_error);
    // Comparing addresses shows that the same object is still in place, not an equal replacement.
    EXPECT_EQ(ClipboardContent(), before);
    EXPECT_EQ(ClipboardContent()->data(Vexaro::PhotoUtil::SceneItemsMimeType), QByteArray("kept"));
}

// Only the native layer's own error is caught there; anything else, such as a
// failed allocation, passes through the probe and the paste to the host.
TEST_F(PasteStages, OtherNativeFailuresReachTheHost)
{
    ScopedFakeNativeClipboard native;
    native.SetBlock(Vexaro::PhotoUtil::Native::CF_DIB_FORMAT, Dib32(MakePattern(2, 2)));

    native.ThrowOnNext("IsClipboardFormatAvailable", std::make_exception_ptr(std::bad_alloc()));
    ExpectIdentity(client, 1);
    EXPECT_THROW(Vexaro::PhotoUtil::CheckClipboardHasData(client), std::bad_alloc);
    ::testing::Mock::VerifyAndClearExpectations(&client);
    EXPECT_FALSE(native.IsOpen());

    // A block is locked while the clipboard is open, so this failure strikes mid-read and the
    // clipboard has to be closed as the exception unwinds.
    native.ThrowOnNext("GlobalLock", std::make_exception_ptr(std::bad_alloc()));
    ExpectIdentity(client, 1);
    const Vexaro::Util::ImageUtils converter;
    EXPECT_THROW(Vexaro::PhotoUtil::GetClipboardData(client, converter), std::bad_alloc);
    EXPECT_FALSE(native.IsOpen());
}

} // namespace
} // namespace PhotoUtilTest

// Without a Qt GUI application object there is no clipboard: copying does
// nothing, the probe and the paste see an empty clipboard (the native clipboard
// still counts), and a subscription is refused.
#include "ClipboardTestSupport.h"

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"
#include "fake/FakeNativeClipboard.h"
#include "support/ExpectedRecords.h"
#include "support/LogCapture.h"
#include "support/NativeBitmapBlocks.h"
#include "support/TestFiles.h"

#include <PhotoUtil/ImageUtils.h>

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace PhotoUtilTest {
namespace {

using ::testing::_;
using ::testing::Return;

// The two states each parameterised test runs in: no application object at all, or a plain
// QCoreApplication without GUI support.
enum class Application
{
    None,
    CoreOnly,
};

class WithoutGuiApplication : public ::testing::TestWithParam<Application>
{
protected:
    void SetUp() override
    {
        // Created for each test rather than in main, because Qt allows one application object at a
        // time and the None case must run without it.
        if (GetParam() == Application::CoreOnly) {
            m_application = std::make_unique<QCoreApplication>(m_argc, m_argv);
        }
    }

    void TearDown() override { m_application.reset(); }

    // Runs one probe and returns its answer, requiring the name, the number and the callback
    // exactly once each. The expectations are verified and cleared before returning, so a missing
    // call is reported here and not at the end of the test.
    ClipboardDataKind ProbeOnce()
    {
        EXPECT_CALL(client, GetApplicationName()).WillOnce(Return(ClientName));
        EXPECT_CALL(client, GetApplicationNumber()).WillOnce(Return(ClientNumber));
        // Starts at -1 rather than at NoData, so a probe that never calls back cannot pass for one
        // that answered "no data".
        auto kind = static_cast<ClipboardDataKind>(-1);
        EXPECT_CALL(client, OnClipboardHasData(_)).WillOnce(::testing::SaveArg<0>(&kind));
        Vexaro::PhotoUtil::CheckClipboardHasData(client);
        ::testing::Mock::VerifyAndClearExpectations(&client);
        return kind;
    }

    StrictClient client;

private:
    // QCoreApplication keeps references to argc and argv, so these must outlive it. Being declared
    // before m_application, they are destroyed after it.
    int m_argc = 1;
    char m_name[8] = "noapp";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_application;
};

TEST_P(WithoutGuiApplication, CopyingSceneItemsDoesNothing)
{
    // The strict client has no expectations, so the test fails if copying so much as asks for the
    // application's name.
    Vexaro::PhotoUtil::CopyToClipboard(client, std::string("items"));
}

TEST_P(WithoutGuiApplication, ProbeAnswersNoData)
{
    EXPECT_EQ(ProbeOnce(), ClipboardDataKind::NoData);
}

TEST_P(WithoutGuiApplication, ProbeStillSeesTheNativeBitmap)
{
    ScopedFakeNativeClipboard native;
    // The pixels are left uninitialised because the probe's answer depends on the bitmap being
    // there, not on what it shows.
    native.SetBlock(Vexaro::PhotoUtil::Native::CF_DIB_FORMAT, Dib32(QImage(2, 2, QImage::Format_ARGB32)));
    EXPECT_EQ(ProbeOnce(), ClipboardDataKind::Image);
}

TEST_P(WithoutGuiApplication, SubscriptionIsRefused)
{
    // A refused subscription is an invalid connection, which converts to false.
    EXPECT_FALSE(Vexaro::PhotoUtil::SubscribeOnClipboardDataChanged([] {}));
}

INSTANTIATE_TEST_SUITE_P(Applications, WithoutGuiApplication,
                         ::testing::Values(Application::None, Application::CoreOnly),
                         [](const ::testing::TestParamInfo<Application>& info) {
                             return info.param == Application::None ? "NoApplication" : "CoreApplicationOnly";
                         });

// Qt itself refuses any QPixmap, even a null one, before an application object
// exists; these need at least a QCoreApplication.
class CoreApplicationOnly : public ::testing::Test
{
protected:
    int argc = 1;
    char name[8] = "noapp";
    char* argv[2] = {name, nullptr};
    // Declared after argc and argv, which it refers to, and before the test body creates its first
    // QPixmap.
    QCoreApplication application{argc, argv};
    StrictClient client;
};

TEST_F(CoreApplicationOnly, CopyingAnImageDoesNothing)
{
    Vexaro::PhotoUtil::CopyToClipboard(client, QPixmap(), QPixmap());
}

TEST_F(CoreApplicationOnly, PasteDeliversANullPixmap)
{
    EXPECT_CALL(client, GetApplicationName()).WillOnce(Return(ClientName));
    EXPECT_CALL(client, GetApplicationNumber()).WillOnce(Return(ClientNumber));
    QPixmap pasted = QPixmap();
    // The pixmap starts out null, so only this flag tells a delivered null pixmap from a callback
    // that never came.
    bool called = false;
    EXPECT_CALL(client, OnClipboardPixmap(_)).WillOnce([&](const QPixmap& pixmap) {
        called = true;
        pasted = pixmap;
    });
    const Vexaro::Util::ImageUtils converter;
    Vexaro::PhotoUtil::GetClipboardData(client, converter);
    EXPECT_TRUE(called);
    EXPECT_TRUE(pasted.isNull());
}

// Loading a pixmap would need Qt's platform: the null pixmap and one record
// instead of the end of the process.
TEST_F(CoreApplicationOnly, LoadPixmapGivesTheNullPixmapAndOneWarning)
{
    TestFolder folder;
    const QImage picture(3, 2, QImage::Format_RGB32);
    const QString path = folder.Save("in.png", picture, "PNG");
    // Without a saved picture the file round would be testing a missing file, so the test stops
    // here.
    ASSERT_FALSE(path.isEmpty());
    const LogRecord warning = Expected::LoadPixmapWithoutGuiApplication();
    // Both overloads are covered, the one taking a path and the one taking encoded bytes. Each
    // would give a picture if an application with a GUI were running.
    for (const bool fromFile : {true, false}) {
        // A new capture for each round keeps the first round's warning out of the second, so each
        // must write exactly one.
        LogCapture capture;
        const QPixmap pixmap = fromFile ? Vexaro::PhotoUtil::ImageUtils::LoadPixmap(path)
                                        : Vexaro::PhotoUtil::ImageUtils::LoadPixmap(Encode(picture, "PNG"));
        EXPECT_TRUE(pixmap.isNull());
        EXPECT_EQ(capture.Records(), std::vector<LogRecord>{warning}) << (fromFile ? "file" : "bytes");
    }
}

} // namespace
} // namespace PhotoUtilTest

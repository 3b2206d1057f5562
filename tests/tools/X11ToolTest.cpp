// photoutil across processes on a real X server, against xclip: what one
// process copies another pastes, xclip reads what photoutil serves and
// photoutil pastes what xclip serves.
#include "ChildProcess.h"
#include "ToolRunner.h"
#include "XvfbServer.h"

#include "ToolClient.h"
#include "support/TestFiles.h"

#include <PhotoUtil/Clipboard/Clipboard.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using PhotoUtilTest::Encode;
using PhotoUtilTest::MakePattern;
using PhotoUtilTest::TestFolder;
using PhotoUtilToolTest::Child;
using PhotoUtilToolTest::ChildEnvironment;
using PhotoUtilToolTest::Comparable;
using PhotoUtilToolTest::DecodePng;
using PhotoUtilToolTest::Finished;
using PhotoUtilToolTest::PlainLines;
using PhotoUtilToolTest::ReadPicture;
using PhotoUtilToolTest::RunChild;
using PhotoUtilToolTest::ToolPath;
using PhotoUtilToolTest::XvfbServer;

const QString ClipboardSelection = QStringLiteral("clipboard");

class ToolOnX11 : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new XvfbServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_server->Display().isEmpty()) << s_server->Problem().toStdString();
        ASSERT_TRUE(m_folder.IsValid());
        m_mainPath = m_folder.Save("main.png", m_main, "PNG");
        m_privatePath = m_folder.Save("private.png", m_private, "PNG");
        ASSERT_FALSE(m_mainPath.isEmpty());
        ASSERT_FALSE(m_privatePath.isEmpty());
    }

    static QProcessEnvironment Environment() { return ChildEnvironment(s_server->Display()); }

    static Finished Tool(const QStringList& arguments, const QByteArray& input = {})
    {
        return RunChild(ToolPath(), arguments, Environment(), input);
    }

    // A photoutil that keeps serving, started once its copy is done.
    static std::unique_ptr<Child> StartTool(const QStringList& arguments, const QByteArray& input = {})
    {
        auto child = std::make_unique<Child>(ToolPath(), arguments, Environment(), input);
        EXPECT_TRUE(child->WaitForOutput("Copied ")) << child->Err().toStdString();
        return child;
    }

    static Finished Xclip(const QStringList& arguments)
    {
        return RunChild(QStringLiteral("xclip"), QStringList{"-selection", ClipboardSelection} + arguments,
                        Environment());
    }

    static QStringList Targets()
    {
        return QString::fromUtf8(Xclip({"-o", "-t", "TARGETS"}).out).split('\n', Qt::SkipEmptyParts);
    }

    // xclip serving data under one target, in the foreground so the test can end it.
    static std::unique_ptr<Child> StartXclip(const QString& target, const QByteArray& data)
    {
        auto child = std::make_unique<Child>(
            QStringLiteral("xclip"), QStringList{"-selection", ClipboardSelection, "-i", "-quiet", "-t", target},
            Environment(), data);
        const QDeadlineTimer deadline(10000);
        while (!Targets().contains(target) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        EXPECT_TRUE(Targets().contains(target)) << "xclip did not take the clipboard";
        return child;
    }

    static QByteArray Probe() { return Tool({"probe"}).out.trimmed(); }

    static XvfbServer* s_server;
    TestFolder m_folder;
    const QImage m_main = MakePattern(12, 9, QImage::Format_RGB32);
    const QImage m_private = MakePattern(7, 5, QImage::Format_RGB32).mirrored(true, false);
    QString m_mainPath;
    QString m_privatePath;
};

XvfbServer* ToolOnX11::s_server = nullptr;

struct PasteSide
{
    const char* label;
    QStringList globals;
    bool pastesPrivate;
};

class CopyToAnotherProcess : public ToolOnX11, public ::testing::WithParamInterface<PasteSide>
{
};

TEST_P(CopyToAnotherProcess, PastesThePrivatePixmapOnlyInTheSameApplication)
{
    const PasteSide& side = GetParam();
    auto copy = StartTool(
        {"--app-name", "Editor", "--app-number", "4", "copy", m_mainPath, "--private", m_privatePath, "--serve", "60"});

    const auto probe = Tool(side.globals + QStringList{"probe"});
    EXPECT_EQ(probe.code, 0) << probe.err.toStdString();
    EXPECT_EQ(probe.out, "Image\n");

    const QString out = m_folder.Path("pasted.png");
    const auto paste = Tool(side.globals + QStringList{"paste", out});
    ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
    const QImage& expected = side.pastesPrivate ? m_private : m_main;
    EXPECT_EQ(paste.out, QStringLiteral("Image %1x%2\n").arg(expected.width()).arg(expected.height()).toUtf8());
    EXPECT_EQ(ReadPicture(out), Comparable(expected));

    // Another program takes the clipboard: the copy notices and ends by itself.
    auto other = StartXclip("text/plain", "taken");
    const auto ended = copy->Finish(10000);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    EXPECT_TRUE(ended.out.contains("Another program took the clipboard; stopped serving")) << ended.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sides, CopyToAnotherProcess,
    ::testing::Values(PasteSide{"SameApplication", {"--app-name", "Editor", "--app-number", "4"}, true},
                      PasteSide{"OtherNumber", {"--app-name", "Editor", "--app-number", "3"}, false},
                      PasteSide{"OtherName", {"--app-name", "Viewer", "--app-number", "4"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolOnX11, XclipReadsThePngAndThePrivateType)
{
    auto copy = StartTool({"copy", m_mainPath, "--private", m_privatePath, "--serve", "60"});
    PhotoUtilTool::ToolClient client{PhotoUtilTool::GlobalOptions{}};
    const QString privateType = Vexaro::PhotoUtil::PrivatePixmapMimeType(client);

    const QStringList targets = Targets();
    EXPECT_TRUE(targets.contains("image/png")) << targets.join(' ').toStdString();
    EXPECT_TRUE(targets.contains(privateType)) << targets.join(' ').toStdString();

    const auto png = Xclip({"-o", "-t", "image/png"});
    ASSERT_EQ(png.code, 0);
    EXPECT_EQ(DecodePng(png.out.toStdString()), Comparable(m_main));

    const auto own = Xclip({"-o", "-t", privateType});
    ASSERT_EQ(own.code, 0);
    EXPECT_EQ(DecodePng(own.out.toStdString()), Comparable(m_private));
}

TEST_F(ToolOnX11, SceneItemsWithZeroBytesCrossWhole)
{
    const QByteArray items("a\0b\0c\xff", 6);
    auto copy = StartTool({"copy-items", "-", "--serve", "60"}, items);
    EXPECT_EQ(copy->Out(), "Copied SceneItems 6 bytes\n");

    EXPECT_EQ(Probe(), "SceneItems");
    const auto paste = Tool({"paste", "-"});
    ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(paste.out, items);
    EXPECT_EQ(PlainLines(paste.err), QStringList{"SceneItems 6 bytes"});

    const auto xclip = Xclip({"-o", "-t", Vexaro::PhotoUtil::SceneItemsMimeType});
    EXPECT_EQ(xclip.out, items);

    // Another photoutil copy takes over; the first one stops serving.
    auto second = StartTool({"copy", m_mainPath, "--serve", "60"});
    const auto ended = copy->Finish(10000);
    EXPECT_EQ(ended.code, 0);
    EXPECT_TRUE(ended.out.contains("Another program took the clipboard")) << ended.out.toStdString();
    EXPECT_EQ(Probe(), "Image");
}

struct Offer
{
    const char* label;
    QString target;
    // The data xclip serves, from the test's folder and pictures.
    std::function<QByteArray(const TestFolder&, const QImage&)> data;
    QByteArray probe;
    int pasteCode;
    bool pastesPicture; // else the bytes xclip serves, or nothing on NoData
};

class PasteFromXclip : public ToolOnX11, public ::testing::WithParamInterface<Offer>
{
};

TEST_P(PasteFromXclip, GivesWhatXclipOffers)
{
    const Offer& offer = GetParam();
    const QByteArray data = offer.data(m_folder, m_main);
    auto xclip = StartXclip(offer.target, data);

    EXPECT_EQ(Probe(), offer.probe);
    const QString out = m_folder.Path("pasted.out");
    const auto paste = Tool({"paste", out});
    EXPECT_EQ(paste.code, offer.pasteCode) << paste.err.toStdString();
    if (offer.pasteCode != 0) {
        EXPECT_EQ(paste.out, "NoData\n");
        EXPECT_FALSE(QFileInfo::exists(out));
        return;
    }
    if (offer.pastesPicture) {
        EXPECT_EQ(paste.out, "Image 12x9\n");
        EXPECT_EQ(ReadPicture(out), Comparable(m_main));
    } else {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offers, PasteFromXclip,
    ::testing::Values(
        Offer{"Png", "image/png", [](const TestFolder&, const QImage& picture) { return Encode(picture, "PNG"); },
              "Image", 0, true},
        Offer{"LocalFileUrl", "text/uri-list",
              [](const TestFolder& folder, const QImage& picture) {
                  return QUrl::fromLocalFile(folder.Save("offered.png", picture, "PNG")).toEncoded() + "\r\n";
              },
              "Image", 0, true},
        Offer{"SceneItems", "application/x-vexaro-pe-scene-items",
              [](const TestFolder&, const QImage&) { return QByteArray("x\0y\0", 4); }, "SceneItems", 0, false},
        Offer{"PlainTextOnly", "text/plain", [](const TestFolder&, const QImage&) { return QByteArray("words"); },
              "NoData", 1, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolOnX11, CopyServesForTheSecondsGivenAndTheContentLeavesWithIt)
{
    Child copy(ToolPath(), {"copy", m_mainPath, "--serve", "0.5"}, Environment());
    ASSERT_TRUE(copy.WaitForOutput("Copied Image 12x9"));
    EXPECT_EQ(Probe(), "Image");
    const auto ended = copy.Finish(10000);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(ended.out, "Copied Image 12x9\nServed for 0.5 seconds; stopped serving\n");
    EXPECT_EQ(Probe(), "NoData");
}

TEST_F(ToolOnX11, WatchPrintsOneLinePerChange)
{
    Child watch(ToolPath(), {"watch", "--count", "2", "--timeout", "30"}, Environment());
    ASSERT_TRUE(watch.WaitForError("Watching the clipboard for changes")) << watch.Err().toStdString();

    auto first = StartXclip("text/plain", "one");
    ASSERT_TRUE(watch.WaitForOutput("changed\n"));
    auto second = StartXclip("text/html", "<b>two</b>");
    const auto ended = watch.Finish(10000);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    EXPECT_EQ(ended.out, "changed\nchanged\n");
}

TEST_F(ToolOnX11, VerbosityWritesTheProbesRecordsToStandardError)
{
    auto copy = StartTool({"copy-items", "-", "--serve", "60"}, "abc");
    const auto probe = Tool({"-v", "30", "probe"});
    EXPECT_EQ(probe.out, "SceneItems\n");
    // glog names a record's source by its last path part on standard error.
    EXPECT_TRUE(probe.err.contains("Clipboard:47] application/x-vexaro-pe-scene-items")) << probe.err.toStdString();
    // When verbose, Qt's own messages may show too, marked as such; nothing else does.
    for (const QString& line : PlainLines(probe.err)) {
        EXPECT_TRUE(line.startsWith("qt: ")) << line.toStdString();
    }

    const auto quiet = Tool({"probe"});
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
}

} // namespace

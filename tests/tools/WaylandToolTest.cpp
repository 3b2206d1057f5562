// photoutil on a Wayland-only desktop: weston (inside Xvfb, for a seat with a
// keyboard) and wl-clipboard's wl-copy and wl-paste as the other programs.
// The tool has only WAYLAND_DISPLAY, so it runs on Qt's wayland platform and
// needs its focus window to see or set the clipboard.
#include "ChildProcess.h"
#include "SuiteXServer.h"
#include "ToolRunner.h"
#include "WestonCompositor.h"

#include "support/TestFiles.h"

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

class ToolOnWayland : public SuiteXServer
{
protected:
    // A compositor of each test's own: weston takes a copy only while nobody
    // else holds the clipboard (see RefusedCopy), so no test may inherit one.
    void SetUp() override
    {
        for (const char* program : {"weston", "wl-copy", "wl-paste"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                GTEST_SKIP() << program << " is not installed (scripts/install-deps.sh installs it)";
            }
        }
        ASSERT_FALSE(s_server->Display().isEmpty()) << s_server->Problem().toStdString();
        m_weston = std::make_unique<WestonCompositor>(s_server->Display());
        if (!m_weston->Running()) {
            GTEST_SKIP() << "weston cannot run here: " << m_weston->Problem().toStdString();
        }
        ASSERT_TRUE(m_folder.IsValid());
        m_mainPath = m_folder.Save("main.png", m_main, "PNG");
        ASSERT_FALSE(m_mainPath.isEmpty());
    }

    void TearDown() override
    {
        m_children.clear();
        m_weston.reset();
    }

    Finished Tool(const QStringList& arguments) const
    {
        return RunChild(ToolPath(), arguments, m_weston->ClientEnvironment(), {}, 30000);
    }

    Finished WlPaste(const QStringList& arguments) const
    {
        return RunChild(QStringLiteral("wl-paste"), arguments, m_weston->ClientEnvironment(), {}, 30000);
    }

    QStringList WlPasteTypes() const { return NonEmptyLines(WlPaste({"--list-types"}).out); }

    // wl-copy in the foreground, so that the test ends it; once wl-paste
    // lists the type, the copy is the clipboard's.
    void StartWlCopy(const QString& type, const QByteArray& data)
    {
        m_children.push_back(std::make_unique<Child>(QStringLiteral("wl-copy"),
                                                     QStringList{"--foreground", "--type", type},
                                                     m_weston->ClientEnvironment(), data));
        const QDeadlineTimer deadline(20000);
        while (!WlPasteTypes().contains(type) && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        ASSERT_TRUE(WlPasteTypes().contains(type)) << "wl-copy did not take the clipboard";
    }

    // photoutil copying and serving in the foreground, once its copy is done
    // or has failed.
    Child& StartToolCopy(const QStringList& arguments)
    {
        m_children.push_back(std::make_unique<Child>(ToolPath(), arguments + QStringList{"--foreground"},
                                                     m_weston->ClientEnvironment()));
        Child& copy = *m_children.back();
        EXPECT_TRUE(copy.WaitForError("\n", 30000)) << "the copy said nothing";
        return copy;
    }

    std::unique_ptr<WestonCompositor> m_weston;
    std::vector<std::unique_ptr<Child>> m_children;
    TestFolder m_folder;
    const QImage m_main = MakePattern(12, 9, QImage::Format_RGB32);
    QString m_mainPath;
};

struct WlCopyOffer
{
    const char* label;
    QString type;
    bool picture; // the data is the test picture's PNG, else the text
    QByteArray probe;
    QStringList paste;     // the paste's arguments (to standard output)
    QByteArray pasteError; // what the paste reports
};

class PasteFromWlCopy : public ToolOnWayland, public ::testing::WithParamInterface<WlCopyOffer>
{
};

TEST_P(PasteFromWlCopy, ProbeTypesAndPasteSeeIt)
{
    const WlCopyOffer& c = GetParam();
    const QByteArray data = c.picture ? Encode(m_main, "PNG") : QByteArray("some words");
    StartWlCopy(c.type, data);

    const Finished probe = Tool({"probe"});
    // probe exits with 3 for NoData, so that "if photoutil probe" asks for a picture.
    EXPECT_EQ(probe.code, c.probe == "NoData" ? 3 : 0) << probe.err.toStdString();
    EXPECT_EQ(probe.out, c.probe + "\n");

    const Finished types = Tool({"types"});
    EXPECT_EQ(types.code, 0) << types.err.toStdString();
    const QStringList listed = NonEmptyLines(types.out);
    EXPECT_EQ(listed, WlPasteTypes());
    EXPECT_TRUE(listed.contains(c.type)) << listed.join(' ').toStdString();

    const Finished paste = Tool(c.paste);
    EXPECT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(paste.err, c.pasteError);
    if (c.picture) {
        EXPECT_EQ(DecodePng(paste.out.toStdString()), Comparable(m_main));
    } else {
        EXPECT_EQ(paste.out, data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offers, PasteFromWlCopy,
    ::testing::Values(
        WlCopyOffer{"Png", "image/png", true, "Image", {"paste"}, "Image 12x9\n"},
        WlCopyOffer{"Text", "text/plain", false, "NoData", {"paste", "-t", "text/plain"}, "text/plain 10 bytes\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// What a Qt program's copy leaves on weston once the program has gone: weston
// keeps the first type offered, which for a Qt picture is Qt's own, holding BMP.
TEST_F(ToolOnWayland, PictureLeftAsQtImageAlonePastes)
{
    StartWlCopy(QStringLiteral("application/x-qt-image"), Encode(m_main, "BMP"));
    ASSERT_EQ(WlPasteTypes(), QStringList{"application/x-qt-image"});

    const Finished probe = Tool({"probe"});
    EXPECT_EQ(probe.code, 0) << probe.err.toStdString();
    EXPECT_EQ(probe.out, "Image\n");

    const Finished types = Tool({"types"});
    EXPECT_EQ(types.code, 0) << types.err.toStdString();
    EXPECT_EQ(types.out, "application/x-qt-image\n");

    const Finished paste = Tool({"paste"});
    EXPECT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(paste.err, "Image 12x9\n");
    EXPECT_EQ(DecodePng(paste.out.toStdString()), Comparable(m_main));
}

TEST_F(ToolOnWayland, PasteWritesThePixelsToAFile)
{
    StartWlCopy(QStringLiteral("image/png"), Encode(m_main, "PNG"));
    const QString out = m_folder.Path("out.png");
    const Finished paste = Tool({"paste", out});
    ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(ReadPicture(out), Comparable(m_main));
}

TEST_F(ToolOnWayland, CopyReachesWlPaste)
{
    Child& copy = StartToolCopy({"copy", m_mainPath, "--serve", "60"});
    ASSERT_EQ(copy.Err(), "Copied Image 12x9\n");
    EXPECT_TRUE(WlPasteTypes().contains("image/png")) << WlPasteTypes().join(' ').toStdString();
    const Finished png = WlPaste({"--no-newline", "--type", "image/png"});
    ASSERT_EQ(png.code, 0) << png.err.toStdString();
    EXPECT_EQ(DecodePng(png.out.toStdString()), Comparable(m_main));
    // The library's own encode (its bands chunk), not one Qt's Wayland plugin made.
    EXPECT_TRUE(png.out.contains("bnDS"));

    // wl-copy takes the clipboard: the copy sees it and stops serving.
    StartWlCopy(QStringLiteral("text/plain"), "taken");
    const Finished ended = copy.Finish(20000);
    EXPECT_TRUE(ended.ended) << "the copy kept serving";
    EXPECT_EQ(ended.err, "Copied Image 12x9\nAnother program took the clipboard; stopped serving\n");
}

// A real photo (the benchmarks' wallpaper) copied by the tool and pasted by
// wl-paste as image/png: the library's encode, the photo's very pixels.
TEST_F(ToolOnWayland, APhotoReachesWlPasteWithItsPixels)
{
    const QString path = QStringLiteral("/usr/share/wallpapers/Altai/contents/images/5120x2880.png");
    const QImage photo(path);
    if (photo.isNull()) {
        GTEST_SKIP() << path.toStdString() << " is not there (scripts/install-deps.sh installs it)";
    }
    Child& copy = StartToolCopy({"copy", path, "--serve", "60"});
    ASSERT_EQ(copy.Err(), "Copied Image 5120x2880\n");
    const Finished png = WlPaste({"--no-newline", "--type", "image/png"});
    ASSERT_EQ(png.code, 0) << png.err.toStdString();
    EXPECT_TRUE(png.out.contains("bnDS"));
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(png.out, "PNG"));
    // Pixels only: the tool's load does not keep the file's colour profile yet,
    // and Qt 6 counts the colour space in QImage's equality.
    QImage expected = photo.convertToFormat(QImage::Format_RGB32);
    QImage got = pasted.convertToFormat(QImage::Format_RGB32);
    expected.setColorSpace(QColorSpace());
    got.setColorSpace(QColorSpace());
    EXPECT_TRUE(got == expected);
}

// Qt (5.15 and 6.4 alike) asks for the clipboard with serial 0 when the
// window has had no key or button event, and weston refuses such a request
// while another program's copy is the clipboard. The tool must say so, not
// report a copy that nobody else can paste.
TEST_F(ToolOnWayland, RefusedCopyIsAFailure)
{
    StartWlCopy(QStringLiteral("text/plain"), "kept");
    const Finished copy = Tool({"copy", m_mainPath, "--serve", "30"});
    ASSERT_TRUE(copy.ended);
    EXPECT_EQ(copy.code, 1);
    EXPECT_EQ(copy.err, PHOTOUTIL_TOOL_NAME ": copy: the compositor refused the copy\n");
    EXPECT_EQ(WlPaste({"--no-newline", "--type", "text/plain"}).out, "kept");
    EXPECT_FALSE(WlPasteTypes().contains("image/png"));
}

} // namespace
} // namespace PhotoUtilTest

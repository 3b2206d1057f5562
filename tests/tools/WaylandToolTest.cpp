// photoutil on a Wayland-only desktop, against wl-clipboard's wl-copy and
// wl-paste as the other programs. The tool has only WAYLAND_DISPLAY, so it
// speaks to the compositor's clipboard itself: on weston (inside Xvfb, for a
// seat with a keyboard) from a surface of its own, with its keyboard-enter
// serial; on sway (headless) through the data-control protocol, and, with
// data-control turned off and wtype's keyboard in the seat, from its surface.
#include "ChildProcess.h"
#include "SuiteXServer.h"
#include "SwayCompositor.h"
#include "ToolRunner.h"
#include "WestonCompositor.h"

#include "support/TestFiles.h"

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <random>
#include <tuple>

namespace PhotoUtilTest {
namespace {

enum class Desktop
{
    Weston,     // no data-control: the tool's surface
    Sway,       // zwlr data-control
    SwayWindow, // sway with data-control turned off: the tool's surface, wtype's keyboard
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string DesktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Weston:
        return "Weston";
    case Desktop::Sway:
        return "Sway";
    case Desktop::SwayWindow:
        return "SwayWindow";
    }
    return {};
}

// CI installs every compositor (scripts/install-deps.sh): there a desktop
// that cannot run fails its tests; elsewhere they are skipped with the reason.
bool InCi()
{
    return !qEnvironmentVariable("CI").isEmpty();
}

#define DESKTOP_UNAVAILABLE(why)                                                                                       \
    do {                                                                                                               \
        if (InCi()) {                                                                                                  \
            FAIL() << (why);                                                                                           \
        } else {                                                                                                       \
            GTEST_SKIP() << (why);                                                                                     \
        }                                                                                                              \
    } while (0)

// One compositor of its own per test: weston keeps what a program copied once
// the program has gone, so no test may inherit another's clipboard.
class WaylandDesktop : public SuiteXServer
{
protected:
    void StartDesktop(Desktop desktop, bool keyboard = true)
    {
        QStringList programs{"wl-copy", "wl-paste"};
        programs << (desktop == Desktop::Weston ? QStringList{"weston"} : QStringList{"sway", "swaymsg", "setpriv"});
        if (desktop != Desktop::Weston && keyboard) {
            programs << QStringLiteral("wtype");
        }
        for (const QString& program : programs) {
            if (QStandardPaths::findExecutable(program).isEmpty()) {
                DESKTOP_UNAVAILABLE(program.toStdString() + " is not installed (scripts/install-deps.sh installs it)");
            }
        }
        if (desktop == Desktop::Weston) {
            ASSERT_FALSE(s_server->Display().isEmpty()) << s_server->Problem().toStdString();
            m_weston = std::make_unique<WestonCompositor>(s_server->Display());
            if (!m_weston->Running()) {
                DESKTOP_UNAVAILABLE("weston cannot run here: " + m_weston->Problem().toStdString());
            }
            m_environment = m_weston->ClientEnvironment();
        } else {
            m_sway = std::make_unique<SwayCompositor>(keyboard);
            if (!m_sway->Running()) {
                DESKTOP_UNAVAILABLE("sway cannot run here: " + m_sway->Problem().toStdString());
            }
            m_environment = m_sway->ClientEnvironment();
        }
        if (desktop == Desktop::SwayWindow) {
            m_environment.insert(QStringLiteral("PHOTOUTIL_WAYLAND_DATA_CONTROL"), QStringLiteral("0"));
        }
        ASSERT_TRUE(m_folder.IsValid());
        m_mainPath = m_folder.Save("main.png", m_main, "PNG");
        m_otherPath = m_folder.Save("other.png", m_other, "PNG");
        ASSERT_FALSE(m_mainPath.isEmpty());
        ASSERT_FALSE(m_otherPath.isEmpty());
    }

    void TearDown() override
    {
        m_children.clear();
        m_weston.reset();
        m_sway.reset();
    }

    Finished Tool(const QStringList& arguments, const QByteArray& input = {}) const
    {
        return RunChild(ToolPath(), arguments, m_environment, input, 60000);
    }

    Finished WlPaste(const QStringList& arguments) const
    {
        return RunChild(QStringLiteral("wl-paste"), arguments, m_environment, {}, 60000);
    }

    QStringList WlPasteTypes() const { return NonEmptyLines(WlPaste({"--list-types"}).out); }

    QImage WlPastePicture() const
    {
        const Finished png = WlPaste({"--no-newline", "--type", "image/png"});
        EXPECT_EQ(png.code, 0) << png.err.toStdString();
        return DecodePng(png.out.toStdString());
    }

    // wl-copy in the foreground, so that the test ends it; once wl-paste
    // lists the type, the copy is the clipboard's.
    Child& StartWlCopy(const QString& type, const QByteArray& data)
    {
        m_children.push_back(std::make_unique<Child>(QStringLiteral("wl-copy"),
                                                     QStringList{"--foreground", "--type", type}, m_environment, data));
        return WaitForWlCopy(type);
    }

    // The same with a file for its standard input: the test writes a pipe
    // only while it waits on that child, and a big copy would stop halfway.
    Child& StartWlCopyOfFile(const QString& type, const QString& path)
    {
        m_children.push_back(std::make_unique<Child>(
            QStringLiteral("sh"), QStringList{"-c", "exec wl-copy --foreground --type \"$0\" < \"$1\"", type, path},
            m_environment));
        return WaitForWlCopy(type);
    }

    Child& WaitForWlCopy(const QString& type)
    {
        const QDeadlineTimer deadline(20000);
        while (!WlPasteTypes().contains(type) && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        EXPECT_TRUE(WlPasteTypes().contains(type)) << "wl-copy did not take the clipboard";
        return *m_children.back();
    }

    // photoutil copying and serving in the foreground, once its copy is done
    // or has failed.
    Child& StartToolCopy(const QStringList& arguments)
    {
        m_children.push_back(
            std::make_unique<Child>(ToolPath(), arguments + QStringList{"--foreground"}, m_environment));
        Child& copy = *m_children.back();
        EXPECT_TRUE(copy.WaitForError("\n", 30000)) << "the copy said nothing";
        return copy;
    }

    std::unique_ptr<WestonCompositor> m_weston;
    std::unique_ptr<SwayCompositor> m_sway;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<Child>> m_children;
    TestFolder m_folder;
    const QImage m_main = MakePattern(12, 9, QImage::Format_RGB32);
    const QImage m_other = MakePattern(7, 5, QImage::Format_RGB32);
    QString m_mainPath;
    QString m_otherPath;
};

class ToolOnWayland : public WaylandDesktop, public ::testing::WithParamInterface<Desktop>
{
protected:
    void SetUp() override { StartDesktop(GetParam()); }
};

const auto AllDesktops = ::testing::Values(Desktop::Weston, Desktop::Sway, Desktop::SwayWindow);

std::string DesktopLabel(const ::testing::TestParamInfo<Desktop>& info)
{
    return DesktopName(info.param);
}

struct WlCopyOffer
{
    const char* label;
    QString type;
    bool picture; // the data is the test picture's PNG, else the text
    QByteArray probe;
    QStringList paste;     // the paste's arguments (to standard output)
    QByteArray pasteError; // what the paste reports
};

class PasteFromWlCopy : public WaylandDesktop, public ::testing::WithParamInterface<std::tuple<Desktop, WlCopyOffer>>
{
protected:
    void SetUp() override { StartDesktop(std::get<0>(GetParam())); }
};

TEST_P(PasteFromWlCopy, ProbeTypesAndPasteSeeIt)
{
    const WlCopyOffer& c = std::get<1>(GetParam());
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
    ::testing::Combine(
        AllDesktops,
        ::testing::Values(
            WlCopyOffer{"Png", "image/png", true, "Image", {"paste"}, "Image 12x9\n"},
            WlCopyOffer{
                "Text", "text/plain", false, "NoData", {"paste", "-t", "text/plain"}, "text/plain 10 bytes\n"})),
    [](const auto& info) { return DesktopName(std::get<0>(info.param)) + std::get<1>(info.param).label; });

// What a Qt program's copy leaves on weston once the program has gone: weston
// keeps the first type offered, which for a Qt picture is Qt's own, holding BMP.
TEST_P(ToolOnWayland, PictureLeftAsQtImageAlonePastes)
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

TEST_P(ToolOnWayland, PasteWritesThePixelsToAFile)
{
    StartWlCopy(QStringLiteral("image/png"), Encode(m_main, "PNG"));
    const QString out = m_folder.Path("out.png");
    const Finished paste = Tool({"paste", out});
    ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(ReadPicture(out), Comparable(m_main));
}

TEST_P(ToolOnWayland, CopyReachesWlPaste)
{
    Child& copy = StartToolCopy({"copy", m_mainPath, "--serve", "60"});
    ASSERT_EQ(copy.Err(), "Copied Image 12x9\n");
    // Every type of the library's copy, as it put them on Qt's clipboard.
    EXPECT_EQ(WlPasteTypes(), (QStringList{"application/x-qt-image", "image/png"}));
    const Finished png = WlPaste({"--no-newline", "--type", "image/png"});
    ASSERT_EQ(png.code, 0) << png.err.toStdString();
    EXPECT_EQ(DecodePng(png.out.toStdString()), Comparable(m_main));
    // The library's own encode (its bands chunk).
    EXPECT_TRUE(png.out.contains("bnDS"));

    // wl-copy takes the clipboard: the copy sees it and stops serving.
    StartWlCopy(QStringLiteral("text/plain"), "taken");
    const Finished ended = copy.Finish(20000);
    EXPECT_TRUE(ended.ended) << "the copy kept serving";
    EXPECT_EQ(ended.err, "Copied Image 12x9\nAnother program took the clipboard; stopped serving\n");
}

TEST_P(ToolOnWayland, SceneItemsReachWlPaste)
{
    const QByteArray items("scene items \x01\x02", 14);
    Child& copy = StartToolCopy({"copy-items", m_folder.Write("items.bin", items), "--serve", "60"});
    ASSERT_EQ(copy.Err(), "Copied SceneItems 14 bytes\n");
    const Finished pasted = WlPaste({"--no-newline", "--type", "application/x-vexaro-pe-scene-items"});
    EXPECT_EQ(pasted.code, 0) << pasted.err.toStdString();
    EXPECT_EQ(pasted.out, items);
}

// Where Qt's own Wayland clipboard asked with serial 0, weston and sway
// refused any copy while another program's was the clipboard.
TEST_P(ToolOnWayland, CopyWhileWlCopyOwnsTheClipboard)
{
    Child& owner = StartWlCopy(QStringLiteral("text/plain"), "kept");
    const Finished copy = Tool({"copy", m_mainPath});
    EXPECT_EQ(copy.code, 0) << copy.err.toStdString();
    EXPECT_EQ(copy.err, "Copied Image 12x9\n");
    EXPECT_EQ(WlPastePicture(), Comparable(m_main));
    // wl-copy was told its copy is no longer the clipboard's.
    EXPECT_TRUE(owner.Finish(10000).ended);
}

// weston keeps part of a copy whose program has gone, as its own copy.
TEST_P(ToolOnWayland, CopyAfterTheToolsOwnCopyEnded)
{
    const Finished first = Tool({"copy", m_mainPath, "--serve", "0"});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    Child& second = StartToolCopy({"copy", m_otherPath, "--serve", "60"});
    EXPECT_EQ(second.Err(), "Copied Image 7x5\n");
    EXPECT_EQ(WlPastePicture(), Comparable(m_other));
}

TEST_P(ToolOnWayland, TwoCopiesBackToBackTheSecondWins)
{
    Child& first = StartToolCopy({"copy", m_mainPath});
    ASSERT_EQ(first.Err(), "Copied Image 12x9\n");
    const Finished second = Tool({"copy", m_otherPath});
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(second.err, "Copied Image 7x5\n");
    const Finished ended = first.Finish(20000);
    EXPECT_TRUE(ended.ended) << "the first copy kept serving";
    EXPECT_EQ(ended.err, "Copied Image 12x9\nAnother program took the clipboard; stopped serving\n");
    EXPECT_EQ(WlPastePicture(), Comparable(m_other));
}

// As a script does it: the background copy returns once the compositor took
// it, and wl-copy returns once its copy is the clipboard's.
TEST_P(ToolOnWayland, ThirtyRoundsBothWaysWithoutAMiss)
{
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const QImage picture = MakePattern(5 + round, 4, QImage::Format_RGB32);
        const QString path = m_folder.Save(QStringLiteral("round%1.png").arg(round), picture, "PNG");
        const Finished copy = Tool({"copy", path});
        ASSERT_EQ(copy.code, 0) << copy.err.toStdString();
        ASSERT_EQ(WlPastePicture(), Comparable(picture));

        const QByteArray words = "round " + QByteArray::number(round);
        const Finished wlCopy = RunChild(QStringLiteral("wl-copy"), {"--type", "text/plain"}, m_environment, words);
        ASSERT_EQ(wlCopy.code, 0) << wlCopy.err.toStdString();
        const Finished paste = Tool({"paste", "-t", "text/plain"});
        ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
        ASSERT_EQ(paste.out, words);
    }
}

// 12 megapixels of noise, so that its PNG is as big as a photo's and far past
// any pipe's buffer: every byte arrives, both ways.
QImage Noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(12);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = 0xff000000u | (static_cast<quint32>(random()) & 0xffffffu);
        }
    }
    return image;
}

TEST_P(ToolOnWayland, ABigPictureBothWaysByteComplete)
{
    const QImage big = Noise(4000, 3000);
    const QString path = m_folder.Save("big.png", big, "PNG");
    ASSERT_FALSE(path.isEmpty());
    const QByteArray file = ReadFile(path);
    ASSERT_GT(file.size(), 30 << 20);

    {
        Child& copy = StartToolCopy({"copy", path, "--serve", "120"});
        ASSERT_EQ(copy.Err(), "Copied Image 4000x3000\n");
        const Finished png = WlPaste({"--no-newline", "--type", "image/png"});
        ASSERT_EQ(png.code, 0) << png.err.toStdString();
        EXPECT_TRUE(png.out.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8))) << png.out.size() << " bytes";
        EXPECT_TRUE(DecodePng(png.out.toStdString()) == Comparable(big));
    }

    StartWlCopyOfFile(QStringLiteral("image/png"), path);
    const Finished bytes = Tool({"paste", "-t", "image/png"});
    ASSERT_EQ(bytes.code, 0) << bytes.err.toStdString();
    EXPECT_EQ(bytes.out.size(), file.size());
    EXPECT_TRUE(bytes.out == file);
    const Finished picture = Tool({"paste"});
    ASSERT_EQ(picture.code, 0) << picture.err.toStdString();
    EXPECT_EQ(picture.err, "Image 4000x3000\n");
    EXPECT_TRUE(DecodePng(picture.out.toStdString()) == Comparable(big));
}

// A real photo (the benchmarks' wallpaper) copied by the tool and pasted by
// wl-paste as image/png: the library's encode, the photo's very pixels.
TEST_P(ToolOnWayland, APhotoReachesWlPasteWithItsPixels)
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

TEST_P(ToolOnWayland, WatchSeesEachCopy)
{
    m_children.push_back(
        std::make_unique<Child>(ToolPath(), QStringList{"watch", "--count", "2", "--timeout", "30"}, m_environment));
    Child& watch = *m_children.back();
    ASSERT_TRUE(watch.WaitForError("Watching the clipboard for changes\n", 20000)) << watch.Err().toStdString();
    ASSERT_EQ(RunChild(QStringLiteral("wl-copy"), {"one"}, m_environment).code, 0);
    ASSERT_TRUE(watch.WaitForOutput("changed\n", 20000));
    ASSERT_EQ(RunChild(QStringLiteral("wl-copy"), {"two"}, m_environment).code, 0);
    const Finished ended = watch.Finish(20000);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    EXPECT_EQ(ended.out, "changed\nchanged\n");
}

// The compositor going away ends a watch with one line, not a wait for nothing.
TEST_P(ToolOnWayland, WatchEndsWhenTheCompositorGoes)
{
    m_children.push_back(std::make_unique<Child>(ToolPath(), QStringList{"watch"}, m_environment));
    Child& watch = *m_children.back();
    ASSERT_TRUE(watch.WaitForError("Watching the clipboard for changes\n", 20000)) << watch.Err().toStdString();
    m_weston.reset();
    m_sway.reset();
    const Finished ended = watch.Finish(20000);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.err, "Watching the clipboard for changes\n" PHOTOUTIL_TOOL_NAME
                         ": the Wayland compositor closed the connection\n");
}

INSTANTIATE_TEST_SUITE_P(Desktops, ToolOnWayland, AllDesktops, DesktopLabel);

#ifdef PHOTOUTIL_WAYLAND_SILENT_OWNER
// An owner that took the clipboard and never sends a byte: each read is given
// up after the tool's wait, and the tool says so rather than report no data.
TEST_F(WaylandDesktop, AnOwnerThatNeverAnswers)
{
    StartDesktop(Desktop::Sway, false);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    m_children.push_back(
        std::make_unique<Child>(QStringLiteral(PHOTOUTIL_WAYLAND_SILENT_OWNER), QStringList{}, m_environment));
    ASSERT_TRUE(m_children.back()->WaitForError("serving\n", 20000)) << m_children.back()->Err().toStdString();

    const Finished types = Tool({"types"});
    EXPECT_EQ(types.code, 0) << types.err.toStdString();
    EXPECT_EQ(types.out, "image/png\ntext/plain\n");
    for (const QStringList& arguments : {QStringList{"paste"}, QStringList{"paste", "-t", "text/plain"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished paste = Tool(arguments);
        EXPECT_TRUE(paste.ended);
        EXPECT_EQ(paste.code, 1);
        EXPECT_EQ(paste.out, "");
        EXPECT_EQ(paste.err,
                  PHOTOUTIL_TOOL_NAME ": paste: the program that owns the clipboard did not answer in time\n");
    }
}
#endif

// sway's headless seat before any keyboard joins, and weston's headless
// backend, which has no seat at all: each command says which in one line and
// fails at once, where it once waited and answered NoData.
struct MissingCase
{
    const char* label;
    QStringList arguments;
};

class ToolWithoutASeatsKeyboard : public WaylandDesktop, public ::testing::WithParamInterface<MissingCase>
{
};

const auto CommandsThatNeedTheClipboard =
    ::testing::Values(MissingCase{"Probe", {"probe"}}, MissingCase{"Types", {"types"}}, MissingCase{"Paste", {"paste"}},
                      MissingCase{"Watch", {"watch", "--timeout", "5"}}, MissingCase{"Copy", {"copy", "PICTURE"}},
                      MissingCase{"Clear", {"clear"}});

// The command fails at once with "photoutil: COMMAND: " (the build's own
// name) and the message as
// its only line.
void ExpectTheOneLine(const MissingCase& c, const QProcessEnvironment& environment, const QString& picture,
                      const QByteArray& message)
{
    QStringList arguments = c.arguments;
    arguments.replaceInStrings(QStringLiteral("PICTURE"), picture);
    const Finished run = RunChild(ToolPath(), arguments, environment, {}, 30000);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, PHOTOUTIL_TOOL_NAME ": " + c.arguments.first().toUtf8() + ": " + message + "\n");
}

TEST_P(ToolWithoutASeatsKeyboard, SaysSoInOneLine)
{
    StartDesktop(Desktop::SwayWindow, false);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    ExpectTheOneLine(GetParam(), m_environment, m_mainPath,
                     "the Wayland compositor's seat has no keyboard: without keyboard focus it neither shows nor "
                     "takes the clipboard (the data-control protocol is turned off)");
}

INSTANTIATE_TEST_SUITE_P(Commands, ToolWithoutASeatsKeyboard, CommandsThatNeedTheClipboard,
                         [](const auto& info) { return std::string(info.param.label); });

// Data-control needs no keyboard: the same seat serves both ways.
TEST_F(WaylandDesktop, DataControlNeedsNoKeyboard)
{
    StartDesktop(Desktop::Sway, false);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const Finished copy = Tool({"copy", m_mainPath});
    EXPECT_EQ(copy.code, 0) << copy.err.toStdString();
    EXPECT_EQ(WlPastePicture(), Comparable(m_main));
    StartWlCopy(QStringLiteral("text/plain"), "from wl-copy");
    const Finished paste = Tool({"paste", "-t", "text/plain"});
    EXPECT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(paste.out, "from wl-copy");
}

class ToolWithoutASeat : public ::testing::TestWithParam<MissingCase>
{
};

TEST_P(ToolWithoutASeat, SaysSoInOneLine)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
        DESKTOP_UNAVAILABLE("weston is not installed (scripts/install-deps.sh installs it)");
    }
    const WestonCompositor weston({}, WestonCompositor::Backend::Headless);
    if (!weston.Running()) {
        DESKTOP_UNAVAILABLE("weston cannot run here: " + weston.Problem().toStdString());
    }
    TestFolder folder;
    const QString picture = folder.Save("main.png", MakePattern(3, 2), "PNG");
    ExpectTheOneLine(GetParam(), weston.ClientEnvironment(), picture,
                     "the Wayland compositor has no seat, and without one it has no clipboard");
}

INSTANTIATE_TEST_SUITE_P(Commands, ToolWithoutASeat, CommandsThatNeedTheClipboard,
                         [](const auto& info) { return std::string(info.param.label); });

class ToolWithoutACompositor : public ::testing::TestWithParam<MissingCase>
{
};

TEST_P(ToolWithoutACompositor, SaysSoInOneLine)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString picture = folder.Save("main.png", MakePattern(3, 2), "PNG");
    QProcessEnvironment environment = ChildEnvironment({});
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.Path({}));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("nobody-here"));
    ExpectTheOneLine(GetParam(), environment, picture,
                     "cannot connect to the Wayland compositor 'nobody-here' (is a compositor running there?)");
}

INSTANTIATE_TEST_SUITE_P(Commands, ToolWithoutACompositor, CommandsThatNeedTheClipboard,
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace PhotoUtilTest

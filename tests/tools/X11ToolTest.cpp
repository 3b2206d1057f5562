// photoutil across processes on a real X server, against xclip: what one
// process copies another pastes, xclip reads what photoutil serves and
// photoutil pastes what xclip serves.
#include "ChildProcess.h"
#include "CopyPictures.h"
#include "SuiteXServer.h"
#include "ToolRunner.h"

#include "Commands.h"
#include "ToolClient.h"

#include <PhotoUtil/Clipboard/Clipboard.h>

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace PhotoUtilTest {
namespace {

const QString ClipboardSelection = QStringLiteral("clipboard");

class ToolOnX11 : public SuiteXServer, protected CopyPictures
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(s_server->Display().isEmpty()) << s_server->Problem().toStdString();
        SavePictures();
    }

    static QProcessEnvironment Environment() { return ChildEnvironment(s_server->Display()); }

    static Finished Tool(const QStringList& arguments, const QByteArray& input = {})
    {
        return RunChild(ToolPath(), arguments, Environment(), input);
    }

    // A photoutil serving in the foreground, started once its copy is done,
    // so that the test sees how serving ends.
    static std::unique_ptr<Child> StartTool(const QStringList& arguments, const QByteArray& input = {})
    {
        auto child = std::make_unique<Child>(ToolPath(), arguments + QStringList{"--foreground"}, Environment(), input);
        EXPECT_TRUE(child->WaitForError("Copied ")) << child->Err().toStdString();
        return child;
    }

    // A copy as a script runs it: it returns once the clipboard is taken, and
    // a background process serves.
    static Finished Copy(const QStringList& arguments, const QByteArray& input = {})
    {
        const Finished copy = Tool(arguments, input);
        EXPECT_TRUE(copy.ended);
        EXPECT_EQ(copy.code, 0) << copy.err.toStdString();
        return copy;
    }

    static Finished Xclip(const QStringList& arguments)
    {
        return RunChild(QStringLiteral("xclip"), QStringList{"-selection", ClipboardSelection} + arguments,
                        Environment());
    }

    static QStringList Targets() { return NonEmptyLines(Xclip({"-o", "-t", "TARGETS"}).out); }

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
    EXPECT_EQ(paste.err, QStringLiteral("Image %1x%2\n").arg(expected.width()).arg(expected.height()).toUtf8());
    EXPECT_EQ(ReadPicture(out), Comparable(expected));

    // Another program takes the clipboard: the copy notices and ends by itself.
    auto other = StartXclip("text/plain", "taken");
    const auto ended = copy->Finish(10000);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    EXPECT_TRUE(ended.err.contains("Another program took the clipboard; stopped serving")) << ended.err.toStdString();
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
    EXPECT_EQ(copy->Err(), "Copied SceneItems 6 bytes\n");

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
    EXPECT_TRUE(ended.err.contains("Another program took the clipboard")) << ended.err.toStdString();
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
    bool pastesPicture;         // else the bytes xclip serves, or nothing on NoData
    QByteArray pasteError = {}; // the error line of a failed paste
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
    // A picture is written in the format its name asks for; bytes whatever the name.
    const QString out = m_folder.Path(offer.pastesPicture ? "pasted.png" : "pasted.out");
    const auto paste = Tool({"paste", out});
    EXPECT_EQ(paste.code, offer.pasteCode) << paste.err.toStdString();
    if (offer.pasteCode != 0) {
        EXPECT_TRUE(paste.out.isEmpty());
        EXPECT_EQ(paste.err, offer.pasteError);
        EXPECT_FALSE(QFileInfo::exists(out));
        return;
    }
    if (offer.pastesPicture) {
        EXPECT_EQ(paste.err, "Image 12x9\n");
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
              "NoData", 1, false,
              PHOTOUTIL_TOOL_NAME
              ": paste: NoData: the clipboard offers no picture and no scene items (it offers text/plain)\n"},
        // The owner says PNG but the bytes are none: the paste names the type.
        Offer{"DamagedPng", "image/png",
              [](const TestFolder&, const QImage& picture) { return Encode(picture, "PNG").left(30); }, "Image", 1,
              // Cut inside its header: not even its size can be read.
              false,
              PHOTOUTIL_TOOL_NAME
              ": paste: the clipboard's image/png would not decode as a picture: Clipboard picture in PNG "
              "format of a size that cannot be told before decoding; not decoded\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolOnX11, CopyServesForTheSecondsGivenAndTheContentLeavesWithIt)
{
    Child copy(ToolPath(), {"copy", m_mainPath, "--serve", "0.5", "--foreground"}, Environment());
    ASSERT_TRUE(copy.WaitForError("Copied Image 12x9"));
    EXPECT_EQ(Probe(), "Image");
    const auto ended = copy.Finish(10000);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.code, 0);
    EXPECT_TRUE(ended.out.isEmpty());
    EXPECT_EQ(ended.err, "Copied Image 12x9\nServed for 0.5 seconds; stopped serving\n");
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

// The copy returns once the clipboard is its own, so a paste right after it
// always finds the picture (a copy that returned early lost this race).
TEST_F(ToolOnX11, PasteRightAfterTheCopyReturnsNeverMisses)
{
    for (int round = 0; round < 20; ++round) {
        const auto copy = Copy({"copy", m_mainPath, "--private", m_privatePath, "--serve", "30"});
        EXPECT_TRUE(copy.out.isEmpty()) << copy.out.toStdString();
        const QString out = m_folder.Path(QStringLiteral("other-%1.png").arg(round));
        const auto paste = Tool({"--app-number", "2", "paste", out});
        ASSERT_EQ(paste.code, 0) << "round " << round << ": " << paste.err.toStdString();
        EXPECT_EQ(ReadPicture(out), Comparable(m_main)) << "round " << round;
        EXPECT_EQ(Probe(), "Image") << "round " << round;
    }
}

struct StreamCase
{
    const char* label;
    QStringList copy;  // the copy's arguments; its standard input is the data
    bool picture;      // the data is m_main's PNG, else the scene items
    QStringList paste; // the paste's arguments; it writes to standard output
};

class CopyFromStandardInput : public ToolOnX11, public ::testing::WithParamInterface<StreamCase>
{
};

TEST_P(CopyFromStandardInput, PastesToStandardOutput)
{
    const StreamCase& c = GetParam();
    const QByteArray items("it\0ems", 6);
    const QByteArray data = c.picture ? Encode(m_main, "PNG") : items;
    const auto copy = Copy(c.copy + QStringList{"--serve", "30"}, data);
    EXPECT_TRUE(copy.out.isEmpty());

    const auto paste = Tool(c.paste);
    ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
    if (c.picture) {
        EXPECT_EQ(DecodePng(paste.out.toStdString()), Comparable(m_main));
        EXPECT_EQ(paste.err, "Image 12x9\n");
    } else {
        EXPECT_EQ(paste.out, items);
        EXPECT_EQ(paste.err, "SceneItems 6 bytes\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, CopyFromStandardInput,
                         ::testing::Values(StreamCase{"CopyWithoutFile", {"copy"}, true, {"paste"}},
                                           StreamCase{"CopyDash", {"copy", "-"}, true, {"paste", "-"}},
                                           StreamCase{"ItemsWithoutFile", {"copy-items"}, false, {"paste"}},
                                           StreamCase{"QuietCopy", {"--quiet", "copy"}, true, {"paste"}}),
                         [](const auto& info) { return std::string(info.param.label); });

struct CopyFailure
{
    const char* label;
    // Prepares the folder; returns the copy's arguments.
    std::function<QStringList(const TestFolder&, const QString& picture)> prepare;
    const char* message; // what the one error line holds after "photoutil: COMMAND: "
    QByteArray input = {};
};

class CopyFailsBeforeReturning : public ToolOnX11, public ::testing::WithParamInterface<CopyFailure>
{
};

// The error reaches the caller as the copy's own exit code and line, and the
// clipboard keeps what another program serves.
TEST_P(CopyFailsBeforeReturning, WithOneLineAndTheClipboardAlone)
{
    const CopyFailure& c = GetParam();
    auto xclip = StartXclip("text/plain", "kept");
    const QStringList arguments = c.prepare(m_folder, m_mainPath);
    const auto copy = Tool(arguments + QStringList{"--serve", "30"}, c.input);
    ASSERT_TRUE(copy.ended);
    EXPECT_EQ(copy.code, 1);
    EXPECT_TRUE(copy.out.isEmpty());
    const QStringList lines = NonEmptyLines(copy.err);
    ASSERT_EQ(lines.size(), 1) << copy.err.toStdString();
    EXPECT_TRUE(lines.first().startsWith(PHOTOUTIL_TOOL_NAME ": " + arguments.first() + ": "))
        << copy.err.toStdString();
    EXPECT_TRUE(lines.first().contains(c.message)) << copy.err.toStdString();
    EXPECT_TRUE(xclip->Running());
    EXPECT_EQ(Xclip({"-o", "-t", "text/plain"}).out, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CopyFailsBeforeReturning,
    ::testing::Values(CopyFailure{"MissingFile",
                                  [](const TestFolder& f, const QString&) {
                                      return QStringList{"copy", f.Path("gone.png")};
                                  },
                                  "gone.png' does not exist"},
                      CopyFailure{"MissingPrivateFile",
                                  [](const TestFolder& f, const QString& picture) {
                                      return QStringList{"copy", picture, "--private", f.Path("gone.png")};
                                  },
                                  "gone.png' does not exist"},
                      CopyFailure{"Directory",
                                  [](const TestFolder& f, const QString&) {
                                      return QStringList{"copy", f.Path("")};
                                  },
                                  "is a directory"},
                      CopyFailure{"NotARegularFile",
                                  [](const TestFolder&, const QString&) {
                                      return QStringList{"copy", "/dev/null"};
                                  },
                                  "'/dev/null' is not a regular file"},
                      CopyFailure{"DamagedFile",
                                  [](const TestFolder& f, const QString&) {
                                      return QStringList{"copy", f.Write("bad.png", "no picture")};
                                  },
                                  "cannot read an image from '"},
                      CopyFailure{"NoPictureOnStandardInput",
                                  [](const TestFolder&, const QString&) { return QStringList{"copy"}; },
                                  "cannot read an image from standard input", "no picture"},
                      CopyFailure{"MissingItemsFile",
                                  [](const TestFolder& f, const QString&) {
                                      return QStringList{"copy-items", f.Path("gone.bin")};
                                  },
                                  "gone.bin' does not exist"}),
    [](const auto& info) { return std::string(info.param.label); });

// Root reads every file, so the denial is made for another user when the
// tests run as root.
TEST_F(ToolOnX11, CopyOfAFileItMayNotReadSaysPermissionDenied)
{
    const QString path = m_folder.Save("locked.png", m_main, "PNG");
    ASSERT_TRUE(DenyFileInOpenFolder(path, m_folder.Path("")));
    const ToolAsAnotherUser other(Environment());
    if (!other.Problem().isEmpty()) {
        GTEST_SKIP() << other.Problem().toStdString();
    }
    const auto copy = other.Run({"copy", path, "--serve", "30"});
    ASSERT_TRUE(copy.ended);
    EXPECT_EQ(copy.code, 1);
    EXPECT_EQ(copy.err, PHOTOUTIL_TOOL_NAME ": copy: cannot read '" + path.toUtf8() + "': permission denied\n");
}

struct EndCase
{
    const char* label;
    QString program; // run while the copy serves
    QStringList arguments;
    QByteArray message;
};

class ServingEnds : public ToolOnX11, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(ServingEnds, WhenAnotherProgramTakesOrClearsTheClipboard)
{
    const EndCase& c = GetParam();
    auto copy = StartTool({"copy", m_mainPath, "--serve", "60"});
    const QString program = c.program == "photoutil" ? ToolPath() : c.program;
    std::unique_ptr<Child> other = std::make_unique<Child>(program, c.arguments, Environment(), "other words");
    const auto ended = copy->Finish(20000);
    EXPECT_TRUE(ended.ended) << "the copy kept serving";
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    EXPECT_EQ(ended.err, "Copied Image 12x9\n" + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Others, ServingEnds,
    ::testing::Values(
        EndCase{
            "XselClears", "xsel", {"--clipboard", "--clear"}, "Another program cleared the clipboard; stopped serving"},
        EndCase{"PhotoutilClears", "photoutil", {"clear"}, "Another program cleared the clipboard; stopped serving"},
        EndCase{"XselTakes",
                "xsel",
                {"--clipboard", "--input", "--nodetach"},
                "Another program took the clipboard; stopped serving"},
        EndCase{"PhotoutilCopyTakes",
                "photoutil",
                {"copy-items", "--serve", "30"},
                "Another program took the clipboard; stopped serving"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolOnX11, ClearEmptiesTheClipboardOfAnotherProgram)
{
    auto xclip = StartXclip("text/plain", "words");
    const auto clear = Tool({"clear"});
    EXPECT_EQ(clear.code, 0) << clear.err.toStdString();
    EXPECT_TRUE(clear.out.isEmpty());
    const auto xclipEnd = xclip->Finish(10000);
    EXPECT_TRUE(xclipEnd.ended) << "xclip kept the clipboard";
    EXPECT_EQ(Probe(), "NoData");
    EXPECT_EQ(Tool({"types"}).out, "");
}

struct TypeCase
{
    const char* label;
    QString target; // what xclip serves, under this type
    QByteArray data;
    QStringList paste; // the paste's arguments
    int code;
    QByteArray out; // the paste's standard output
    QByteArray err;
};

class PasteOfAType : public ToolOnX11, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(PasteOfAType, GivesTheOwnersBytesUnchanged)
{
    const TypeCase& c = GetParam();
    auto xclip = StartXclip(c.target, c.data);
    EXPECT_EQ(Tool({"types"}).out, c.target.toUtf8() + "\n");
    const auto paste = Tool(c.paste);
    EXPECT_EQ(paste.code, c.code) << paste.err.toStdString();
    EXPECT_EQ(paste.out, c.out);
    EXPECT_EQ(paste.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Types, PasteOfAType,
    ::testing::Values(TypeCase{"Text",
                               "text/plain",
                               "some words",
                               {"paste", "-t", "text/plain"},
                               0,
                               "some words",
                               "text/plain 10 bytes\n"},
                      // Bytes no decoder would accept still come through as they are.
                      TypeCase{"DamagedPngRaw",
                               "image/png",
                               "not a png",
                               {"paste", "--type", "image/png"},
                               0,
                               "not a png",
                               "image/png 9 bytes\n"},
                      TypeCase{"OwnType",
                               "application/x-editor-layers",
                               QByteArray("\0\1\2", 3),
                               {"paste", "-t", "application/x-editor-layers", "-"},
                               0,
                               QByteArray("\0\1\2", 3),
                               "application/x-editor-layers 3 bytes\n"},
                      TypeCase{"TypeNotOffered",
                               "text/plain",
                               "words",
                               {"paste", "-t", "image/png"},
                               1,
                               "",
                               PHOTOUTIL_TOOL_NAME
                               ": paste: the clipboard offers no 'image/png' (it offers text/plain)\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// What photoutil serves, other programs read by type; what it pastes, it
// writes in the format the output's name asks for.
TEST_F(ToolOnX11, OtherTypesBothWays)
{
    const auto copy = Copy({"copy", m_mainPath, "--serve", "30"});
    const QStringList types = NonEmptyLines(Tool({"types"}).out);
    EXPECT_TRUE(types.contains("image/png")) << types.join(' ').toStdString();
    EXPECT_TRUE(types.contains("image/bmp")) << types.join(' ').toStdString();
    // Qt's copy offers its own picture type among its targets; a program pastes it as PNG.
    EXPECT_TRUE(types.contains("application/x-qt-image")) << types.join(' ').toStdString();
    // The protocol's own targets and the X11 types that are no bytes, though Qt offers them.
    const QStringList targets = Targets();
    for (const char* own : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "BITMAP", "PIXMAP"}) {
        EXPECT_FALSE(types.contains(own)) << own;
    }
    EXPECT_TRUE(targets.contains("BITMAP") && targets.contains("PIXMAP")) << targets.join(' ').toStdString();
    // Every type listed is one a program can paste: bytes, and the exit code of success.
    for (const QString& type : types) {
        const auto bytes = Tool({"paste", "-t", type});
        EXPECT_EQ(bytes.code, 0) << type.toStdString() << ": " << bytes.err.toStdString();
        EXPECT_FALSE(bytes.out.isEmpty()) << type.toStdString();
    }

    const auto bmp = Xclip({"-o", "-t", "image/bmp"});
    EXPECT_EQ(Comparable(QImage::fromData(bmp.out, "BMP")), Comparable(m_main));
    const auto rawBmp = Tool({"paste", "-t", "image/bmp"});
    ASSERT_EQ(rawBmp.code, 0) << rawBmp.err.toStdString();
    EXPECT_TRUE(rawBmp.out.startsWith("BM"));
    EXPECT_EQ(Comparable(QImage::fromData(rawBmp.out, "BMP")), Comparable(m_main));

    for (const auto& [name, format] :
         {std::pair<const char*, const char*>{"out.bmp", "BMP"}, {"out.ppm", "PPM"}, {"out.tiff", "TIFF"}}) {
        const QString out = m_folder.Path(name);
        const auto paste = Tool({"paste", out});
        ASSERT_EQ(paste.code, 0) << paste.err.toStdString();
        QImageReader reader(out);
        EXPECT_EQ(reader.format().toUpper(), QByteArray(format)) << name;
        EXPECT_EQ(Comparable(reader.read()), Comparable(m_main)) << name;
    }
    const auto unknown = Tool({"paste", m_folder.Path("out.unknown")});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.startsWith(PHOTOUTIL_TOOL_NAME ": paste: Qt has no writer for the extension '.unknown'"))
        << unknown.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path("out.unknown")));
}

// An owner that lets Qt's wait pass: hostile_owner.py, never answering
// (silent) or answering only the list of types (targets-only, as one that
// answers after Qt gave up). It counts the requests it gets.
struct NoAnswerCase
{
    const char* label;
    const char* mode;
    QStringList arguments; // OUT stands for a file of the test's folder
    QStringList targets;   // its answer to TARGETS, when it gives one
    std::map<QString, int> requests;
};

class OwnerThatDoesNotAnswer : public ToolOnX11, public ::testing::WithParamInterface<NoAnswerCase>
{
};

// Said as such, never as a bad picture or an empty clipboard, and the owner
// is asked each thing once: one wait in all.
TEST_P(OwnerThatDoesNotAnswer, IsSaidSoAfterOneWait)
{
    const NoAnswerCase& c = GetParam();
    const QString counts = m_folder.Path("counts.json");
    QJsonObject config{{"mode", c.mode}, {"counts", counts}};
    if (!c.targets.isEmpty()) {
        config.insert("targets", QJsonArray::fromStringList(c.targets));
    }
    const QString configPath = m_folder.Write("owner.json", QJsonDocument(config).toJson());
    Child owner(QStringLiteral(PHOTOUTIL_TEST_PYTHON),
                {QStringLiteral(PHOTOUTIL_HOSTILE_OWNER), "--display", s_server->Display(), configPath}, Environment());
    ASSERT_TRUE(owner.WaitForOutput("ready")) << owner.Err().toStdString();

    const QString out = m_folder.Path("out.png");
    QStringList arguments;
    for (const QString& argument : c.arguments) {
        arguments << (argument == "OUT" ? out : argument);
    }
    const auto run = Tool(arguments);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err.toStdString(), PHOTOUTIL_TOOL_NAME ": " + arguments.first().toStdString() +
                                         ": the program that owns the clipboard did not answer in time\n");
    EXPECT_FALSE(QFileInfo::exists(out));

    QFile file(counts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject got = QJsonDocument::fromJson(file.readAll()).object();
    std::map<QString, int> requests;
    const QJsonObject targets = got.value("targets").toObject();
    for (auto it = targets.begin(); it != targets.end(); ++it) {
        requests[it.key()] = it.value().toInt();
    }
    EXPECT_EQ(requests, c.requests);
}

const QStringList PngOnly{"image/png", "TARGETS"};

INSTANTIATE_TEST_SUITE_P(
    Owners, OwnerThatDoesNotAnswer,
    ::testing::Values(
        NoAnswerCase{"SilentPaste", "silent", {"paste", "OUT"}, {}, {{"TARGETS", 1}}},
        NoAnswerCase{"SilentPasteOfAType", "silent", {"paste", "-t", "image/png", "OUT"}, {}, {{"TARGETS", 1}}},
        NoAnswerCase{"SilentTypes", "silent", {"types"}, {}, {{"TARGETS", 1}}},
        NoAnswerCase{"LatePicture", "targets-only", {"paste", "OUT"}, PngOnly, {{"TARGETS", 1}, {"image/png", 1}}},
        NoAnswerCase{"LatePictureOfAType",
                     "targets-only",
                     {"paste", "-t", "image/png", "OUT"},
                     PngOnly,
                     {{"TARGETS", 1}, {"image/png", 1}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolOnX11, XselServesTextThatPhotoutilReadsByType)
{
    Child xsel(QStringLiteral("xsel"), {"--clipboard", "--input", "--nodetach"}, Environment(), "from xsel");
    const QDeadlineTimer deadline(10000);
    while (!Targets().contains("UTF8_STRING") && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    const auto paste = Tool({"paste", "-t", "text/plain"});
    EXPECT_EQ(paste.code, 0) << paste.err.toStdString();
    EXPECT_EQ(paste.out, "from xsel");
    EXPECT_EQ(Probe(), "NoData");
}

// --foreground with & leaves the script no moment when the clipboard is
// surely the copy's; --ready-fd gives it one: the line comes once the
// clipboard is taken. The form the manual shows, run by bash as a script
// would, round after round (each copy takes the clipboard from the last).
TEST_F(ToolOnX11, ReadyLineBeforeThePasteNeverMisses)
{
    const QString script =
        QStringLiteral("coproc COPY { \"$0\" copy \"$1\" --foreground --ready-fd 1 --serve 30 2>\"$3\"; }\n"
                       "read -r line <&\"${COPY[0]}\" && [ \"$line\" = ready ] || exit 9\n"
                       "exec \"$0\" --app-number 2 paste \"$2\"\n");
    for (int round = 0; round < 20; ++round) {
        const QString out = m_folder.Path(QStringLiteral("ready-%1.png").arg(round));
        const QString log = m_folder.Path(QStringLiteral("copy-%1.log").arg(round));
        const auto run =
            RunChild(QStringLiteral("bash"), {"-c", script, ToolPath(), m_mainPath, out, log}, Environment());
        ASSERT_TRUE(run.ended);
        ASSERT_EQ(run.code, 0) << "round " << round << ": " << run.err.toStdString();
        EXPECT_EQ(run.err, "Image 12x9\n") << "round " << round;
        EXPECT_EQ(ReadPicture(out), Comparable(m_main)) << "round " << round;
    }
    // The last copy still serves, in the foreground of its own job.
    EXPECT_EQ(Probe(), "Image");
    EXPECT_EQ(Tool({"clear"}).code, 0);
}

TEST_F(ToolOnX11, ReadyLineComesFromTheBackgroundCopyToo)
{
    const auto copy = Tool({"copy", m_mainPath, "--serve", "30", "--ready-fd", "1"});
    ASSERT_EQ(copy.code, 0) << copy.err.toStdString();
    EXPECT_EQ(copy.out, "ready\n");
    EXPECT_EQ(Probe(), "Image");
}

struct CopyTypeOffer
{
    const char* label;
    QString type;
    QByteArray bytes;
    QString xclipTarget; // what xclip asks for: the type, or an X11 name Qt maps it to
    QByteArray probe;
    int probeCode;
};

class CopyOfATypeToXclip : public ToolOnX11, public ::testing::WithParamInterface<CopyTypeOffer>
{
};

// What copy -t offers, other programs read byte for byte, as from xclip -t.
TEST_P(CopyOfATypeToXclip, GivesTheBytesUnchanged)
{
    const CopyTypeOffer& c = GetParam();
    const QString file = m_folder.Write("bytes", c.bytes);
    const auto copy = Copy({"copy", "-t", c.type, file, "--serve", "30"});
    EXPECT_EQ(copy.err, QStringLiteral("Copied %1 %2 bytes\n").arg(c.type).arg(c.bytes.size()).toUtf8());
    EXPECT_TRUE(Targets().contains(c.xclipTarget)) << Targets().join(' ').toStdString();
    EXPECT_EQ(Xclip({"-o", "-t", c.xclipTarget}).out, c.bytes);
    EXPECT_TRUE(NonEmptyLines(Tool({"types"}).out).contains(c.type));
    const auto probe = Tool({"probe"});
    EXPECT_EQ(probe.out.trimmed(), c.probe);
    EXPECT_EQ(probe.code, c.probeCode);
    EXPECT_EQ(Tool({"paste", "-t", c.type}).out, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CopyOfATypeToXclip,
    ::testing::Values(
        CopyTypeOffer{"Text", "text/plain", "words\n", "UTF8_STRING", "NoData", PhotoUtilTool::ExitProbeNoData},
        CopyTypeOffer{"OwnType", "application/x-editor-layers", QByteArray("\0\1\2", 3), "application/x-editor-layers",
                      "NoData", PhotoUtilTool::ExitProbeNoData},
        CopyTypeOffer{"Png", "image/png", Encode(MakePattern(5, 3, QImage::Format_RGB32), "PNG"), "image/png", "Image",
                      0},
        CopyTypeOffer{"SceneItems", Vexaro::PhotoUtil::SceneItemsMimeType, QByteArray("i\0t", 3),
                      Vexaro::PhotoUtil::SceneItemsMimeType, "SceneItems", PhotoUtilTool::ExitProbeSceneItems}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolOnX11, ProbeOfAClearedClipboardExitsWithNoDatasCode)
{
    auto xclip = StartXclip("text/plain", "words");
    ASSERT_EQ(Tool({"clear"}).code, 0);
    const auto probe = Tool({"probe"});
    EXPECT_EQ(probe.out, "NoData\n");
    EXPECT_EQ(probe.code, PhotoUtilTool::ExitProbeNoData);
    // As a script asks it.
    const auto script =
        RunChild("bash", {"-c", "if \"$0\" probe >/dev/null; then echo picture; else echo \"none $?\"; fi", ToolPath()},
                 Environment());
    EXPECT_EQ(script.out, "none 3\n");
}

// A picture's colour profile goes through load, copy and paste across
// processes, and reaches another program's paste.
TEST_F(ToolOnX11, TheColourProfileCrossesTheClipboard)
{
    QImage picture = MakePattern(6, 4, QImage::Format_RGB32);
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QString in = m_folder.Save("adobe.png", picture, "PNG");
    ASSERT_EQ(QImage(in).colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    Copy({"copy", in, "--serve", "30"});
    const QString out = m_folder.Path("pasted.png");
    ASSERT_EQ(Tool({"--app-number", "2", "paste", out}).code, 0);
    EXPECT_EQ(QImage(out).colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    const auto png = Xclip({"-o", "-t", "image/png"});
    EXPECT_EQ(QImage::fromData(png.out, "PNG").colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
}

// A paste the decode budget refuses names the budget and how to lift it.
TEST_F(ToolOnX11, PasteOverTheDecodeBudgetSaysHowToLiftIt)
{
    auto xclip = StartXclip("image/png", Encode(m_main, "PNG"));
    const auto paste = Tool({"--decode-budget", "100", "paste", m_folder.Path("out.png")});
    EXPECT_EQ(paste.code, 1);
    EXPECT_EQ(paste.err,
              PHOTOUTIL_TOOL_NAME ": paste: the clipboard's image/png is not decoded: Clipboard picture of "
                                  "12x9 pixels exceeds the decode budget of 100 pixels; not decoded (--decode-budget "
                                  "unlimited lifts it)\n");
    const auto lifted = Tool({"--decode-budget", "unlimited", "paste", m_folder.Path("out.png")});
    EXPECT_EQ(lifted.code, 0) << lifted.err.toStdString();
}

// A step longer than a second shows its progress where standard error is a
// terminal (a pty, through script(1)), and nothing where it is not. The step
// here: waiting on an owner that never answers (Qt gives up after about 5 s).
TEST_F(ToolOnX11, ProgressOfALongStepShowsOnlyOnATerminal)
{
    const QString counts = m_folder.Path("counts.json");
    const QString config =
        m_folder.Write("owner.json", QJsonDocument(QJsonObject{{"mode", "silent"}, {"counts", counts}}).toJson());
    Child owner(QStringLiteral(PHOTOUTIL_TEST_PYTHON),
                {QStringLiteral(PHOTOUTIL_HOSTILE_OWNER), "--display", s_server->Display(), config}, Environment());
    ASSERT_TRUE(owner.WaitForOutput("ready")) << owner.Err().toStdString();
    const QByteArray failure =
        PHOTOUTIL_TOOL_NAME ": types: the program that owns the clipboard did not answer in time";

    const auto plain = Tool({"types"});
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(plain.err, failure + "\n");

    const QString command = "'" + ToolPath() + "' types";
    const auto terminal = RunChild(QStringLiteral("script"), {"-qec", command, "/dev/null"}, Environment());
    ASSERT_TRUE(terminal.ended);
    // The line is rewritten in place, then wiped before the error line.
    EXPECT_TRUE(
        terminal.out.contains("\r\x1b[K" PHOTOUTIL_TOOL_NAME ": asking the clipboard's owner for its types (1 s)"))
        << terminal.out.toStdString();
    EXPECT_TRUE(terminal.out.contains("(4 s)")) << terminal.out.toStdString();
    EXPECT_TRUE(terminal.out.endsWith("\r\x1b[K" + failure + "\r\n")) << terminal.out.toStdString();
}

} // namespace
} // namespace PhotoUtilTest

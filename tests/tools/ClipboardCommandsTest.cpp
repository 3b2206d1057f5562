// The clipboard commands in this process, on the offscreen platform's
// clipboard: what copy puts there is what probe and paste report; serving and
// watching end as they say.
#include "CopyPictures.h"
#include "ToolRunner.h"

#include "Commands.h"
#include "ToolClient.h"
#include "support/EncodedImage.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/Clipboard/Png/PngEncoder_p.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

// Runs the clipboard commands through RunTool and compares exit code, standard output and standard
// error with what the clipboard holds. The commands and the tests share the application's one
// clipboard, so what a copy with --serve 0 leaves there is read by the next RunTool call or by the
// test itself. SetUp clears that shared state and saves the pictures before each test. Tests of
// serving and watching first queue a change on a timer, then start the command whose event loop
// lets it fire. The parameterized suites repeat one such round trip over a table, and a row's
// label becomes the test's name.
class ClipboardCommands : public LogCaptureTest, protected CopyPictures
{
protected:
    void SetUp() override
    {
        // The clipboard belongs to the application and outlives a test. Without this, content left
        // by an earlier test would turn the NoData answers into something else.
        QGuiApplication::clipboard()->clear();
        SavePictures();
    }

    // Changes the clipboard from outside the command while it runs its loop.
    static void ChangeClipboardLater(int milliseconds, const QString& text)
    {
        // The call returns at once and the change happens only when an event loop runs, so it must
        // come before the RunTool call it is meant to disturb. The text is captured by value
        // because the caller's string may be gone by then.
        QTimer::singleShot(milliseconds, [text] { QGuiApplication::clipboard()->setText(text); });
    }
};

// The copying side stays fixed at Editor and 4, and the parameter gives the identity of the
// pasting side. One copy is therefore judged from each side by the same checks.
class CopyAndPaste : public ClipboardCommands, public ::testing::WithParamInterface<PasteSide>
{
};

// The private pixmap reaches the same application only; every other one pastes
// the ordinary image.
TEST_P(CopyAndPaste, PrivatePixmapOnlyForTheSameNameAndNumber)
{
    const PasteSide& c = GetParam();
    const auto copy = RunTool(
        {"--app-name", "Editor", "--app-number", "4", "copy", m_mainPath, "--private", m_privatePath, "--serve", "0"});
    ASSERT_EQ(copy.code, 0) << copy.err;
    ASSERT_EQ(Lines(copy.err).size(), 1) << copy.err;
    // Only the start is compared: what follows "as " is not fixed by this test. The two sizes
    // differ on purpose of the check below, where 12x9 or 7x5 alone tells which picture was
    // pasted.
    EXPECT_TRUE(Lines(copy.err).first().startsWith("Copied Image 12x9 and a private pixmap 7x5 as ")) << copy.err;
    EXPECT_TRUE(copy.out.empty()) << copy.out;

    // Probe gets the same globals as the paste, yet the expected answer is Image for every row.
    // The private pixmap changes what is pasted, not how the clipboard is classified.
    const auto probe = RunTool(c.globals + QStringList{"probe"});
    EXPECT_EQ(probe.code, 0);
    EXPECT_EQ(Lines(probe.out), QStringList{"Image"});

    const QString out = m_folder.Path("pasted.png");
    const auto paste = RunTool(c.globals + QStringList{"paste", out});
    ASSERT_EQ(paste.code, 0) << paste.err;
    // The row decides which picture must come back. For SameApplication it is the private one, so
    // the report reads "Image 7x5"; for the other rows it is the ordinary one, "Image 12x9". The
    // file's pixels are then compared with the same picture, so a right size with wrong content
    // still fails.
    const QImage& expected = c.pastesPrivate ? m_private : m_main;
    EXPECT_EQ(Lines(paste.err),
              QStringList{QStringLiteral("Image %1x%2").arg(expected.width()).arg(expected.height())});
    EXPECT_EQ(ReadPicture(out), Comparable(expected));
}

// Name and number are varied one at a time, so a match on just one of them is caught. With no
// globals the tool goes by photoutil and 1, which differs from the copying side in both.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyAndPaste,
    ::testing::Values(PasteSide{"SameApplication", {"--app-name", "Editor", "--app-number", "4"}, true},
                      PasteSide{"OtherNumber", {"--app-name", "Editor", "--app-number", "5"}, false},
                      PasteSide{"OtherName", {"--app-name", "Viewer", "--app-number", "4"}, false},
                      PasteSide{"Defaults", {}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ClipboardCommands, CopyWithoutPrivateMentionsNone)
{
    const auto copy = RunTool({"copy", m_mainPath, "--serve", "0"});
    ASSERT_EQ(copy.code, 0) << copy.err;
    // The whole line is compared, not its start, so any mention of a private pixmap after the size
    // would fail here.
    EXPECT_EQ(Lines(copy.err), QStringList{"Copied Image 12x9"});
    // With "-" the PNG goes to standard output and the report to standard error. The output must
    // hold nothing but the picture, or decoding it below would be decoding mixed text.
    const auto paste = RunTool({"paste", "-"});
    ASSERT_EQ(paste.code, 0) << paste.err;
    EXPECT_EQ(DecodePng(paste.out), Comparable(m_main));
    EXPECT_EQ(Lines(paste.err), QStringList{"Image 12x9"});
}

// The pasted picture's PNG is written by the library's own encoder.
TEST_F(ClipboardCommands, PasteWritesPngThroughTheLibrarysEncoder)
{
    ASSERT_EQ(RunTool({"copy", m_mainPath, "--serve", "0"}).code, 0);
    const QString out = m_folder.Path("pasted.png");
    // The counter runs on for the whole process, so only its difference means anything. It is read
    // after the copy, which keeps encoding done by the copy out of the count. A paste that wrote
    // its PNG by another route would leave the difference at 0.
    const uint64_t before = Vexaro::PhotoUtil::PngEncodeCount();
    const auto paste = RunTool({"paste", out});
    ASSERT_EQ(paste.code, 0) << paste.err;
    EXPECT_EQ(Vexaro::PhotoUtil::PngEncodeCount() - before, 1u);
    EXPECT_EQ(ReadPicture(out), Comparable(m_main));
}

// One block of scene items and the way it reaches copy-items. The bytes are a std::string with its
// own length, so zero bytes inside them count like any others.
struct ItemsCase
{
    const char* label;
    std::string bytes;
    // True writes the bytes to a file named on the command line; false leaves the path out and
    // feeds them through standard input.
    bool fromFile;
};

class SceneItemsRoundTrip : public ClipboardCommands, public ::testing::WithParamInterface<ItemsCase>
{
};

TEST_P(SceneItemsRoundTrip, EveryByteComesBack)
{
    const ItemsCase& c = GetParam();
    QStringList copyArguments{"copy-items"};
    std::string input;
    // Just one route carries the bytes. When they come from the file, input stays empty, so a
    // command that read standard input instead would report 0 bytes and fail the comparison below.
    if (c.fromFile) {
        copyArguments << m_folder.Write("items.bin", QByteArray(c.bytes.data(), static_cast<int>(c.bytes.size())));
    } else {
        input = c.bytes;
    }
    const auto copy = RunTool(copyArguments + QStringList{"--serve", "0"}, input);
    ASSERT_EQ(copy.code, 0) << copy.err;
    EXPECT_EQ(Lines(copy.err), QStringList{QStringLiteral("Copied SceneItems %1 bytes").arg(c.bytes.size())});

    EXPECT_EQ(Lines(RunTool({"probe"}).out), QStringList{"SceneItems"});

    // Binary content must pass through standard output unchanged, with no line end added or
    // translated. The size is reported on standard error, as in "SceneItems 5 bytes" for the row
    // with three letters and two zeros.
    const auto toStdout = RunTool({"paste", "-"});
    ASSERT_EQ(toStdout.code, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, c.bytes);
    EXPECT_EQ(Lines(toStdout.err), QStringList{QStringLiteral("SceneItems %1 bytes").arg(c.bytes.size())});

    const QString out = m_folder.Path("pasted.bin");
    // The same clipboard is pasted a second time, now to a file, which also shows that the first
    // paste did not use the content up.
    const auto toFile = RunTool({"paste", out});
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), c.bytes);
}

// Longer than one block of standard input, and not a whole number of them.
std::string LongItems()
{
    // That makes 327697 bytes: five times 64 KiB and 17 more, so the last read is a short one.
    std::string items(5 * 64 * 1024 + 17, '\0');
    for (size_t i = 0; i < items.size(); ++i) {
        // The values run 0, 7, 14 and so on, and wrap at 251: index 35 gives 245, index 36 gives
        // 1. The pattern repeats every 251 bytes, which does not divide 64 KiB; each 64 KiB
        // stretch starts 25 places further into it. A block that was lost, doubled or swapped
        // would therefore show up in the comparison.
        items[i] = static_cast<char>(i * 7 % 251);
    }
    return items;
}

// The lengths 5 and 6 are spelled out because a string built from the literal alone would end at
// its first zero byte. The file row includes both line-end characters, which a text-mode read or
// write could alter. The Empty row shows that zero bytes are still scene items: the copy succeeds,
// probe answers SceneItems and paste reports 0 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, SceneItemsRoundTrip,
                         ::testing::Values(ItemsCase{"ZeroBytesFromStdin", std::string("a\0b\0c", 5), false},
                                           ItemsCase{"BinaryFromFile", std::string("\0\xff\x01\n\r\0", 6), true},
                                           ItemsCase{"Empty", std::string(), false},
                                           ItemsCase{"LongFromStdin", LongItems(), false}),
                         [](const auto& info) { return std::string(info.param.label); });

// An empty clipboard is an answer for probe, with its own exit code, but a failure for paste,
// which ends with 1. Both forms of paste give the same single line of error.
TEST_F(ClipboardCommands, EmptyClipboardProbesNoDataAndPasteWritesNothing)
{
    const auto probe = RunTool({"probe"});
    EXPECT_EQ(probe.code, PhotoUtilTool::ExitProbeNoData);
    EXPECT_EQ(Lines(probe.out), QStringList{"NoData"});

    const QString out = m_folder.Path("pasted.png");
    const auto paste = RunTool({"paste", out});
    EXPECT_EQ(paste.code, 1);
    EXPECT_TRUE(paste.out.empty());
    EXPECT_EQ(Lines(paste.err), QStringList{PHOTOUTIL_TOOL_NAME ": paste: NoData: the clipboard is empty"});
    // The failure has to come before the output file is opened, or an empty pasted.png would be
    // left behind.
    EXPECT_FALSE(QFileInfo::exists(out));

    const auto toStdout = RunTool({"paste", "-"});
    EXPECT_EQ(toStdout.code, 1);
    EXPECT_TRUE(toStdout.out.empty());
    EXPECT_EQ(Lines(toStdout.err), QStringList{PHOTOUTIL_TOOL_NAME ": paste: NoData: the clipboard is empty"});
}

TEST_F(ClipboardCommands, PasteToAnUnwritablePlaceFailsInOneLine)
{
    // A picture is on the clipboard first, so the failure below can come only from writing. The
    // folders in the path do not exist, and paste is expected to report that rather than create
    // them.
    ASSERT_EQ(RunTool({"copy", m_mainPath, "--serve", "0"}).code, 0);
    const auto paste = RunTool({"paste", m_folder.Path("missing/folder/out.png")});
    EXPECT_EQ(paste.code, 1);
    EXPECT_TRUE(paste.out.empty());
    ASSERT_EQ(Lines(paste.err).size(), 1) << paste.err;
    EXPECT_TRUE(Lines(paste.err).first().startsWith(PHOTOUTIL_TOOL_NAME ": paste: cannot write '")) << paste.err;
}

// A copy that cannot load what it was given fails before touching the clipboard.
TEST_F(ClipboardCommands, FailedCopyLeavesTheClipboardAlone)
{
    // The text "kept" marks the clipboard. Each failing copy below has to leave it in place, and
    // the paste at the end reads it back once after all of them.
    ASSERT_EQ(RunTool({"copy-items", "--serve", "0"}, "kept").code, 0);
    const QString damaged = m_folder.Write("damaged.png", "no picture");
    const QString missing = m_folder.Path("missing.png");
    // Each pair holds the arguments and the start of the error line they must produce. In the
    // third, the main image loads well and just the private one is missing, so a copy that set the
    // clipboard after loading the first picture would wipe out "kept".
    const std::vector<std::pair<QStringList, QString>> failures{
        {{"copy", missing, "--serve", "0"}, PHOTOUTIL_TOOL_NAME ": copy: '" + missing + "' does not exist"},
        {{"copy", damaged, "--serve", "0"}, PHOTOUTIL_TOOL_NAME ": copy: cannot read an image from '" + damaged + "'"},
        {{"copy", m_mainPath, "--private", missing, "--serve", "0"},
         PHOTOUTIL_TOOL_NAME ": copy: '" + missing + "' does not exist"},
        {{"copy-items", missing, "--serve", "0"}, PHOTOUTIL_TOOL_NAME ": copy-items: '" + missing + "' does not exist"},
    };
    for (const auto& [arguments, start] : failures) {
        const auto run = RunTool(arguments);
        EXPECT_EQ(run.code, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.empty()) << run.out;
        ASSERT_EQ(Lines(run.err).size(), 1) << run.err;
        EXPECT_TRUE(Lines(run.err).first().startsWith(start)) << run.err;
    }
    const auto paste = RunTool({"paste", "-"});
    EXPECT_EQ(paste.out, "kept");
}

TEST_F(ClipboardCommands, CopyServesUntilAnotherProgramTakesTheClipboard)
{
    // The change is due after 50 ms, well inside the 30 seconds of serving. If the command missed
    // it, it would run to its limit and print the other closing line, "Served for ...", so the
    // comparison tells the two endings apart.
    ChangeClipboardLater(50, "someone else");
    const auto copy = RunTool({"copy", m_mainPath, "--serve", "30"});
    ASSERT_EQ(copy.code, 0) << copy.err;
    EXPECT_EQ(Lines(copy.err),
              QStringList({"Copied Image 12x9", "Another program took the clipboard; stopped serving"}));
    // Once it has lost the clipboard the command must not take it back, not even while it ends.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "someone else");
}

TEST_F(ClipboardCommands, CopyItemsServesForTheSecondsGiven)
{
    // Nothing changes the clipboard here, so the time alone ends the serving. The seconds are
    // printed as given, 0.2 and not a rounded 0. Afterwards the items can still be pasted, since
    // ending the command does not clear them.
    const auto copy = RunTool({"copy-items", "--serve", "0.2"}, "xyz");
    ASSERT_EQ(copy.code, 0) << copy.err;
    EXPECT_EQ(Lines(copy.err), QStringList({"Copied SceneItems 3 bytes", "Served for 0.2 seconds; stopped serving"}));
    EXPECT_EQ(RunTool({"paste", "-"}).out, "xyz");
}

TEST_F(ClipboardCommands, WatchPrintsEveryChangeUpToTheCount)
{
    // Both timers are queued before the watch starts and fire inside its loop. The second change
    // completes the count, so the command ends long before its 30 seconds.
    ChangeClipboardLater(30, "one");
    ChangeClipboardLater(60, "two");
    const auto watch = RunTool({"watch", "--count", "2", "--timeout", "30"});
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_EQ(Lines(watch.out), QStringList({"changed", "changed"}));
    // The notice goes to standard error, which leaves standard output with one line per change for
    // a script to read.
    EXPECT_EQ(Lines(watch.err), QStringList{"Watching the clipboard for changes"});
}

TEST_F(ClipboardCommands, WatchFailsWhenTheTimeRunsOutBeforeTheCount)
{
    ChangeClipboardLater(20, "one");
    // One change arrives and three are asked for. The change is still printed when it happens, and
    // only the timeout turns the run into a failure that names both numbers, "1 of 3".
    const auto watch = RunTool({"watch", "--count", "3", "--timeout", "0.3"});
    EXPECT_EQ(watch.code, 1);
    EXPECT_EQ(Lines(watch.out), QStringList{"changed"});
    EXPECT_EQ(Lines(watch.err), QStringList({"Watching the clipboard for changes",
                                             PHOTOUTIL_TOOL_NAME ": watch: the time ran out after 1 of 3 changes"}));
}

TEST_F(ClipboardCommands, WatchWithoutCountEndsWellAtTheTimeout)
{
    // Without a count there is no goal to miss, so reaching the timeout is the normal end and
    // gives 0 even when nothing changed.
    const auto watch = RunTool({"watch", "--timeout", "0.1"});
    EXPECT_EQ(watch.code, 0) << watch.err;
    EXPECT_TRUE(watch.out.empty());
}

// Type names that would forge a line of their own (a log record) and drive
// the terminal (clear it, retitle it), as an owner may offer them.
const QString ForgedText = QStringLiteral("text/x-forged\nE1226 07:00:00.000000 1 Clipboard:47] \x1b[2J");
const QString ForgedText2 = QString::fromUtf8("text/x-other\x1b]0;title\x07\xc2\x9b");
// The image/ prefix makes paste try this type as a picture, so its name reaches the decoding
// error. Carriage return and tab have short escapes, \r and \t.
const QString ForgedImage = QStringLiteral("image/x-forged\r\tend");
// How the tool prints them.
const QString ForgedTextShown = QStringLiteral("text/x-forged\\nE1226 07:00:00.000000 1 Clipboard:47] \\x1b[2J");
const QString ForgedText2Shown = QStringLiteral("text/x-other\\x1b]0;title\\x07\\u009b");
const QString ForgedImageShown = QStringLiteral("image/x-forged\\r\\tend");

// A clipboard offer, a command and everything that command must print. The order of the types
// matters: the expected lists keep it, and application/x-qt-image is listed or left out by where
// it stands.
struct ForgedCase
{
    const char* label;
    QStringList types; // offered, each with one byte of data
    QStringList arguments;
    int code;
    QStringList out;
    QStringList err;
};

class ForgedTypeNames : public ClipboardCommands, public ::testing::WithParamInterface<ForgedCase>
{
};

TEST_P(ForgedTypeNames, AreEscapedWhereverTheyArePrinted)
{
    const ForgedCase& c = GetParam();
    // Allocated with new and not deleted here, because QClipboard takes ownership in setMimeData.
    // The content is set directly since copy -t refuses protocol targets such as TARGETS. A row
    // without types offers an object with no formats, which paste reports as an empty clipboard.
    auto* content = new QMimeData;
    for (const QString& type : c.types) {
        content->setData(type, "x");
    }
    QGuiApplication::clipboard()->setMimeData(content);
    const auto run = RunTool(c.arguments);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(Lines(run.out), c.out);
    EXPECT_EQ(Lines(run.err), c.err);
}

// Names go in raw, on the clipboard and in the arguments, and are expected back in their Shown
// form. PasteOfTheForgedType shows both sides: the raw name finds the data, giving the one byte
// "x", while the report prints the escaped name. A protocol target counts as not offered even when
// it is there, so asking for BITMAP names just text/plain as the choice.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForgedTypeNames,
    ::testing::Values(
        ForgedCase{"Types", {ForgedText, ForgedText2}, {"types"}, 0, {ForgedTextShown, ForgedText2Shown}, {}},
        // What no program pastes is left out; Qt's own picture type is pasted like any.
        ForgedCase{"TypesWithoutTheProtocolsOwn",
                   {"application/x-qt-image", "BITMAP", "image/png", "INCR", "PIXMAP", "TARGETS", "text/plain"},
                   {"types"},
                   0,
                   {"application/x-qt-image", "image/png", "text/plain"},
                   {}},
        // Where Qt made the name up after an owner's picture type, no other program could ask for it.
        ForgedCase{"TypesWithoutQtsMadeUpPictureType",
                   {"image/png", "text/plain", "application/x-qt-image"},
                   {"types"},
                   0,
                   {"image/png", "text/plain"},
                   {}},
        ForgedCase{"PasteOfAProtocolTarget",
                   {"BITMAP", "text/plain"},
                   {"paste", "-t", "BITMAP"},
                   1,
                   {},
                   {PHOTOUTIL_TOOL_NAME ": paste: the clipboard offers no 'BITMAP' (it offers text/plain)"}},
        ForgedCase{"PasteOfNoPicture",
                   {ForgedText, ForgedText2},
                   {"paste", "-"},
                   1,
                   {},
                   {PHOTOUTIL_TOOL_NAME
                    ": paste: NoData: the clipboard offers no picture and no scene items (it offers " +
                    ForgedTextShown + ", " + ForgedText2Shown + ")"}},
        ForgedCase{
            "PasteOfAPictureThatIsNone",
            {ForgedImage},
            {"paste", "-"},
            1,
            {},
            {PHOTOUTIL_TOOL_NAME ": paste: the clipboard's " + ForgedImageShown + " would not decode as a picture"}},
        ForgedCase{
            "PasteOfATypeNotOffered",
            {ForgedText},
            {"paste", "-t", "image/png"},
            1,
            {},
            {PHOTOUTIL_TOOL_NAME ": paste: the clipboard offers no 'image/png' (it offers " + ForgedTextShown + ")"}},
        ForgedCase{"PasteOfTheForgedType",
                   {ForgedText},
                   {"paste", "-t", ForgedText, "-"},
                   0,
                   {"x"},
                   {ForgedTextShown + " 1 bytes"}},
        ForgedCase{"PasteOfAForgedTypeNotOffered",
                   {},
                   {"paste", "-t", ForgedText2},
                   1,
                   {},
                   {PHOTOUTIL_TOOL_NAME ": paste: the clipboard is empty, so it has no '" + ForgedText2Shown + "'"}}),
    [](const auto& info) { return std::string(info.param.label); });

// -v reaches glog for the duration of the command only.
TEST_F(ClipboardCommands, VerbosityShowsTheProbesRecordsAndIsRestored)
{
    ASSERT_EQ(RunTool({"copy-items", "--serve", "0"}, "abc").code, 0);
    // Sets a known starting level, so that the check for 0 after the verbose run proves that the
    // command put the old level back. The quiet probe in between shows that the records below come
    // from -v.
    SetVerbosity(0);
    ASSERT_EQ(RunTool({"probe"}).code, PhotoUtilTool::ExitProbeSceneItems);
    EXPECT_TRUE(Records().empty());

    ASSERT_EQ(RunTool({"-v", "30", "probe"}).code, PhotoUtilTool::ExitProbeSceneItems);
    EXPECT_EQ(FLAGS_v, 0);
    bool sawSceneItemsType = false;
    // Every record must come from the same place, and at least one must be the scene items' type
    // by itself. The expected line number is fixed here, so a change that moves the logging
    // statement has to update it.
    for (const auto& record : Records()) {
        EXPECT_EQ(record.source, "Clipboard/Clipboard");
        EXPECT_EQ(record.line, 47);
        sawSceneItemsType = sawSceneItemsType || record.text == Vexaro::PhotoUtil::SceneItemsMimeType.toStdString();
    }
    EXPECT_TRUE(sawSceneItemsType);
}

// Gives an empty array both for an empty file and for one that cannot be opened, so it proves
// something only when the expected content is not empty.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What to put on the clipboard, then the word and the exit code probe must give for it. The codes
// are plain numbers in the table, so giving the named constants other values fails here.
struct ProbeCase
{
    const char* label;
    QStringList copy; // the copy's arguments, before --serve 0; none: the clipboard stays empty
    std::string input;
    const char* answer;
    int code;
};

class ProbeExitCode : public ClipboardCommands, public ::testing::WithParamInterface<ProbeCase>
{
};

// "if photoutil probe" asks whether there is a picture; the other answers
// have codes of their own, apart from a failure's 1.
TEST_P(ProbeExitCode, TellsTheAnswerApart)
{
    const ProbeCase& c = GetParam();
    if (!c.copy.isEmpty()) {
        QStringList arguments = c.copy;
        // The table is built before SetUp has saved the pictures, so it holds the word MAIN and
        // the real path is put in its place here.
        arguments.replaceInStrings("MAIN", m_mainPath);
        ASSERT_EQ(RunTool(arguments + QStringList{"--serve", "0"}, c.input).code, 0);
    }
    const auto probe = RunTool({"probe"});
    EXPECT_EQ(probe.code, c.code) << probe.err;
    EXPECT_EQ(Lines(probe.out), QStringList{c.answer});
    EXPECT_TRUE(probe.err.empty()) << probe.err;
}

INSTANTIATE_TEST_SUITE_P(Answers, ProbeExitCode,
                         ::testing::Values(ProbeCase{"Image", {"copy", "MAIN"}, {}, "Image", 0},
                                           ProbeCase{"NoData", {}, {}, "NoData", 3},
                                           ProbeCase{"SceneItems", {"copy-items"}, "abc", "SceneItems", 4}),
                         [](const auto& info) { return std::string(info.param.label); });

// A type with the bytes to offer under it. A null probe skips the question of how the library
// classifies the clipboard; the bytes are checked either way.
struct CopyTypeCase
{
    const char* label;
    QString type;
    QByteArray bytes;
    // What the library then makes of the clipboard; not asked where the
    // answer is Qt's platform's (the offscreen clipboard makes no picture
    // type of a lone image/png, as X11 does: the X11 suite asks there).
    const char* probe;
};

class CopyOfAType : public ClipboardCommands, public ::testing::WithParamInterface<CopyTypeCase>
{
};

// copy -t puts the file's bytes on the clipboard unchanged under the type,
// as xclip -t does; the scene items' type through the library's copy.
TEST_P(CopyOfAType, OffersTheFilesBytesAsTheType)
{
    const CopyTypeCase& c = GetParam();
    const QString file = m_folder.Write("bytes", c.bytes);
    // The same bytes come from a named file, from "-" and from no source at all, where the last
    // two both mean standard input. Clearing the clipboard at the start of each pass keeps the
    // previous pass from satisfying the checks.
    for (const QStringList& source : {QStringList{file}, QStringList{"-"}, QStringList{}}) {
        QGuiApplication::clipboard()->clear();
        // Standard input is filled only when it is the source. In the file pass it is empty, so
        // reading from the wrong place would give 0 bytes.
        const auto copy = RunTool(QStringList{"copy", "-t", c.type} + source + QStringList{"--serve", "0"},
                                  source.isEmpty() || source.first() == "-" ? c.bytes.toStdString() : std::string());
        ASSERT_EQ(copy.code, 0) << copy.err;
        EXPECT_EQ(Lines(copy.err), QStringList{QStringLiteral("Copied %1 %2 bytes").arg(c.type).arg(c.bytes.size())});
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // Reads the clipboard without the tool, so an error that copy and paste both made, and
        // that cancelled out between them, would still be seen.
        EXPECT_EQ(data->data(c.type), c.bytes) << source.join(' ').toStdString();
        if (c.probe != nullptr) {
            EXPECT_EQ(Lines(RunTool({"probe"}).out), QStringList{c.probe});
        }
        const auto paste = RunTool({"paste", "-t", c.type, "-"});
        EXPECT_EQ(paste.code, 0) << paste.err;
        EXPECT_EQ(QByteArray::fromStdString(paste.out), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, CopyOfAType,
    ::testing::Values(CopyTypeCase{"Text", "text/plain", "some words\n", "NoData"},
                      CopyTypeCase{"OwnType", "application/x-editor-layers", QByteArray("\0\1\2", 3), "NoData"},
                      CopyTypeCase{"Png", "image/png", Encode(MakePattern(3, 2, QImage::Format_RGB32), "PNG"), nullptr},
                      CopyTypeCase{"SceneItems", Vexaro::PhotoUtil::SceneItemsMimeType, QByteArray("a\0b", 3),
                                   "SceneItems"}),
    [](const auto& info) { return std::string(info.param.label); });

// Scene items are no picture: written under a picture's name they would make
// a file no viewer opens.
TEST_F(ClipboardCommands, SceneItemsAreNotWrittenUnderAPicturesName)
{
    ASSERT_EQ(RunTool({"copy-items", "--serve", "0"}, "abc").code, 0);
    // The capital JPG shows that the ending is compared without regard to case. The refusal must
    // come before the file is created. Below, an ending that is no picture's and a name with no
    // ending both accept the items.
    for (const char* name : {"out.png", "out.JPG", "out.bmp"}) {
        const QString out = m_folder.Path(name);
        const auto paste = RunTool({"paste", out});
        EXPECT_EQ(paste.code, 1) << name;
        ASSERT_EQ(Lines(paste.err).size(), 1) << paste.err;
        EXPECT_TRUE(Lines(paste.err).first().startsWith(PHOTOUTIL_TOOL_NAME
                                                        ": paste: the clipboard holds scene items, not a picture"))
            << paste.err;
        EXPECT_FALSE(QFileInfo::exists(out)) << name;
    }
    for (const char* name : {"items.bin", "items"}) {
        const auto paste = RunTool({"paste", m_folder.Path(name)});
        EXPECT_EQ(paste.code, 0) << paste.err;
        EXPECT_EQ(FileBytes(m_folder.Path(name)), "abc") << name;
    }
}

TEST_F(ClipboardCommands, ServedSecondsAreCountedInWords)
{
    // Exactly 1 takes the singular "second"; 0.2, in the earlier test, takes the plural.
    const auto copy = RunTool({"copy-items", "--serve", "1"}, "xyz");
    ASSERT_EQ(copy.code, 0) << copy.err;
    EXPECT_EQ(Lines(copy.err), QStringList({"Copied SceneItems 3 bytes", "Served for 1 second; stopped serving"}));
}

} // namespace
} // namespace PhotoUtilTest

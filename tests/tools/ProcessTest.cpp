// The real photoutil process without any X server: help, usage errors, the
// platform it picks, and failures told in one line instead of Qt's dumps.
#include "ChildProcess.h"

#include "CommandLine.h"
#include "Commands.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace PhotoUtilTest {
namespace {

// A display number no X server here answers.
QString DeadDisplay()
{
    // A running server leaves a socket, a lock file or both under its number, so a number counts
    // as free when neither exists. The search has no upper end and starts anew on each call.
    for (int number = 917;; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
            return QStringLiteral(":%1").arg(number);
        }
    }
}

TEST(ToolProcess, EveryCommandsHelpGoesToStandardOutput)
{
    // The list is the tool's own table of commands, so a new command is covered without touching
    // this test. No display is given: help has to come before anything that would need one.
    for (const auto& command : PhotoUtilTool::Commands()) {
        const auto run = RunChild(ToolPath(), {command.name, "--help"}, ChildEnvironment({}));
        // The exit code of a process that did not end by itself says nothing, so this check is
        // fatal and comes before the others.
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, 0) << command.name.toStdString();
        EXPECT_TRUE(run.out.startsWith("Usage: " PHOTOUTIL_TOOL_NAME " [global options] " + command.name.toUtf8()))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST(ToolProcess, UsageErrorsAreOneLineAndExitTwo)
{
    // Without a display too: the arguments are judged before the platform.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"nonsense"}, QStringList{"paste", "a", "b"},
          QStringList{"--app-number", "many", "probe"}, QStringList{"copy", "-", "--private", "-"}}) {
        const auto run = RunChild(ToolPath(), arguments, ChildEnvironment({}));
        ASSERT_TRUE(run.ended);
        // Code 2 sets a wrongly written command line apart from a command that was understood and
        // then failed, which ends with 1 elsewhere in these tests.
        EXPECT_EQ(run.code, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        const QStringList lines = NonEmptyLines(run.err);
        // Fatal, since the checks below take the first line of the list.
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines.first().startsWith(PHOTOUTIL_TOOL_NAME ": ")) << run.err.toStdString();
        EXPECT_TRUE(lines.first().endsWith("(see " PHOTOUTIL_TOOL_NAME " --help)")) << run.err.toStdString();
    }
}

// Commands that never touch the clipboard run offscreen: with no display, or
// with one that nothing answers.
TEST(ToolProcess, CatalogueAndLoadNeedNoDisplay)
{
    TestFolder folder;
    const QString picture = folder.Save("in.png", MakePattern(6, 4, QImage::Format_RGB32), "PNG");
    // The empty string leaves the child without a DISPLAY. The second value names one that does
    // not answer, so the run would fail if the command tried to connect to the display it finds in
    // its environment.
    for (const QString& display : {QString(), DeadDisplay()}) {
        const auto formats = RunChild(ToolPath(), {"formats"}, ChildEnvironment(display));
        ASSERT_TRUE(formats.ended);
        EXPECT_EQ(formats.code, 0) << formats.err.toStdString();
        EXPECT_EQ(NonEmptyLines(formats.out).size(), 3) << formats.out.toStdString();
        // Empty standard error also proves that Qt printed no complaint about its platform, which
        // the exit code alone would not show.
        EXPECT_TRUE(formats.err.isEmpty()) << formats.err.toStdString();

        const auto load = RunChild(ToolPath(), {"load", picture, folder.Path("out.png")}, ChildEnvironment(display));
        EXPECT_EQ(load.code, 0) << load.err.toStdString();
        EXPECT_TRUE(load.out.isEmpty()) << load.out.toStdString();
        // The size line is normal output for load and goes to standard error, so it is compared
        // whole: an added Qt warning would make a second line and fail.
        EXPECT_EQ(NonEmptyLines(load.err), QStringList{"Image 6x4"});
    }
}

struct NoDisplayCase
{
    const char* label;
    bool deadDisplay; // false: DISPLAY unset
    const char* message;
    // The default lets cases that leave the platform to the tool omit this field. The test then
    // does not set the variable at all, which is different from setting it empty.
    const char* platform = nullptr; // QT_QPA_PLATFORM, when the user set one
};

class ClipboardWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase>
{
};

TEST_P(ClipboardWithoutDisplay, FailsInOneLine)
{
    const NoDisplayCase& c = GetParam();
    TestFolder folder;
    const QString picture = folder.Save("in.png", MakePattern(6, 4, QImage::Format_RGB32), "PNG");
    const QString display = c.deadDisplay ? DeadDisplay() : QString();
    // These are the commands that need a clipboard, each with enough valid arguments to get past
    // the command line check. A usage error would end with 2 and hide the failure about the
    // display.
    for (const QStringList& arguments :
         {QStringList{"probe"}, QStringList{"paste", folder.Path("out.png")}, QStringList{"watch", "--timeout", "1"},
          QStringList{"copy", picture, "--serve", "1"}, QStringList{"copy-items", "--serve", "1"}}) {
        // Built anew for each command from the case alone, so nothing set for one run can carry
        // over to the next.
        QProcessEnvironment environment = ChildEnvironment(display);
        if (c.platform != nullptr) {
            environment.insert("QT_QPA_PLATFORM", c.platform);
            // No compositor's socket where Qt looks for wayland-0.
            environment.insert("XDG_RUNTIME_DIR", folder.Path(""));
        }
        // The text on standard input is there for copy-items, which reads its content from it. The
        // other commands are given it too and must fail the same way.
        const auto run = RunChild(ToolPath(), arguments, environment, "items");
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        const QStringList lines = NonEmptyLines(run.err);
        ASSERT_EQ(lines.size(), 1) << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
        // As every other error line of the command begins.
        EXPECT_TRUE(lines.first().startsWith(PHOTOUTIL_TOOL_NAME ": " + arguments.first() + ": "))
            << run.err.toStdString();
        EXPECT_TRUE(lines.first().contains(c.message)) << run.err.toStdString();
        // paste is the command given this path. The file must not appear, not even empty, when the
        // display cannot be opened.
        EXPECT_FALSE(QFileInfo::exists(folder.Path("out.png")));
    }
}

// With no platform asked for, a missing display gets the general text. When the user names xcb or
// wayland, the line instead names the variable which that platform needs, so the two cases with an
// unset DISPLAY differ in their message.
INSTANTIATE_TEST_SUITE_P(Cases, ClipboardWithoutDisplay,
                         ::testing::Values(NoDisplayCase{"DisplayUnset", false, "no display"},
                                           NoDisplayCase{"NobodyAnswers", true, "cannot open the X display ':"},
                                           NoDisplayCase{"X11AskedForWithoutDisplay", false,
                                                         "cannot open an X display: DISPLAY is not set", "xcb"},
                                           NoDisplayCase{"WaylandAskedForWithoutDisplay", false,
                                                         "cannot connect to a Wayland compositor: WAYLAND_DISPLAY is "
                                                         "not set",
                                                         "wayland"}),
                         [](const auto& info) { return std::string(info.param.label); });

// An unreadable image: one error line with the loader's words, and nothing of
// Qt's own; the loader's glog record shows only when verbose.
TEST(ToolProcess, UnreadableImageGivesOneLineAndTheRecordWhenVerbose)
{
    TestFolder folder;
    const QString damaged = folder.Write("damaged.png", "no picture in here");
    for (const bool verbose : {false, true}) {
        // -v is a global option and so stands in front of the command. The quiet run comes first
        // and has no such option at all.
        const QStringList arguments =
            (verbose ? QStringList{"-v", "1"} : QStringList{}) + QStringList{"load", damaged, folder.Path("out.png")};
        const auto run = RunChild(ToolPath(), arguments, ChildEnvironment({}));
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.out.isEmpty());
        QStringList plain;
        for (const QString& line : PlainLines(run.err)) {
            // When verbose, Qt's own messages may show too, marked as such.
            if (!line.startsWith("qt: ")) {
                plain << line;
            }
        }
        // After Qt's marked lines are dropped, one line must remain in both runs: being verbose
        // may add records around the tool's error line but not repeat or replace it.
        ASSERT_EQ(plain.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(plain.first().startsWith(PHOTOUTIL_TOOL_NAME ": load: cannot read an image from '" + damaged + "'"))
            << run.err.toStdString();
        // glog starts a record with the source file and line, and any of these three places may be
        // the one that reports the failure. The numbers are tied to the library's source: when
        // those log statements move, they have to be changed here.
        const bool record = run.err.contains("ImageUtils:87]") || run.err.contains("ImageUtils:91]") ||
                            run.err.contains("ImageUtils:95]");
        // Compared with the flag itself, so one line checks both directions: the record is present
        // when verbose and absent when not.
        EXPECT_EQ(record, verbose) << run.err.toStdString();
        if (!verbose) {
            // Counted over the raw output this time, without dropping anything, so in the quiet
            // run a line from Qt counts as a failure too.
            EXPECT_EQ(NonEmptyLines(run.err).size(), 1) << run.err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(folder.Path("out.png")));
    }
}

TEST(ToolProcess, UnwritableOutputIsOneLine)
{
    TestFolder folder;
    const QString picture = folder.Save("in.png", MakePattern(6, 4, QImage::Format_RGB32), "PNG");
    // The picture is valid and the missing folders are the one obstacle, so the error has to speak
    // of writing and not of reading.
    const auto run = RunChild(ToolPath(), {"load", picture, folder.Path("no/such/dir/out.png")}, ChildEnvironment({}));
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(NonEmptyLines(run.err).size(), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(PHOTOUTIL_TOOL_NAME ": load: cannot write '")) << run.err.toStdString();
}

struct LocaleCase
{
    const char* label;
    std::vector<std::pair<QString, QString>> variables; // set in the child's environment
    QStringList expected;                               // what the open and save filters hold
};

class ToolLocale : public ::testing::TestWithParam<LocaleCase>
{
};

// The library's texts come in the user's language, from the build tree's
// translations (the installed ones when the tool is installed).
TEST_P(ToolLocale, TranslatesTheLibrarysTexts)
{
    QProcessEnvironment environment = ChildEnvironment({});
    // These variables override one another, so one inherited from the tester's session could
    // outweigh what the case sets. All four go first, and the case's own are added afterwards; the
    // other order would delete them again.
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        environment.remove(name);
    }
    for (const auto& [name, value] : GetParam().variables) {
        environment.insert(name, value);
    }
    const auto run = RunChild(ToolPath(), {"formats"}, environment);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString text = QString::fromUtf8(run.out);
    // The expected pieces are looked for one by one in the whole output, so the patterns between
    // them, and their number, may change without breaking the test.
    for (const QString& expected : GetParam().expected) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    }
}

// GermanByLanguage has a neutral LANG and still expects German, so LANGUAGE has to win over it.
// The French case has no translation to load and falls back to the English source texts, without
// an error.
INSTANTIATE_TEST_SUITE_P(
    Locales, ToolLocale,
    ::testing::Values(
        LocaleCase{
            "German", {{"LANG", "de_DE.UTF-8"}}, {"Open filter: Alle Bilder (", ";;Alle Dateien (*.*)", "Bild PNG"}},
        LocaleCase{"GermanByLanguage", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {"Open filter: Alle Bilder ("}},
        LocaleCase{"English", {{"LANG", "C.UTF-8"}}, {"Open filter: All Images (", ";;All Files (*.*)", "Image PNG"}},
        LocaleCase{"NoTranslationForFrench", {{"LANG", "fr_FR.UTF-8"}}, {"Open filter: All Images ("}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ToolProcess, VersionIsTheProjects)
{
    // --version is asked for globally and after a command. probe fails without a display elsewhere
    // in this file, so here the option has to be answered before the command starts.
    for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"probe", "--version"}}) {
        const auto run = RunChild(ToolPath(), arguments, ChildEnvironment({}));
        EXPECT_EQ(run.code, 0);
        // Compared whole, including the line end, so nothing may be added around the name and the
        // version.
        EXPECT_EQ(run.out, PHOTOUTIL_TOOL_NAME " " PHOTOUTIL_TOOL_VERSION "\n");
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

// Root reads every file, so when the tests run as root the tool runs as
// another user for the denial to be real.
TEST(ToolProcess, LoadOfAFileItMayNotReadSaysPermissionDenied)
{
    TestFolder folder;
    const QString path = folder.Save("locked.png", MakePattern(6, 4, QImage::Format_RGB32), "PNG");
    // The file alone is closed and its folder stays open, so the tool can reach the path and is
    // turned away by the file itself. With a closed folder the denial would come from another
    // step.
    ASSERT_TRUE(DenyFileInOpenFolder(path, folder.Path("")));
    const ToolAsAnotherUser other(ChildEnvironment({}));
    // Running as another user may be impossible on this machine. That is then reported as a skip
    // with its reason, because a run with root's rights would read the file and fail for no fault
    // of the tool.
    if (!other.Problem().isEmpty()) {
        GTEST_SKIP() << other.Problem().toStdString();
    }
    const auto run = other.Run({"load", path, "-"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, PHOTOUTIL_TOOL_NAME ": load: cannot read '" + path.toUtf8() + "': permission denied\n");
}

TEST(ToolProcess, LoadReadsStandardInputAndWritesTheFormatAsked)
{
    TestFolder folder;
    const QImage picture = MakePattern(6, 4, QImage::Format_RGB32);
    const QByteArray png = Encode(picture, "PNG");
    // The first case has no operands at all, so both ends default to the standard streams and the
    // format to PNG. The others show that the type may be a MIME type or a bare format name.
    const std::pair<QStringList, QByteArray> cases[] = {
        {{"load"}, "png"}, {{"load", "-", "-", "-t", "image/bmp"}, "bmp"}, {{"load", "-t", "ppm"}, "ppm"}};
    for (const auto& [arguments, format] : cases) {
        const auto run = RunChild(ToolPath(), arguments, ChildEnvironment({}), png);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "Image 6x4\n");
        QBuffer buffer;
        buffer.setData(run.out);
        QImageReader reader(&buffer);
        // The bytes come without a file name, so the format is found from the content alone.
        EXPECT_EQ(reader.format(), format) << arguments.join(' ').toStdString();
        // Readers choose their own pixel format for each file type, and comparing images of
        // different formats could fail on equal pixels. Both sides are therefore brought to ARGB32
        // first.
        EXPECT_EQ(reader.read().convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
    }
    // A type that is well formed but has no writer is a failure of the run, hence code 1 and not
    // the 2 of a usage error. The valid PNG on standard input leaves the type as the sole reason.
    const auto unknown = RunChild(ToolPath(), {"load", "-t", "image/x-nothing"}, ChildEnvironment({}), png);
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.startsWith(PHOTOUTIL_TOOL_NAME ": load: Qt has no writer for the type 'image/x-nothing'"))
        << unknown.err.toStdString();
}

struct InProcessPlatformCase
{
    const char* label;
    const char* platform;
    QStringList arguments;
};

class CopyOnAnInProcessPlatform : public ::testing::TestWithParam<InProcessPlatformCase>
{
};

// A copy whose clipboard only its own process could read would serve nobody
// from a background process nobody can reach: refused at once, before any
// process is split off, whatever display there is.
TEST_P(CopyOnAnInProcessPlatform, IsRefusedInOneLine)
{
    const InProcessPlatformCase& c = GetParam();
    TestFolder folder;
    QStringList arguments = c.arguments;
    // The placeholder is replaced wherever it occurs. Cases without it, such as copy-items, go
    // through unchanged, so the same lines serve all of them.
    arguments.replaceInStrings("PICTURE", folder.Save("in.png", MakePattern(6, 4, QImage::Format_RGB32), "PNG"));
    // The display is one that does not answer, so a tool that tried X first would fail with the
    // text about the display instead. The exact message below shows that the platform was judged
    // before that.
    QProcessEnvironment environment = ChildEnvironment(DeadDisplay());
    environment.insert("QT_QPA_PLATFORM", c.platform);
    const auto run = RunChild(ToolPath(), arguments, environment, "items");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // Both the command's name and the platform are put into the expected text, and the platform is
    // repeated exactly as the user set it, options included.
    EXPECT_EQ(run.err, PHOTOUTIL_TOOL_NAME ": " + arguments.first() + ": QT_QPA_PLATFORM is '" + c.platform +
                           "', whose clipboard no other program can read; unset it (or set xcb or wayland) to copy "
                           "for other programs\n");
}

// The refusal has to hold with and without --foreground and for each way to copy. In the last case
// the value carries an option after the colon, so the tool must recognise the platform by the name
// in front of it.
INSTANTIATE_TEST_SUITE_P(
    Platforms, CopyOnAnInProcessPlatform,
    ::testing::Values(InProcessPlatformCase{"Offscreen", "offscreen", {"copy", "PICTURE"}},
                      InProcessPlatformCase{
                          "OffscreenInTheForeground", "offscreen", {"copy", "PICTURE", "--foreground"}},
                      InProcessPlatformCase{"OffscreenItems", "offscreen", {"copy-items"}},
                      InProcessPlatformCase{"OffscreenType", "offscreen", {"copy", "-t", "text/plain"}},
                      InProcessPlatformCase{"MinimalWithOptions", "minimal:enable_fonts", {"copy", "PICTURE"}}),
    [](const auto& info) { return std::string(info.param.label); });

struct ProfileCase
{
    const char* label;
    QStringList arguments; // IN and OUT stand for the test's files
    const char* out;       // OUT's name; empty: standard output
    bool fromStandardInput;
};

class LoadKeepsTheColourProfile : public ::testing::TestWithParam<ProfileCase>
{
};

// The library's loader gives pixels only; the tool carries the file's colour
// space over into what it writes, as the paste keeps it.
TEST_P(LoadKeepsTheColourProfile, OfAPngOrJpeg)
{
    const ProfileCase& c = GetParam();
    TestFolder folder;
    QImage picture = MakePattern(6, 4, QImage::Format_RGB32);
    // A profile other than the common sRGB, so that a writer which dropped it, or put in a
    // default, cannot give an equal result.
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    for (const char* format : {"PNG", "JPEG"}) {
        const QString in = folder.Save(QStringLiteral("in.%1").arg(format).toLower(), picture, format);
        // Makes sure the input really carries the profile. If Qt had not stored it, the comparison
        // at the end would say nothing about the tool.
        ASSERT_EQ(QImage(in).colorSpace(), QColorSpace(QColorSpace::AdobeRgb)) << format;
        // For the case on standard streams the name is empty and this is the folder itself. That
        // does no harm, as its arguments have no OUT to replace.
        const QString out = folder.Path(c.out);
        QStringList arguments = c.arguments;
        arguments.replaceInStrings("IN", in);
        arguments.replaceInStrings("OUT", out);
        QFile input(in);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const auto run =
            RunChild(ToolPath(), arguments, ChildEnvironment({}), c.fromStandardInput ? input.readAll() : QByteArray());
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // The result is taken from standard output or from the file, as the case says. Just the
        // colour space is compared afterwards, since JPEG changes pixels slightly.
        const QImage written = QString(c.out).isEmpty() ? QImage::fromData(run.out) : QImage(out);
        ASSERT_FALSE(written.isNull()) << format;
        EXPECT_EQ(written.colorSpace(), QColorSpace(QColorSpace::AdobeRgb)) << format << " " << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadKeepsTheColourProfile,
                         ::testing::Values(ProfileCase{"ToPng", {"load", "IN", "OUT"}, "out.png", false},
                                           ProfileCase{"ToJpeg", {"load", "IN", "OUT"}, "out.jpg", false},
                                           ProfileCase{"StandardStreams", {"load"}, "", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The manual page and the completions speak of the tool by the name it is
// installed under.
TEST(ToolProcess, ManualPageNamesTheToolAsInstalled)
{
    QFile manual(QStringLiteral(PHOTOUTIL_TOOL_MANUAL));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << PHOTOUTIL_TOOL_MANUAL;
    const QStringList lines = QString::fromUtf8(manual.readAll()).split('\n');
    // Looks for a line that equals the heading exactly and gives -1 if there is none, which the
    // next check turns into a clear failure. The name and its description must stand on the line
    // directly below it.
    const int name = lines.indexOf(".SH NAME");
    ASSERT_GE(name, 0);
    // "\\-" is a backslash and a hyphen in the file, the way manual page source writes the dash
    // between name and description. value() copes with a heading on the last line, where no next
    // line exists.
    EXPECT_TRUE(lines.value(name + 1).startsWith(PHOTOUTIL_TOOL_NAME " \\- ")) << lines.value(name + 1).toStdString();
    EXPECT_TRUE(lines.first().startsWith(".TH " + QString(PHOTOUTIL_TOOL_NAME).toUpper() + " 1"))
        << lines.first().toStdString();
}

// What bash offers after the words, once the tool's completion is sourced
// (as bash-completion does from its folder), one word a line.
QStringList BashCompletes(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words) {
        // The quotes keep an empty word as a word of its own, which is how bash presents a line
        // where nothing is typed yet. A word with a single quote in it would end the quoting
        // early, so callers must not pass one.
        quoted << "'" + word + "'";
    }
    // Does what bash does on a tab: it fills COMP_WORDS with the tool's name and the words, points
    // COMP_CWORD at the last one, calls the function and prints COMPREPLY. For -v, 3 and co there
    // are four entries, the tool's at 0, so the index is 3, the number of words passed. The steps
    // are joined with &&, so one that fails shows in the exit code.
    const QString script = QStringLiteral("source '%1' && complete -p %2 && COMP_WORDS=(%2 %3) && "
                                          "COMP_CWORD=%4 && _%5 && printf '%s\\n' \"${COMPREPLY[@]}\"")
                               .arg(PHOTOUTIL_TOOL_BASH_COMPLETION, PHOTOUTIL_TOOL_NAME, quoted.join(' '))
                               .arg(words.size())
                               .arg(PHOTOUTIL_TOOL_NAME);
    // Without the startup files, the result comes from the sourced completion alone and not from
    // what the user's own shell sets up.
    const auto run = RunChild("bash", {"--norc", "--noprofile", "-c", script}, ChildEnvironment({}));
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    QStringList lines = NonEmptyLines(run.out);
    // The first line is complete -p's, which names the function for the tool.
    EXPECT_EQ(lines.value(0), "complete -F _" PHOTOUTIL_TOOL_NAME " " PHOTOUTIL_TOOL_NAME) << run.out.toStdString();
    // Drops the line that complete -p printed, leaving the offered words. If nothing came out at
    // all, the result is an empty list and the checks above have already failed.
    return lines.mid(1);
}

TEST(ToolCompletion, BashCompletesEveryCommandAndItsOptions)
{
    QStringList commands;
    for (const auto& command : PhotoUtilTool::Commands()) {
        commands << command.name;
    }
    // The lists are compared in order, so the completion has to offer the commands in the order of
    // the tool's table. A command added there must be added at the same place in the completion.
    EXPECT_EQ(BashCompletes({""}), commands);
    // The 3 is the value of -v and must not be taken for the command. If it were, "co" would be
    // completed as one of its arguments and not as the start of a command's name.
    EXPECT_EQ(BashCompletes({"-v", "3", "co"}), (QStringList{"codec-name", "copy", "copy-items"}));
    EXPECT_EQ(BashCompletes({"pa"}), QStringList{"paste"});
    for (const auto& command : PhotoUtilTool::Commands()) {
        // The bare "--" asks for the options of one command. What is offered may hold more than
        // the command's own, so the loop checks that each is contained instead of comparing lists.
        const QStringList offered = BashCompletes({command.name, "--"});
        for (const auto& option : command.options) {
            EXPECT_TRUE(offered.contains("--" + option.name))
                << command.name.toStdString() << " --" << option.name.toStdString();
        }
        // This is a global option, yet it has to be offered after a command as well.
        EXPECT_TRUE(offered.contains("--app-name")) << command.name.toStdString();
        // Fails just when --foreground is offered for a command that does not serve the clipboard.
        // A serving command for which it is not offered passes here, and the loop above catches
        // that if its table entry has the option.
        EXPECT_FALSE(offered.contains("--foreground") && !PhotoUtilTool::ServesTheClipboard(command))
            << command.name.toStdString();
    }
}

} // namespace
} // namespace PhotoUtilTest

// How photoutil reads its command line: global options anywhere, every
// command's arguments and option values checked before anything runs.
#include "CommandLine.h"
#include "ToolRunner.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <utility>

namespace PhotoUtilTest {
namespace {

using PhotoUtilTool::ParseCommandLine;
using PhotoUtilTool::ParseResult;

// Feeds argument lists to ParseCommandLine and checks which kind of result comes back: Run with a
// filled invocation, Error with one line of reason, or Help with a text. Accepted and rejected
// command lines are tables run by one test each, and the rejected ones also go through RunTool to
// see the reason end as the usage exit code. The help tests walk the tool's own list of commands,
// so a command added there is covered without a change here. The tests share no state.
struct AcceptedCase
{
    const char* label;
    QStringList arguments;
    QString command;
    QString appName;
    int appNumber;
    int verbosity;
    QStringList positional;
};

class CommandLineAccepts : public ::testing::TestWithParam<AcceptedCase>
{
};

TEST_P(CommandLineAccepts, ReadsGlobalsCommandAndArguments)
{
    const AcceptedCase& c = GetParam();
    const ParseResult parsed = ParseCommandLine(c.arguments);
    ASSERT_EQ(parsed.kind, ParseResult::Kind::Run) << parsed.text.toStdString();
    // The command is a pointer and is followed on the next line, so a null has to stop the test
    // here.
    ASSERT_NE(parsed.invocation.command, nullptr);
    EXPECT_EQ(parsed.invocation.command->name, c.command);
    EXPECT_EQ(parsed.invocation.globals.appName, c.appName);
    EXPECT_EQ(parsed.invocation.globals.appNumber, c.appNumber);
    EXPECT_EQ(parsed.invocation.globals.verbosity, c.verbosity);
    // What is left once the command's name, the options and their values are taken out, in the
    // order given. A wrongly read option would show up here as an extra or missing argument.
    EXPECT_EQ(parsed.invocation.arguments, c.positional);
}

// Rows that leave a global out expect its default: photoutil, 1 or 0. In CommandsCopyWins the
// number is 2 before the command and 5 after it, and 5 counts. A dash does not always begin an
// option: after --app-number, "-3" is the value, a lone "-" is an argument, and after "--" so is
// "-odd.png". A value may also be joined to its short option, so "-v30" means 30 and "-tjpg"
// leaves just a.png as an argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineAccepts,
    ::testing::Values(
        AcceptedCase{"Defaults", {"probe"}, "probe", "photoutil", 1, 0, {}},
        AcceptedCase{"GlobalsBeforeCommand",
                     {"--app-name", "Editor", "--app-number", "7", "-v", "20", "probe"},
                     "probe",
                     "Editor",
                     7,
                     20,
                     {}},
        AcceptedCase{"GlobalsAfterCommand",
                     {"paste", "out.png", "--app-number", "-3", "-v30"},
                     "paste",
                     "photoutil",
                     -3,
                     30,
                     {"out.png"}},
        AcceptedCase{"CommandsCopyWins",
                     {"--app-number", "2", "paste", "--app-number", "5", "x"},
                     "paste",
                     "photoutil",
                     5,
                     0,
                     {"x"}},
        AcceptedCase{"TokenCharactersInName",
                     {"--app-name=Photo-Editor_2.x+'~", "probe"},
                     "probe",
                     "Photo-Editor_2.x+'~",
                     1,
                     0,
                     {}},
        AcceptedCase{"DashIsAnArgument", {"copy-items", "-"}, "copy-items", "photoutil", 1, 0, {"-"}},
        AcceptedCase{"SeveralPaths",
                     {"can-open", "a.png", "b", "c.jpg"},
                     "can-open",
                     "photoutil",
                     1,
                     0,
                     {"a.png", "b", "c.jpg"}},
        AcceptedCase{"PasteToStandardOutput", {"paste"}, "paste", "photoutil", 1, 0, {}},
        AcceptedCase{"LoadToStandardOutput", {"load", "a.png"}, "load", "photoutil", 1, 0, {"a.png"}},
        AcceptedCase{
            "DoubleDashBeforeADashedPath", {"can-open", "--", "-x.png"}, "can-open", "photoutil", 1, 0, {"-x.png"}},
        AcceptedCase{"ShortOptionWithItsValue", {"load", "a.png", "-tjpg"}, "load", "photoutil", 1, 0, {"a.png"}},
        AcceptedCase{"ValueThatBeginsWithADash",
                     {"--app-number", "-2", "paste", "--app-number", "-4", "o.png"},
                     "paste",
                     "photoutil",
                     -4,
                     0,
                     {"o.png"}},
        AcceptedCase{"RunOfSwitches", {"probe", "-qq"}, "probe", "photoutil", 1, 0, {}},
        AcceptedCase{"DoubleDashEndsOptions",
                     {"load", "--", "-odd.png", "out.png"},
                     "load",
                     "photoutil",
                     1,
                     0,
                     {"-odd.png", "out.png"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CommandLineDecodeBudget, PixelsOrUnlimitedAndOtherwiseTheLibrarysOwn)
{
    // No value and 0 are different results: the first means the option was not given, the second
    // is a budget someone asked for. The word "unlimited" becomes the largest 64-bit number, so a
    // comparison with it needs no special case.
    const std::pair<QStringList, std::optional<uint64_t>> cases[] = {
        {{"paste", "o.png"}, std::nullopt},
        {{"--decode-budget", "1000", "paste", "o.png"}, 1000},
        {{"paste", "o.png", "--decode-budget", "0"}, 0},
        {{"--decode-budget", "unlimited", "probe"}, std::numeric_limits<uint64_t>::max()},
    };
    for (const auto& [arguments, budget] : cases) {
        const ParseResult parsed = ParseCommandLine(arguments);
        ASSERT_EQ(parsed.kind, ParseResult::Kind::Run) << parsed.text.toStdString();
        EXPECT_EQ(parsed.invocation.globals.decodeBudget, budget) << arguments.join(' ').toStdString();
    }
}

// Arguments that must be refused and a piece of the reason. The piece is searched for inside the
// message, so a row can name just the part that matters to it.
struct RejectedCase
{
    const char* label;
    QStringList arguments;
    const char* message;
};

class CommandLineRejects : public ::testing::TestWithParam<RejectedCase>
{
};

TEST_P(CommandLineRejects, WithOneClearReason)
{
    const RejectedCase& c = GetParam();
    const ParseResult parsed = ParseCommandLine(c.arguments);
    ASSERT_EQ(parsed.kind, ParseResult::Kind::Error);
    EXPECT_TRUE(parsed.text.contains(QString::fromUtf8(c.message))) << parsed.text.toStdString();
    // The reason must fit on one line whatever the arguments held; the row with a tab in the name
    // is described in words, "holds a control character".
    EXPECT_FALSE(parsed.text.contains(QLatin1Char('\n'))) << parsed.text.toStdString();
    // In the tool's style, as its other lines: no sentence of Qt's parser.
    EXPECT_FALSE(parsed.text.endsWith(QLatin1Char('.'))) << parsed.text.toStdString();
    // The text either begins with a small letter, such as a command's name, or with the long
    // option it is about.
    EXPECT_TRUE(parsed.text.at(0).isLower() || parsed.text.startsWith(QLatin1String("--")))
        << parsed.text.toStdString();

    // The same arguments then go through the whole tool. A refused command line must leave
    // standard output empty, so that a script reading it does not take the message for data.
    const auto run = RunTool(c.arguments);
    EXPECT_EQ(run.code, PhotoUtilTool::ExitUsage);
    EXPECT_TRUE(run.out.empty());
}

// In NonAsciiName the literal is split after \x9c because a hex escape takes in every hex digit
// that follows, and the b and e of "bersicht" are such digits. ReadyDescriptorNotOpen relies on
// descriptor 917 being closed in the test process. PrivateFromStandardInputBesideIt gives no
// IMAGE, which counts as standard input, so it clashes with "--private -" just as an explicit "-"
// does. An option that one command knows is unknown to another: watch refuses -t, and formats
// refuses --codec.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRejects,
    ::testing::Values(
        RejectedCase{"NoCommand", {}, "no command given"}, RejectedCase{"OnlyGlobals", {"-v", "3"}, "no command given"},
        RejectedCase{"UnknownCommand", {"frobnicate"}, "unknown command 'frobnicate'"},
        RejectedCase{"AppNumberNotANumber", {"--app-number", "x", "probe"}, "--app-number: 'x'"},
        RejectedCase{"NegativeVerbosity", {"-v", "-1", "probe"}, "-v: '-1'"},
        RejectedCase{"VerbosityMissing", {"probe", "-v"}, "probe: missing value after '-v'"},
        RejectedCase{"GlobalVerbosityMissing", {"-v"}, "missing value after '-v'"},
        RejectedCase{"NegativeDecodeBudget", {"--decode-budget", "-5", "paste", "o.png"}, "--decode-budget: '-5'"},
        RejectedCase{"WordForDecodeBudget", {"paste", "o.png", "--decode-budget", "lots"}, "--decode-budget: 'lots'"},
        RejectedCase{"PasteWithTwoOuts", {"paste", "a", "b"}, "paste: expects 0 to 1 arguments (OUT), got 2"},
        RejectedCase{
            "LoadWithThreeArguments", {"load", "a", "b", "c"}, "load: expects 0 to 2 arguments (PATH OUT), got 3"},
        RejectedCase{"NonAsciiName",
                     {QString::fromUtf8("--app-name=\xc3\x9c"
                                        "bersicht"),
                      "probe"},
                     "--app-name: '\xc3\x9c"
                     "bersicht' holds '\xc3\x9c'"},
        RejectedCase{"SpaceInName", {"--app-name", "Photo Editor", "probe"}, "holds a space"},
        RejectedCase{
            "SlashInName", {"probe", "--app-name", "a/b"}, "probe: invalid value for --app-name: 'a/b' holds '/'"},
        RejectedCase{"EmptyName", {"--app-name=", "probe"}, "--app-name: the name is empty"},
        RejectedCase{"ControlInName", {"--app-name", "a\tb", "probe"}, "holds a control character"},
        // A word of one dash is named whole, never as five letters.
        RejectedCase{
            "DashedFileName",
            {"can-open", "-x.png"},
            "can-open: unknown option '-x.png'; a file name that begins with - goes after --: " PHOTOUTIL_TOOL_NAME
            " can-open -- -x.png"},
        RejectedCase{"DashedFileNameBeforeTheCommand", {"-x.png", "probe"}, "unknown option '-x.png'"},
        RejectedCase{"DashWordOfNoOption", {"paste", "-xyz"}, "paste: unknown option '-xyz'"},
        RejectedCase{"SwitchRunWithAnUnknownLetter", {"probe", "-qx"}, "probe: unknown option '-qx'"},
        RejectedCase{"TypeOfAnotherCommand", {"watch", "-t", "text/plain"}, "watch: unknown option '-t'"},
        RejectedCase{"ReadyDescriptorNotOpen",
                     {"copy", "a.png", "--ready-fd", "917"},
                     "copy: --ready-fd 917: file descriptor 917 is not open"},
        RejectedCase{"ReadyDescriptorNotANumber", {"copy-items", "--ready-fd", "out"}, "--ready-fd: 'out'"},
        RejectedCase{"CopyTypeOfTheProtocol",
                     {"copy", "-t", "TARGETS", "a.txt"},
                     "copy: 'TARGETS' is the X11 selection protocol's own target, not a type of data"},
        RejectedCase{"CopyTypeWithASpace", {"copy", "-t", "text/plain x", "a.txt"}, "holds a space"},
        RejectedCase{"PrivateBesideAType",
                     {"copy", "-t", "text/plain", "a.txt", "--private", "b.png"},
                     "copy: --private goes with a picture to copy, not with -t TYPE"},
        RejectedCase{"CanOpenWithoutPath", {"can-open"}, "can-open: expects at least 1 argument"},
        RejectedCase{"ProbeWithArgument", {"probe", "extra"}, "probe: expects no arguments, got 1"},
        RejectedCase{"CopyItemsWithTwoFiles", {"copy-items", "a", "b"}, "copy-items: expects 0 to 1 arguments"},
        RejectedCase{"BothPicturesFromStandardInput",
                     {"copy", "-", "--private", "-"},
                     "copy: IMAGE and --private IMAGE2 cannot both be standard input"},
        RejectedCase{"PrivateFromStandardInputBesideIt",
                     {"copy", "--private", "-"},
                     "copy: IMAGE and --private IMAGE2 cannot both be standard input"},
        RejectedCase{"NegativeServe", {"copy", "a.png", "--serve", "-1"}, "--serve: '-1'"},
        RejectedCase{"WordForServe", {"copy", "a.png", "--serve", "soon"}, "--serve: 'soon'"},
        RejectedCase{"InfiniteTimeout", {"watch", "--timeout", "inf"}, "--timeout: 'inf'"},
        RejectedCase{"ZeroCount", {"watch", "--count", "0"}, "--count: '0'"},
        RejectedCase{"FractionalCount", {"watch", "--count", "1.5"}, "--count: '1.5'"},
        RejectedCase{"UnknownOption", {"paste", "--bogus", "x"}, "paste: unknown option '--bogus'"},
        RejectedCase{"OptionOfAnotherCommand", {"formats", "--codec", "png"}, "formats: unknown option '--codec'"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CommandLineOptions, KeepTheirValues)
{
    // The same option can be read as text or as a number: Value gives the word as typed, and
    // Number turns "1.5" into 1.5. Has is false for an option that was not on the command line.
    const ParseResult copy = ParseCommandLine({"copy", "a.png", "--private", "b.png", "--serve", "1.5"});
    ASSERT_EQ(copy.kind, ParseResult::Kind::Run) << copy.text.toStdString();
    EXPECT_EQ(copy.invocation.Value("private"), "b.png");
    EXPECT_DOUBLE_EQ(copy.invocation.Number("serve"), 1.5);
    EXPECT_FALSE(copy.invocation.Has("count"));

    // The option stands between the command and its argument. "mjpeg" must go to --codec and "jpg"
    // must stay the only argument.
    const ParseResult codec = ParseCommandLine({"codec-name", "--codec", "mjpeg", "jpg"});
    ASSERT_EQ(codec.kind, ParseResult::Kind::Run) << codec.text.toStdString();
    EXPECT_EQ(codec.invocation.Value("codec"), "mjpeg");
    EXPECT_EQ(codec.invocation.arguments, QStringList{"jpg"});
}

// The parameter is a command's whole definition, so the test can hold the help text against the
// arguments and options the parser itself works from.
class CommandHelp : public ::testing::TestWithParam<PhotoUtilTool::CommandDefinition>
{
};

// Every command answers --help, wherever the option stands, with its usage,
// arguments, options and the global options, and runs nothing.
TEST_P(CommandHelp, NamesEverythingTheCommandTakes)
{
    const auto& command = GetParam();
    // Help is asked for after the command, before it, and in its short form behind another global
    // option with a value. Each order must give this command's own help and not the general one,
    // which the check on the usage line confirms.
    for (const QStringList& arguments : {QStringList{command.name, "--help"}, QStringList{"--help", command.name},
                                         QStringList{"-v", "2", command.name, "-h"}}) {
        const ParseResult parsed = ParseCommandLine(arguments);
        ASSERT_EQ(parsed.kind, ParseResult::Kind::Help) << arguments.join(' ').toStdString();
        const QString& text = parsed.text;
        EXPECT_TRUE(text.startsWith("Usage: " PHOTOUTIL_TOOL_NAME " [global options] " + command.name))
            << text.toStdString();
        // The line break, the two spaces and the space after the name pin the argument to the
        // start of a line in the list. The same word in the usage line or in a description would
        // not be enough.
        for (const auto& argument : command.arguments) {
            EXPECT_TRUE(text.contains("\n  " + argument.name + " ")) << text.toStdString();
        }
        for (const auto& option : command.options) {
            EXPECT_TRUE(text.contains("--" + option.name)) << text.toStdString();
        }
        // The global options are repeated in each command's help, together with the names of their
        // values.
        for (const char* global : {"--app-name NAME", "--app-number N", "-v, --verbosity LEVEL", "-h, --help"}) {
            EXPECT_TRUE(text.contains(global)) << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandHelp, ::testing::ValuesIn(PhotoUtilTool::Commands()),
                         [](const auto& info) {
                             // A test name in GoogleTest may hold only letters, digits and
                             // underscores, so each dash is replaced: copy-items becomes
                             // copy_items. The results must stay distinct, so two commands whose
                             // names differ only in a dash and an underscore would clash here.
                             std::string name = info.param.name.toStdString();
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

TEST(GlobalHelp, ListsEveryCommand)
{
    // Without --help, a command line with no command is an error; here the option takes precedence
    // and gives the general help.
    const ParseResult parsed = ParseCommandLine({"--help"});
    ASSERT_EQ(parsed.kind, ParseResult::Kind::Help);
    // Each name must start an indented line of its own and be followed by a space. That keeps copy
    // from being found in the line for copy-items, where a dash follows it.
    for (const auto& command : PhotoUtilTool::Commands()) {
        EXPECT_TRUE(parsed.text.contains("\n  " + command.name + " ")) << command.name.toStdString();
    }
}

} // namespace
} // namespace PhotoUtilTest

/*
 * Turns command-line words into a ParseResult (an error, a text to show, or an Invocation to run)
 * and runs such an invocation. One parser reads the global options and stops at the command word;
 * a second, which also knows the command's options, reads the rest and overrides global values
 * from the first. Before either parser runs, a check refuses dash words that Qt would split into
 * letters. Run() then applies the verbosity and decode budget for as long as the command works.
 * The help texts come from the same definition tables as the parsers.
 */
#include "CommandLine.h"

#include "ToolName.h"

#include <PhotoUtil/Clipboard/Clipboard.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <glog/logging.h>
#include <limits>
#include <utility>

namespace PhotoUtilTool {
namespace {

const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");

// One table feeds the parsers, the dash-word check and the help rows, so an option added here is
// known to all three. ReadGlobals() still needs a branch of its own to store the value. The order
// here is the order shown in the help.
const std::vector<OptionDefinition>& GlobalOptionDefinitions()
{
    static const std::vector<OptionDefinition> definitions{
        OptionDefinition(QStringLiteral("app-name"))
            .TakesValue(QStringLiteral("NAME"))
            .Description(QStringLiteral("the application name the clipboard client answers (default: photoutil)")),
        OptionDefinition(QStringLiteral("app-number"))
            .TakesValue(QStringLiteral("N"))
            .Description(QStringLiteral("the application number the clipboard client answers (default: 1)")),
        OptionDefinition(QStringLiteral("verbosity"))
            .Letter(QStringLiteral("v"))
            .TakesValue(QStringLiteral("LEVEL"))
            .Description(QStringLiteral("glog's verbosity; 20 and 30 show the clipboard's records (default: 0)")),
        OptionDefinition(QStringLiteral("decode-budget"))
            .TakesValue(QStringLiteral("PIXELS"))
            .Description(QStringLiteral(
                "the largest picture pasted, loaded or copied, in pixels, or 'unlimited' (default: 268435456)")),
        OptionDefinition(QStringLiteral("quiet"))
            .Letter(QStringLiteral("q"))
            .Description(QStringLiteral("leave out the reports of what was done (errors still show)")),
    };
    return definitions;
}

QCommandLineOption MakeOption(const OptionDefinition& option)
{
    QStringList names;
    // An empty name is not a valid name for a QCommandLineOption, so the short one goes in only
    // when there is one. An empty valueName makes the option a switch that takes no value.
    if (!option.shortName.isEmpty()) {
        names << option.shortName;
    }
    names << option.name;
    return QCommandLineOption(names, option.description, option.valueName);
}

// The global options and help and version, as definitions, for the dash-word check.
std::vector<OptionDefinition> GlobalAndHelpOptions()
{
    // A copy, so that adding help and version leaves the shared static table as it is.
    std::vector<OptionDefinition> options = GlobalOptionDefinitions();
    options.push_back(OptionDefinition(HelpOption).Letter(QStringLiteral("h")));
    options.push_back(OptionDefinition(VersionOption));
    return options;
}

// Both parsers in ParseCommandLine() get these options, which is what lets a global option stand
// before or after the command word.
void AddGlobalOptions(QCommandLineParser& parser)
{
    for (const auto& global : GlobalOptionDefinitions()) {
        parser.addOption(MakeOption(global));
    }
    parser.addOption(
        QCommandLineOption(QStringList{QStringLiteral("h"), HelpOption}, QStringLiteral("show this help")));
    parser.addOption(QCommandLineOption(QStringList{VersionOption}, QStringLiteral("show the version")));
}

// Reads the global options the parser saw into globals; an empty text or the error.
QString ReadGlobals(const QCommandLineParser& parser, GlobalOptions& globals)
{
    // Only options that were given are written to globals. ParseCommandLine() calls this twice on
    // the same object, so "-v 20 COMMAND -v 30" ends with 30, while "-v 20 COMMAND" keeps 20.
    if (parser.isSet(QStringLiteral("app-name"))) {
        const QString name = parser.value(QStringLiteral("app-name"));
        if (const QString problem = ApplicationNameProblem(name); !problem.isEmpty()) {
            return QStringLiteral("invalid value for --app-name: %1").arg(problem);
        }
        globals.appName = name;
    }
    if (parser.isSet(QStringLiteral("quiet"))) {
        globals.quiet = true;
    }
    if (parser.isSet(QStringLiteral("app-number"))) {
        const QString text = parser.value(QStringLiteral("app-number"));
        bool ok = false;
        // toInt() clears ok for an empty text, for trailing letters and for a number that does not
        // fit an int. A negative number passes.
        const int number = text.toInt(&ok);
        if (!ok) {
            return QStringLiteral("invalid value for --app-number: '%1' (expected a whole number)").arg(text);
        }
        globals.appNumber = number;
    }
    if (parser.isSet(QStringLiteral("verbosity"))) {
        const QString text = parser.value(QStringLiteral("verbosity"));
        bool ok = false;
        const int level = text.toInt(&ok);
        if (!ok || level < 0) {
            return QStringLiteral("invalid value for -v: '%1' (expected a whole number, 0 or more)").arg(text);
        }
        globals.verbosity = level;
    }
    if (parser.isSet(QStringLiteral("decode-budget"))) {
        const QString text = parser.value(QStringLiteral("decode-budget"));
        bool ok = false;
        const qulonglong pixels = text.toULongLong(&ok);
        // The word is tested before ok is looked at, since "unlimited" fails the conversion. The
        // largest uint64_t then stands for no limit.
        if (text == QLatin1String("unlimited")) {
            // A leading sign is refused even where the conversion accepts it: "+5" would otherwise
            // count as 5. A plain 0 passes.
            globals.decodeBudget = std::numeric_limits<uint64_t>::max();
        } else if (ok && !text.startsWith(QLatin1Char('+')) && !text.startsWith(QLatin1Char('-'))) {
            globals.decodeBudget = pixels;
        } else {
            return QStringLiteral("invalid value for --decode-budget: '%1' (expected a number of pixels or "
                                  "'unlimited')")
                .arg(text);
        }
    }
    return {};
}

// Returns an empty text when the value fits the option's kind, else the error without the
// command's name, which the caller puts in front. The value is only tested here; the invocation
// keeps it as text. A kind without a case of its own would pass unchecked through the last return.
QString CheckValue(const OptionDefinition& option, const QString& text)
{
    bool ok = false;
    switch (option.kind) {
    case ValueKind::Text:
        return {};
    case ValueKind::Seconds: {
        const double seconds = text.toDouble(&ok);
        if (ok && std::isfinite(seconds) && seconds >= 0) {
            return {};
        }
        return QStringLiteral("invalid value for --%1: '%2' (expected a number of seconds, 0 or more)")
            .arg(option.name, text);
    }
    case ValueKind::Count: {
        const int count = text.toInt(&ok);
        if (ok && count > 0) {
            return {};
        }
        return QStringLiteral("invalid value for --%1: '%2' (expected a whole number above 0)").arg(option.name, text);
    }
    }
    return {};
}

// Words the error from the command's limits, where a negative maxArguments means no upper limit.
// Limits of 2 and 2 give "2 arguments", 1 and -1 give "at least 1 argument", and 1 and 3 give "1
// to 3 arguments". The equal case comes first, so the last branch is left with a true range.
QString CountError(const CommandDefinition& command, int given)
{
    QStringList names;
    for (const auto& argument : command.arguments) {
        names << argument.name;
    }
    QString expected;
    if (command.minArguments == command.maxArguments) {
        expected = command.maxArguments == 0   ? QStringLiteral("no arguments")
                   : command.maxArguments == 1 ? QStringLiteral("1 argument")
                                               : QStringLiteral("%1 arguments").arg(command.maxArguments);
    } else if (command.maxArguments < 0) {
        expected = QStringLiteral("at least %1 argument%2")
                       .arg(command.minArguments)
                       .arg(command.minArguments == 1 ? "" : "s");
    } else {
        expected = QStringLiteral("%1 to %2 arguments").arg(command.minArguments).arg(command.maxArguments);
    }
    QString text = QStringLiteral("%1: expects %2").arg(command.name, expected);
    if (!names.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(names.join(QLatin1Char(' ')));
    }
    return text + QStringLiteral(", got %1").arg(given);
}

// QCommandLineParser's own texts are sentences ("Unknown option 'x'."); the
// tool's lines are not: lower case, no full stop, the option as typed.
QString ParserError(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    // Qt gives unknown names without their dashes, so the dashes are put back by length: "x"
    // becomes "-x" and "size" becomes "--size". Only the first unknown name is reported.
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        return QStringLiteral("unknown option '%1%2'").arg(name.size() == 1 ? "-" : "--", name);
    }
    QString text = parser.errorText();
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // Indexing an empty text is not allowed, and the text may be empty here, also after the full
    // stop was cut off.
    if (!text.isEmpty()) {
        text[0] = text[0].toLower();
    }
    return text;
}

// A word of one dash and more than one letter is read by Qt as letters, each
// an option ("-x.png" as -x -. -p -n -g). Such a word stands only as a short
// option with its value attached (-v30, -tpng) or a run of switches (-qh);
// anything else is named whole, with the way to give it as a file name.
QString DashWordProblem(const QString& command, const QStringList& words,
                        const std::vector<const OptionDefinition*>& options)
{
    // The size test comes first because an option without a short name has no character at 0 to
    // read.
    const auto findShort = [&](QChar letter) -> const OptionDefinition* {
        for (const OptionDefinition* option : options) {
            if (option->shortName.size() == 1 && option->shortName.at(0) == letter) {
                return option;
            }
        }
        return nullptr;
    };
    const auto findLong = [&](const QString& name) -> const OptionDefinition* {
        for (const OptionDefinition* option : options) {
            if (option->name == name) {
                return option;
            }
        }
        return nullptr;
    };
    // The loop has to step over option values just as the parser will, or a value such as the -5
    // in "--app-number -5" would be taken for a dash word.
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // After "--" the parser takes all words as arguments, so none of them can be misread as
        // letters.
        if (word == QLatin1String("--")) {
            return {};
        }
        if (word.startsWith(QLatin1String("--"))) {
            // With "--app-name=x" the lookup is for "app-name=x", which finds nothing, so no extra
            // word is skipped; that is right, as the value is in the same word. An unknown long
            // name passes here and is left for the parser to report.
            const OptionDefinition* option = findLong(word.mid(2));
            if (option != nullptr && !option->valueName.isEmpty()) {
                ++i; // its value, whatever it looks like
            }
            continue;
        }
        // Plain words and a lone "-" are arguments. The loop goes on after them, since options may
        // follow arguments within a command.
        if (!word.startsWith(QLatin1Char('-')) || word.size() < 2) {
            continue;
        }
        const OptionDefinition* first = findShort(word.at(1));
        if (first != nullptr && !first->valueName.isEmpty()) {
            // "-v" takes the next word as its value, while "-v30" already holds it and must not
            // use up another word.
            if (word.size() == 2) {
                ++i;
            }
            continue;
        }
        bool switches = true;
        // Stops at the first letter that is unknown or that takes a value. "-qh" gets through as
        // two switches; "-x.png" already fails at x.
        for (int letter = 1; letter < word.size() && switches; ++letter) {
            const OptionDefinition* option = findShort(word.at(letter));
            switches = option != nullptr && option->valueName.isEmpty();
        }
        if (switches) {
            continue;
        }
        QString text = QStringLiteral("unknown option '%1'").arg(word);
        // A dot or slash suggests a file name, so only then is the hint added. Before the command
        // is known, the word COMMAND takes its place in the example.
        if (word.contains(QLatin1Char('.')) || word.contains(QLatin1Char('/'))) {
            text += QStringLiteral("; a file name that begins with - goes after --: %1 %2 -- %3")
                        .arg(ToolName(), command.isEmpty() ? QStringLiteral("COMMAND") : command, word);
        }
        return text;
    }
    return {};
}

ParseResult Error(const QString& text)
{
    ParseResult result;
    result.kind = ParseResult::Kind::Error;
    result.text = text;
    return result;
}

// Also carries the version text; to the caller both are a text to show in place of a run.
ParseResult Help(const QString& text)
{
    ParseResult result;
    result.kind = ParseResult::Kind::Help;
    result.text = text;
    return result;
}

// Gives "-v, --verbosity LEVEL" for an option with both names and a value, and "--app-name NAME"
// for one without a short name.
QString OptionLabel(const OptionDefinition& option)
{
    QString label = option.shortName.isEmpty() ? QString() : QStringLiteral("-%1, ").arg(option.shortName);
    label += QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty()) {
        label += QLatin1Char(' ') + option.valueName;
    }
    return label;
}

QString Rows(const std::vector<std::pair<QString, QString>>& rows)
{
    // The first pass finds the longest left cell and the second pads the others to it plus two
    // spaces. With a longest cell of 7 characters, each right cell starts after 2 + 7 + 2 = 11. No
    // rows give an empty text.
    int width = 0;
    for (const auto& row : rows) {
        width = std::max(width, static_cast<int>(row.first.size()));
    }
    QString text;
    for (const auto& row : rows) {
        text += QStringLiteral("  ") + row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    }
    return text;
}

QString GlobalOptionRows()
{
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& global : GlobalOptionDefinitions()) {
        rows.emplace_back(OptionLabel(global), global.description);
    }
    // Help and version are not in the definition table, so these rows have to be kept in step with
    // AddGlobalOptions() by hand.
    rows.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("show this help"));
    rows.emplace_back(QStringLiteral("--version"), QStringLiteral("show the version"));
    return Rows(rows);
}

// Sets glog's verbosity for one run and puts the old value back.
class ScopedVerbosity
{
public:
    // The initializer reads the flag before the body overwrites it; the old value would be lost
    // the other way round.
    explicit ScopedVerbosity(int level) : m_saved(FLAGS_v) { FLAGS_v = level; }
    ~ScopedVerbosity() { FLAGS_v = m_saved; }
    // A copy would write the saved value back a second time, at the end of its own life.
    ScopedVerbosity(const ScopedVerbosity&) = delete;
    ScopedVerbosity& operator=(const ScopedVerbosity&) = delete;

private:
    int m_saved;
};

// Sets the clipboard's decode budget for one run and puts the old value back.
class ScopedDecodeBudget
{
public:
    explicit ScopedDecodeBudget(std::optional<uint64_t> pixels) : m_saved(Vexaro::PhotoUtil::ClipboardDecodeBudget())
    {
        // Without a value the budget in force stays. The destructor restores the saved one in
        // either case, so a change made during the run is undone too.
        if (pixels) {
            Vexaro::PhotoUtil::SetClipboardDecodeBudget(*pixels);
        }
    }
    ~ScopedDecodeBudget() { Vexaro::PhotoUtil::SetClipboardDecodeBudget(m_saved); }
    ScopedDecodeBudget(const ScopedDecodeBudget&) = delete;
    ScopedDecodeBudget& operator=(const ScopedDecodeBudget&) = delete;

private:
    uint64_t m_saved;
};

} // namespace

// The match is exact and case-sensitive, and nullptr means there is no such command. The pointer
// leads into the Commands() list and is kept in the Invocation, so that list has to outlive it.
const CommandDefinition* FindCommand(const QString& name)
{
    const auto& commands = Commands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const CommandDefinition& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

// The arguments come without the program name. The steps are ordered so that the first problem met
// is the one reported, and a command's errors start with its name.
ParseResult ParseCommandLine(const QStringList& arguments)
{
    const QString program = ToolName();

    QCommandLineParser global;
    AddGlobalOptions(global);
    global.addPositionalArgument(QStringLiteral("command"), QStringLiteral("the command to run"));
    // Everything after the command is the command's own to parse.
    global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const std::vector<OptionDefinition> globalOptions = GlobalAndHelpOptions();
    // Holds pointers into globalOptions, and later into the command's options, so neither vector
    // may change while this one is in use.
    std::vector<const OptionDefinition*> known;
    for (const auto& option : globalOptions) {
        known.push_back(&option);
    }
    // Up to the command: the words before it are the global options' alone.
    QStringList beforeCommand;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        // The first word that is not an option ends the list, be it the command, a lone "-" or
        // "--".
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-") || word == QLatin1String("--")) {
            break;
        }
        beforeCommand << word;
        // An option without a short name is compared with a bare "-" here, which cannot match
        // because the loop has already stopped at such a word.
        const bool takesValue = std::any_of(globalOptions.begin(), globalOptions.end(), [&](const auto& option) {
            return !option.valueName.isEmpty() &&
                   (word == QLatin1String("--") + option.name || word == QLatin1String("-") + option.shortName);
        });
        // The value is taken along so that the 30 in "-v 30 COMMAND" is not mistaken for the
        // command. If the value is missing, the parser reports it.
        if (takesValue && i + 1 < arguments.size()) {
            beforeCommand << arguments.at(++i);
        }
    }
    // This has to come before parse(), which would split "-x.png" into letters and name only the
    // first unknown one.
    if (const QString problem = DashWordProblem({}, beforeCommand, known); !problem.isEmpty()) {
        return Error(problem);
    }
    // parse() skips its first entry as the program name, so one is put in front. Unlike process(),
    // it returns false on an error and does not end the program.
    if (!global.parse(QStringList{program} + arguments)) {
        return Error(ParserError(global));
    }
    // Checked before the values are read, so "--version -v x" still shows the version. The help
    // before the command comes later, and there a bad global value is an error.
    if (global.isSet(VersionOption)) {
        return Help(VersionText());
    }
    GlobalOptions globals;
    if (const QString problem = ReadGlobals(global, globals); !problem.isEmpty()) {
        return Error(problem);
    }
    // The command word comes first, followed by its words untouched. A "--" after the command is
    // still among them for the second parser to see.
    const QStringList rest = global.positionalArguments();
    if (rest.isEmpty()) {
        return global.isSet(HelpOption) ? Help(GlobalHelp()) : Error(QStringLiteral("no command given"));
    }
    const CommandDefinition* command = FindCommand(rest.first());
    if (command == nullptr) {
        return Error(QStringLiteral("unknown command '%1'").arg(rest.first()));
    }
    if (global.isSet(HelpOption)) {
        return Help(CommandHelp(*command));
    }

    // This parser keeps Qt's default mode, in which options may also follow the command's
    // arguments.
    QCommandLineParser local;
    AddGlobalOptions(local);
    for (const auto& option : command->options) {
        local.addOption(MakeOption(option));
    }
    for (const auto& option : command->options) {
        known.push_back(&option);
    }
    if (const QString problem = DashWordProblem(command->name, rest.mid(1), known); !problem.isEmpty()) {
        // Passing both texts in one arg() call fills them in together, so a "%1" typed by the user
        // within problem stays as it is.
        return Error(QStringLiteral("%1: %2").arg(command->name, problem));
    }
    if (!local.parse(QStringList{program} + rest.mid(1))) {
        return Error(QStringLiteral("%1: %2").arg(command->name, ParserError(local)));
    }
    // Help and version are answered before any value or argument count is checked, so "COMMAND
    // --help" works without the arguments the command needs.
    if (local.isSet(HelpOption)) {
        return Help(CommandHelp(*command));
    }
    if (local.isSet(VersionOption)) {
        return Help(VersionText());
    }
    if (const QString problem = ReadGlobals(local, globals); !problem.isEmpty()) {
        return Error(QStringLiteral("%1: %2").arg(command->name, problem));
    }

    ParseResult result;
    result.kind = ParseResult::Kind::Run;
    result.invocation.globals = globals;
    result.invocation.command = command;
    // Only options that were given go into the invocation. When one is repeated, value() returns
    // the last, and that is the one checked and stored.
    for (const auto& option : command->options) {
        if (!local.isSet(option.name)) {
            continue;
        }
        const QString value = local.value(option.name);
        if (const QString problem = CheckValue(option, value); !problem.isEmpty()) {
            return Error(QStringLiteral("%1: %2").arg(command->name, problem));
        }
        result.invocation.options.insert(option.name, value);
    }
    result.invocation.arguments = local.positionalArguments();
    const int given = result.invocation.arguments.size();
    if (given < command->minArguments || (command->maxArguments >= 0 && given > command->maxArguments)) {
        return Error(CountError(*command, given));
    }
    // The command's own check is optional and runs last, so it can rely on option values that
    // passed CheckValue() and on an argument count within the limits.
    if (command->check != nullptr) {
        if (const QString problem = command->check(result.invocation); !problem.isEmpty()) {
            return Error(QStringLiteral("%1: %2").arg(command->name, problem));
        }
    }
    return result;
}

QString GlobalHelp()
{
    QString text = QStringLiteral("Usage: %1 [global options] COMMAND [ARGS]\n"
                                  "The PhotoUtil library's format catalogue, image loading and clipboard exchange,\n"
                                  "from the shell.\n\nGlobal options:\n")
                       .arg(ToolName());
    text += GlobalOptionRows();
    text += QStringLiteral("\nCommands:\n");
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& command : Commands()) {
        rows.emplace_back(command.name, command.summary);
    }
    text += Rows(rows);
    text += QStringLiteral("\nRun '%1 COMMAND --help' for one command's arguments and options.\n").arg(ToolName());
    return text;
}

QString VersionText()
{
    // QStringLiteral takes only a string literal, so PHOTOUTIL_VERSION has to be defined as one,
    // quotes included.
    return QStringLiteral("%1 %2\n").arg(ToolName(), QStringLiteral(PHOTOUTIL_VERSION));
}

// An empty result means the name can be used. Otherwise the text is a bare reason that
// ReadGlobals() puts after the option's name.
QString ApplicationNameProblem(const QString& name)
{
    if (name.isEmpty()) {
        return QStringLiteral("the name is empty");
    }
    // RFC 2045: a token is printable US-ASCII without space and tspecials.
    static const QString special = QStringLiteral("()<>@,;:\\\"/[]?=");
    for (const QChar c : name) {
        // Allows 0x21 to 0x7e less the special characters, and reports only the first one that
        // breaks this. "my app" is said to hold a space and "a/b" to hold '/'. Spaces and control
        // characters are named in words because they would not show in the message.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || special.contains(c)) {
            const QString shown = c.unicode() == 0x20                         ? QStringLiteral("a space")
                                  : c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("a control character")
                                                                              : QStringLiteral("'%1'").arg(c);
            // The "%&" in the list of characters is left alone by arg(), which replaces only a
            // percent sign followed by a number.
            return QStringLiteral("'%1' holds %2; the name goes into a MIME type, so use only ASCII letters, "
                                  "digits and !#$%&'*+-.^_`{|}~")
                .arg(name, shown);
        }
    }
    return {};
}

void Report(const Invocation& invocation, const Console& console, const QString& line)
{
    if (!invocation.globals.quiet) {
        Say(console.err, line);
    }
}

// A command counts as serving when it declares an option named "foreground". Giving a command such
// an option therefore also changes ServesInBackground() and UserPlatformProblem() for it.
bool ServesTheClipboard(const CommandDefinition& command)
{
    return std::any_of(command.options.begin(), command.options.end(),
                       [](const OptionDefinition& option) { return option.name == QLatin1String("foreground"); });
}

// True for a serving command by default and with "--serve 5"; false with "--serve 0" or with
// --foreground, which wins over any --serve value.
bool ServesInBackground(const Invocation& invocation)
{
    if (!ServesTheClipboard(*invocation.command) || invocation.Has(QStringLiteral("foreground"))) {
        return false;
    }
    return !invocation.Has(QStringLiteral("serve")) || invocation.Number(QStringLiteral("serve")) > 0;
}

QString UserPlatformProblem(const CommandDefinition& command, const QString& platform)
{
    if (!ServesTheClipboard(command)) {
        return {};
    }
    // Qt's platforms without a window system: their clipboard is a variable
    // of the process. The name may carry options after a colon.
    static const QStringList inProcess{QStringLiteral("offscreen"),    QStringLiteral("minimal"),
                                       QStringLiteral("minimalegl"),   QStringLiteral("linuxfb"),
                                       QStringLiteral("eglfs"),        QStringLiteral("vnc"),
                                       QStringLiteral("vkkhrdisplay"), QStringLiteral("bsdfb")};
    // "offscreen:size" is looked up as "offscreen", while the message shows the setting in full.
    // An empty platform is not in the list and so gives no problem.
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    if (!inProcess.contains(name)) {
        return {};
    }
    return QStringLiteral("QT_QPA_PLATFORM is '%1', whose clipboard no other program can read; unset it (or set "
                          "xcb or wayland) to copy for other programs")
        .arg(platform);
}

// The synopsis and the Arguments and Options sections are left out when the command has none; the
// global options are shown for any command.
QString CommandHelp(const CommandDefinition& command)
{
    QString text = QStringLiteral("Usage: %1 [global options] %2").arg(ToolName(), command.name);
    if (!command.synopsis.isEmpty()) {
        text += QLatin1Char(' ') + command.synopsis;
    }
    text += QStringLiteral("\n%1\n").arg(command.description);
    if (!command.arguments.empty()) {
        std::vector<std::pair<QString, QString>> rows;
        for (const auto& argument : command.arguments) {
            rows.emplace_back(argument.name, argument.description);
        }
        text += QStringLiteral("\nArguments:\n") + Rows(rows);
    }
    if (!command.options.empty()) {
        std::vector<std::pair<QString, QString>> rows;
        for (const auto& option : command.options) {
            rows.emplace_back(OptionLabel(option), option.description);
        }
        text += QStringLiteral("\nOptions:\n") + Rows(rows);
    }
    text += QStringLiteral("\nGlobal options:\n") + GlobalOptionRows();
    return text;
}

// Takes an invocation from a result of kind Run, since its command pointer is used without a test.
// Returns what the command returns, or what Fail() returns when the application object is not the
// right one.
int Run(const Invocation& invocation, const Console& console)
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return Fail(console, invocation.command->name, QStringLiteral("needs a Qt GUI application object"));
    }
    // Both guards need names: an unnamed one would be destroyed at the end of its own line and
    // restore the old value before the command starts. They undo their settings after the command
    // returns or throws.
    const ScopedVerbosity verbosity(invocation.globals.verbosity);
    const ScopedDecodeBudget budget(invocation.globals.decodeBudget);
    return invocation.command->run(invocation, console);
}

} // namespace PhotoUtilTool

#pragma once

#include "Console.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace PhotoUtilTool {

// What the client object answers, and glog's verbosity.
struct GlobalOptions
{
    QString appName = QStringLiteral("photoutil");
    int32_t appNumber = 1;
    int verbosity = 0;
    // The clipboard's decode budget in pixels, when given.
    std::optional<uint64_t> decodeBudget;
    // Reports of what was done are left out; errors and data never are.
    bool quiet = false;
};

// How an option's value is checked while parsing.
enum class ValueKind
{
    Text,
    Seconds, // a number of seconds, fractions allowed, not below 0
    Count,   // a whole number above 0
};

// A command's option, built step by step so that a table of them names every
// part: OptionDefinition(QStringLiteral("type")).Letter(...).TakesValue(...).Description(...).
struct OptionDefinition
{
    explicit OptionDefinition(QString longName) : name(std::move(longName)) {}

    OptionDefinition& Letter(QString letter)
    {
        shortName = std::move(letter);
        return *this;
    }
    // Without this step the option is a switch.
    OptionDefinition& TakesValue(QString value, ValueKind valueKind = ValueKind::Text)
    {
        valueName = std::move(value);
        kind = valueKind;
        return *this;
    }
    OptionDefinition& Description(QString text)
    {
        description = std::move(text);
        return *this;
    }

    QString name;      // the long name, without dashes
    QString valueName; // empty for a switch
    QString description;
    ValueKind kind = ValueKind::Text;
    QString shortName; // one letter, or empty
};

struct ArgumentDefinition
{
    QString name;
    QString description;
};

struct Invocation;

// A command, built like an option: the name and what runs it, then one step
// for each further part; a part left out stays empty (no arguments, no options).
struct CommandDefinition
{
    using Runner = int (*)(const Invocation&, const Console&);
    // A usage error that only the arguments and options together show; empty when fine.
    using Checker = QString (*)(const Invocation&);
    static constexpr int NoLimit = -1;

    CommandDefinition(QString commandName, Runner runner) : name(std::move(commandName)), run(runner) {}

    CommandDefinition& Synopsis(QString text)
    {
        synopsis = std::move(text);
        return *this;
    }
    CommandDefinition& Summary(QString text)
    {
        summary = std::move(text);
        return *this;
    }
    CommandDefinition& Description(QString text)
    {
        description = std::move(text);
        return *this;
    }
    CommandDefinition& Option(OptionDefinition option)
    {
        options.push_back(std::move(option));
        return *this;
    }
    CommandDefinition& Argument(QString argumentName, QString text)
    {
        arguments.push_back({std::move(argumentName), std::move(text)});
        return *this;
    }
    CommandDefinition& ArgumentCount(int least, int most)
    {
        minArguments = least;
        maxArguments = most;
        return *this;
    }
    CommandDefinition& Check(Checker checker)
    {
        check = checker;
        return *this;
    }
    CommandDefinition& UsesClipboard()
    {
        usesClipboard = true;
        return *this;
    }

    QString name;
    QString synopsis; // the arguments and options after the name, for the usage line
    QString summary;  // one line for the command list
    QString description;
    std::vector<OptionDefinition> options;
    std::vector<ArgumentDefinition> arguments;
    int minArguments = 0;
    int maxArguments = 0; // NoLimit: any number
    bool usesClipboard = false;
    Runner run = nullptr;
    Checker check = nullptr;
};

// One command to run, with everything the command line said.
struct Invocation
{
    GlobalOptions globals;
    const CommandDefinition* command = nullptr;
    QStringList arguments;
    QMap<QString, QString> options; // long name -> value, only for options given

    bool Has(const QString& option) const { return options.contains(option); }
    QString Value(const QString& option) const { return options.value(option); }
    // The value of a Seconds or Count option (already checked while parsing).
    double Number(const QString& option) const { return options.value(option).toDouble(); }
};

struct ParseResult
{
    enum class Kind
    {
        Run,
        Help, // the help or the version, for standard output
        Error,
    };
    Kind kind = Kind::Error;
    QString text; // the help text, or the error
    Invocation invocation;
};

// Every command, in the order the help lists them.
const std::vector<CommandDefinition>& Commands();
const CommandDefinition* FindCommand(const QString& name);

// Parses the arguments after the program name. Global options may stand before
// the command or among its own options.
ParseResult ParseCommandLine(const QStringList& arguments);

QString GlobalHelp();
QString VersionText();
QString CommandHelp(const CommandDefinition& command);

// Why NAME cannot name an application: its private clipboard type must be a
// MIME type, so only RFC 2045 token characters are allowed. Empty when fine.
QString ApplicationNameProblem(const QString& name);

// A report of what the command did ("Copied Image 12x9"): on standard error,
// so that standard output holds only data and answers; nothing with --quiet.
void Report(const Invocation& invocation, const Console& console, const QString& line);

// Whether the command serves the clipboard from a background process: the
// commands that take --foreground do, unless it is given or --serve is 0.
// Whether the command puts something on the clipboard and serves it (copy, copy-items).
bool ServesTheClipboard(const CommandDefinition& command);
bool ServesInBackground(const Invocation& invocation);

// Why the command cannot run on the Qt platform the user set (QT_QPA_PLATFORM,
// empty when unset): a copy on a platform whose clipboard lives inside the
// process (offscreen, minimal ...) would serve nobody. Empty when it can.
QString UserPlatformProblem(const CommandDefinition& command, const QString& platform);

// Runs the parsed command with glog's verbosity set for its duration. A Qt GUI
// application object must exist.
int Run(const Invocation& invocation, const Console& console);

} // namespace PhotoUtilTool

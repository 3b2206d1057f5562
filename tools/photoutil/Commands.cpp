/*
 * Builds the fixed table of the tool's commands and hands it out through one accessor. An entry
 * joins the function that runs a command with its help text, its options, its argument limits and,
 * for the two copy commands, a checker for errors that show only once the arguments and options
 * are known together. Small helpers make the options that several commands share, so their names
 * and value kinds cannot drift apart. The checkers take a parsed Invocation and return an error
 * text, or an empty string when the command may run. The table is built on the first request and
 * stays constant from then on.
 */
#include "Commands.h"

namespace PhotoUtilTool {
namespace {

// Shared by copy and copy-items. Leaving the option out and giving 0 mean different things, yet
// Invocation::Number yields 0 for both, so code that reads the value has to ask Has first. The
// Seconds kind admits 0 and fractions such as 2.5.
OptionDefinition ServeOption()
{
    return OptionDefinition(QStringLiteral("serve"))
        .TakesValue(QStringLiteral("SECONDS"), ValueKind::Seconds)
        .Description(QStringLiteral("stop serving after SECONDS (0: copy and exit at once; default: until another "
                                    "program takes or clears the clipboard)"));
}

// There is no TakesValue step, so valueName stays empty and the option is a switch: Has tells
// whether it was given, and there is no value to read.
OptionDefinition ForegroundOption()
{
    return OptionDefinition(QStringLiteral("foreground"))
        .Description(QStringLiteral("serve in this process and return only when serving ends, saying how it ended"));
}

// The Count kind demands a whole number above 0, so descriptor 0 is refused while parsing, before
// ReadyProblem looks at it. Whether the descriptor is open is a separate question that the kind
// cannot answer.
OptionDefinition ReadyOption()
{
    return OptionDefinition(QStringLiteral("ready-fd"))
        .TakesValue(QStringLiteral("FD"), ValueKind::Count)
        .Description(QStringLiteral("once the clipboard is taken, write \"ready\" and a line end to the open file "
                                    "descriptor FD and close it"));
}

// The caller supplies the description because -t differs by command: the format to write for load,
// the type to offer for copy, the type to fetch for paste. The value is plain Text, so parsing
// does not judge it; copy has it examined in CopyInputsProblem, while load and paste register no
// checker.
OptionDefinition TypeOption(const QString& description)
{
    return OptionDefinition(QStringLiteral("type"))
        .Letter(QStringLiteral("t"))
        .TakesValue(QStringLiteral("TYPE"))
        .Description(description);
}

// The descriptor --ready-fd names must be open: a script that forgot to open
// it would wait for a line that never comes.
QString ReadyProblem(const Invocation& invocation)
{
    if (!invocation.Has(QStringLiteral("ready-fd"))) {
        return {};
    }
    // Number returns a double; the Count kind has already ruled out fractions, so the cast loses
    // nothing: "5" arrives as 5.0 and becomes 5.
    const int descriptor = static_cast<int>(invocation.Number(QStringLiteral("ready-fd")));
    if (!DescriptorIsOpen(descriptor)) {
        // One arg call fills all three %1 places. For 5 the text starts "--ready-fd 5: file
        // descriptor 5 is not open" and ends with the shell form "5>FILE".
        return QStringLiteral("--ready-fd %1: file descriptor %1 is not open; open it for writing first, as in "
                              "%1>FILE")
            .arg(descriptor);
    }
    return {};
}

// Standard input holds one picture only; bytes of a type are no picture of
// the application's own.
QString CopyInputsProblem(const Invocation& invocation)
{
    // A missing IMAGE counts as "-", so that "copy --private -" is caught below just like "copy -
    // --private -": both would read the two pictures from the same stream.
    const QString path = invocation.arguments.value(0, QStringLiteral("-"));
    // This comes before the stream test, so when -t and --private are both given the user hears
    // that they exclude each other, whatever the paths are.
    if (invocation.Has(QStringLiteral("private")) && invocation.Has(QStringLiteral("type"))) {
        return QStringLiteral("--private goes with a picture to copy, not with -t TYPE");
    }
    // Has is asked first because Value returns an empty string for an option that was not given,
    // and that must not be taken for a path.
    if (invocation.Has(QStringLiteral("private")) && IsStandardStream(path) &&
        IsStandardStream(invocation.Value(QStringLiteral("private")))) {
        return QStringLiteral("IMAGE and --private IMAGE2 cannot both be standard input");
    }
    if (invocation.Has(QStringLiteral("type"))) {
        // The text from CopyTypeProblem is passed on as it is. Only the first problem found is
        // reported, so a bad type hides a closed --ready-fd until the type is corrected.
        if (const QString problem = CopyTypeProblem(invocation.Value(QStringLiteral("type"))); !problem.isEmpty()) {
            return problem;
        }
    }
    // The check that copy shares with copy-items comes last; copy-items has neither --private nor
    // -t and registers ReadyProblem directly.
    return ReadyProblem(invocation);
}

// The order of the push_back calls is the order of the help list. The builder steps return an
// lvalue reference, so push_back copies the finished definition out of the temporary. Synopsis,
// Argument and ArgumentCount are independent of one another: a new argument or option needs its
// synopsis text changed by hand, and a new argument needs its limits changed too.
std::vector<CommandDefinition> MakeCommands()
{
    std::vector<CommandDefinition> commands;

    // Without an ArgumentCount step both limits stay 0, so the command takes no arguments. The
    // line breaks in descriptions are placed by hand, and adjacent literals are joined with
    // nothing between them, so a piece that ends inside a line needs its own trailing space.
    commands.push_back(
        CommandDefinition(QStringLiteral("formats"), &RunFormats)
            .Summary(QStringLiteral("the open-images filter, the save filter and the transparency list"))
            .Description(QStringLiteral("Prints the file-dialog filter for opening images, the filter for saving, "
                                        "and the formats that keep\ntransparency, one labelled line each.")));

    // A single Argument entry describes however many paths are given. NoLimit is -1, so code that
    // compares against maxArguments has to test for it before treating it as a number.
    commands.push_back(
        CommandDefinition(QStringLiteral("can-open"), &RunCanOpen)
            .Synopsis(QStringLiteral("PATH..."))
            .Summary(QStringLiteral("\"PATH: yes\" or \"PATH: no\" per path"))
            .Description(QStringLiteral("Tells for each path whether the library would open it: the file exists and "
                                        "its extension is an\nimage format's. Exits with 0 when every path is yes, "
                                        "else 1."))
            .Argument(QStringLiteral("PATH"), QStringLiteral("a file to test"))
            .ArgumentCount(1, CommandDefinition::NoLimit));

    commands.push_back(
        CommandDefinition(QStringLiteral("codec-name"), &RunCodecName)
            .Synopsis(QStringLiteral("EXT [--codec ID]"))
            .Summary(QStringLiteral("the decoder name and the encoder name"))
            .Description(QStringLiteral("Prints the readable decoder and encoder names, one labelled line each: those "
                                        "of the codec ID when\ngiven, else those the extension's format suggests "
                                        "(\"Probably ...\")."))
            .Option(OptionDefinition(QStringLiteral("codec"))
                        .TakesValue(QStringLiteral("ID"))
                        .Description(QStringLiteral("a codec text identifier (for example png or mjpeg)")))
            .Argument(QStringLiteral("EXT"), QStringLiteral("a file extension, with or without the dot (png, .png)"))
            .ArgumentCount(1, 1));

    commands.push_back(
        CommandDefinition(QStringLiteral("save-settings"), &RunSaveSettings)
            .Synopsis(QStringLiteral("EXT"))
            .Summary(QStringLiteral("the save settings of a new file of that extension, one a line"))
            .Description(QStringLiteral("Prints the save settings the library chooses for a new file with the "
                                        "extension (no settings held\nyet), one object a line."))
            .Argument(QStringLiteral("EXT"), QStringLiteral("a file extension, with or without the dot (png, .png)"))
            .ArgumentCount(1, 1));

    // Both arguments are optional but go by position: "load out.png" reads out.png, so sending
    // standard input to a file takes "load - out.png".
    commands.push_back(
        CommandDefinition(QStringLiteral("load"), &RunLoad)
            .Synopsis(QStringLiteral("[PATH|-] [OUT|-] [-t TYPE]"))
            .Summary(QStringLiteral("the picture of PATH written to OUT, and its size"))
            .Description(QStringLiteral("Loads the image file (or standard input) through the library, writes it to "
                                        "OUT in the format its\nextension names (PNG without one, and on standard "
                                        "output) and reports \"Image WxH\" on standard\nerror. Exits with 1 and the "
                                        "reason when nothing loads."))
            .Option(
                TypeOption(QStringLiteral("the format to write: a MIME type (image/jpeg) or a Qt format name (jpg)")))
            .Argument(QStringLiteral("PATH"), QStringLiteral("an image file; - or nothing: standard input"))
            .Argument(QStringLiteral("OUT"), QStringLiteral("the file to write; - or nothing: standard output"))
            .ArgumentCount(0, 2));

    // The checker is needed because rules such as --private excluding -t span several options,
    // which a ValueKind, looking at one value, cannot express.
    commands.push_back(
        CommandDefinition(QStringLiteral("copy"), &RunCopy)
            .Synopsis(QStringLiteral("[IMAGE|-] [--private IMAGE2] [-t TYPE] [--serve SECONDS] [--foreground] "
                                     "[--ready-fd FD]"))
            .Summary(QStringLiteral("put IMAGE (or a file's bytes as TYPE) on the clipboard and serve it"))
            .Description(QStringLiteral("Puts IMAGE (or the image on standard input) on the clipboard, and IMAGE2 as "
                                        "this application's\nprivate pixmap; with -t, the file's bytes unchanged as "
                                        "TYPE. Returns once the clipboard is\ntaken while a background process "
                                        "serves it until another program takes or clears the\nclipboard, or SECONDS "
                                        "pass."))
            .Option(
                OptionDefinition(QStringLiteral("private"))
                    .TakesValue(QStringLiteral("IMAGE2"))
                    .Description(QStringLiteral("an image offered to applications of the same name and number only")))
            .Option(TypeOption(QStringLiteral("offer the file's bytes, unchanged, as this type (text/plain, "
                                              "image/png ...)")))
            .Option(ServeOption())
            .Option(ForegroundOption())
            .Option(ReadyOption())
            .Argument(QStringLiteral("IMAGE"),
                      QStringLiteral("the image file every application can paste (with -t: any file); - or nothing: "
                                     "standard input"))
            .ArgumentCount(0, 1)
            .Check(&CopyInputsProblem)
            .UsesClipboard());

    commands.push_back(
        CommandDefinition(QStringLiteral("copy-items"), &RunCopyItems)
            .Synopsis(QStringLiteral("[FILE|-] [--serve SECONDS] [--foreground] [--ready-fd FD]"))
            .Summary(QStringLiteral("put bytes on the clipboard as scene items and serve them"))
            .Description(QStringLiteral("Puts every byte of FILE, or of standard input, on the clipboard as scene "
                                        "items. Returns once the\nclipboard is taken while a background process "
                                        "serves them until another program takes or\nclears the clipboard, or "
                                        "SECONDS pass."))
            .Option(ServeOption())
            .Option(ForegroundOption())
            .Option(ReadyOption())
            .Argument(QStringLiteral("FILE"), QStringLiteral("the bytes to copy; - or nothing: standard input"))
            .ArgumentCount(0, 1)
            .Check(&ReadyProblem)
            .UsesClipboard());

    // The exit codes appear here only as help text. RunProbe has to return the same ones, and
    // nothing ties the two together, so change them in both places.
    commands.push_back(CommandDefinition(QStringLiteral("probe"), &RunProbe)
                           .Summary(QStringLiteral("print NoData, Image or SceneItems"))
                           .Description(QStringLiteral("Prints what a paste would yield: NoData, Image or SceneItems. "
                                                       "Exits with 0 for Image, 3 for\nNoData, 4 for SceneItems, "
                                                       "and 1 when it cannot tell."))
                           .UsesClipboard());

    // The single argument is the output, unlike load, whose first argument is the input: "paste
    // out.png" writes out.png.
    commands.push_back(
        CommandDefinition(QStringLiteral("paste"), &RunPaste)
            .Synopsis(QStringLiteral("[OUT|-] [-t TYPE]"))
            .Summary(QStringLiteral("write the pasted picture or scene items to OUT"))
            .Description(QStringLiteral("Pastes: writes the picture in the format OUT's extension names (PNG without "
                                        "one, and on standard\noutput), or the scene items' bytes, and reports "
                                        "\"Image WxH\" or \"SceneItems N bytes\" on standard\nerror. With -t, "
                                        "writes the clipboard's data of that type unchanged. Exits with 1 when "
                                        "nothing\ncould be pasted."))
            .Option(TypeOption(QStringLiteral("write the clipboard's data of this MIME type, byte for byte")))
            .Argument(QStringLiteral("OUT"), QStringLiteral("the file to write; - or nothing: standard output"))
            .ArgumentCount(0, 1)
            .UsesClipboard());

    commands.push_back(
        CommandDefinition(QStringLiteral("types"), &RunTypes)
            .Summary(QStringLiteral("list the types the clipboard offers, one a line"))
            .Description(QStringLiteral("Prints every type the clipboard's content can be pasted as (paste -t "
                                        "TYPE), one a line, in the\nowner's order; the selection protocol's own "
                                        "targets are left out."))
            .UsesClipboard());

    commands.push_back(
        CommandDefinition(QStringLiteral("clear"), &RunClear)
            .Summary(QStringLiteral("empty the clipboard"))
            .Description(QStringLiteral("Empties the clipboard: afterwards no program owns it, and a program serving "
                                        "it stops."))
            .UsesClipboard());

    // The two limits are independent and may be combined. Count refuses 0, so watching without a
    // limit on changes means leaving --count out, while --timeout accepts 0 and fractions. Number
    // gives 0 for either one when missing, so Has must decide whether a limit applies.
    commands.push_back(
        CommandDefinition(QStringLiteral("watch"), &RunWatch)
            .Synopsis(QStringLiteral("[--count N] [--timeout SECONDS]"))
            .Summary(QStringLiteral("print \"changed\" on every clipboard change"))
            .Description(QStringLiteral("Prints \"changed\" on every change of the clipboard's content. Stops after "
                                        "N changes or when\nSECONDS pass; exits with 1 when the time ran out before "
                                        "N changes were seen."))
            .Option(OptionDefinition(QStringLiteral("count"))
                        .TakesValue(QStringLiteral("N"), ValueKind::Count)
                        .Description(QStringLiteral("stop after N changes")))
            .Option(OptionDefinition(QStringLiteral("timeout"))
                        .TakesValue(QStringLiteral("SECONDS"), ValueKind::Seconds)
                        .Description(QStringLiteral("stop watching after SECONDS")))
            .UsesClipboard());

    return commands;
}

} // namespace

const std::vector<CommandDefinition>& Commands()
{
    // A local static is built once, on the first call, even if threads race for it, and does not
    // depend on the initialization order of other files. As the vector never changes afterwards,
    // pointers to its elements, such as Invocation::command, stay valid until the program's
    // statics are destroyed.
    static const std::vector<CommandDefinition> commands = MakeCommands();
    return commands;
}

} // namespace PhotoUtilTool

#include "Commands.h"

namespace PhotoUtilTool {
namespace {

OptionDefinition ServeOption()
{
    return {QStringLiteral("serve"), QStringLiteral("SECONDS"),
            QStringLiteral("stop serving after SECONDS (0: copy and exit at once; default: until another program "
                           "takes or clears the clipboard)"),
            ValueKind::Seconds};
}

OptionDefinition ForegroundOption()
{
    return {QStringLiteral("foreground"),
            {},
            QStringLiteral("serve in this process and return only when serving ends, saying how it ended")};
}

OptionDefinition TypeOption(const QString& description)
{
    return {QStringLiteral("type"), QStringLiteral("TYPE"), description, ValueKind::Text, QStringLiteral("t")};
}

std::vector<CommandDefinition> MakeCommands()
{
    std::vector<CommandDefinition> commands;

    commands.push_back({QStringLiteral("formats"),
                        {},
                        QStringLiteral("the open-images filter, the save filter and the transparency list"),
                        QStringLiteral("Prints the file-dialog filter for opening images, the filter for saving, and "
                                       "the formats that keep\ntransparency, one labelled line each."),
                        {},
                        {},
                        0,
                        0,
                        false,
                        &RunFormats});

    commands.push_back({QStringLiteral("can-open"),
                        QStringLiteral("PATH..."),
                        QStringLiteral("\"PATH: yes\" or \"PATH: no\" per path"),
                        QStringLiteral("Tells for each path whether the library would open it: the file exists and its "
                                       "extension is an\nimage format's. Exits with 0 when every path is yes, else 1."),
                        {},
                        {{QStringLiteral("PATH"), QStringLiteral("a file to test")}},
                        1,
                        -1,
                        false,
                        &RunCanOpen});

    commands.push_back(
        {QStringLiteral("codec-name"),
         QStringLiteral("EXT [--codec ID]"),
         QStringLiteral("the decoder name and the encoder name"),
         QStringLiteral("Prints the readable decoder and encoder names, one labelled line each: those of "
                        "the codec ID when\ngiven, else those the extension's format suggests "
                        "(\"Probably ...\")."),
         {{QStringLiteral("codec"), QStringLiteral("ID"),
           QStringLiteral("a codec text identifier (for example png or mjpeg)")}},
         {{QStringLiteral("EXT"), QStringLiteral("a file extension without the dot")}},
         1,
         1,
         false,
         &RunCodecName});

    commands.push_back({QStringLiteral("save-settings"),
                        QStringLiteral("EXT"),
                        QStringLiteral("the save settings of a new file of that extension, one a line"),
                        QStringLiteral("Prints the save settings the library chooses for a new file with the extension "
                                       "(no settings held\nyet), one object a line."),
                        {},
                        {{QStringLiteral("EXT"), QStringLiteral("a file extension without the dot")}},
                        1,
                        1,
                        false,
                        &RunSaveSettings});

    commands.push_back(
        {QStringLiteral("load"),
         QStringLiteral("[PATH|-] [OUT|-] [-t TYPE]"),
         QStringLiteral("the picture of PATH written to OUT, and its size"),
         QStringLiteral("Loads the image file (or standard input) through the library, writes it to OUT in the format "
                        "its\nextension names (PNG without one, and on standard output) and reports \"Image WxH\" on "
                        "standard\nerror. Exits with 1 and the reason when nothing loads."),
         {TypeOption(QStringLiteral("the format to write: a MIME type (image/jpeg) or a Qt format name (jpg)"))},
         {{QStringLiteral("PATH"), QStringLiteral("an image file; - or nothing: standard input")},
          {QStringLiteral("OUT"), QStringLiteral("the file to write; - or nothing: standard output")}},
         0,
         2,
         false,
         &RunLoad});

    commands.push_back(
        {QStringLiteral("copy"),
         QStringLiteral("[IMAGE|-] [--private IMAGE2] [--serve SECONDS] [--foreground]"),
         QStringLiteral("put IMAGE on the clipboard and serve it"),
         QStringLiteral("Puts IMAGE (or the image on standard input) on the clipboard, and IMAGE2 as this "
                        "application's\nprivate pixmap. Returns once the clipboard is taken while a background "
                        "process serves it until\nanother program takes or clears the clipboard, or SECONDS pass."),
         {{QStringLiteral("private"), QStringLiteral("IMAGE2"),
           QStringLiteral("an image offered to applications of the same name and number only")},
          ServeOption(),
          ForegroundOption()},
         {{QStringLiteral("IMAGE"),
           QStringLiteral("the image file every application can paste; - or nothing: standard input")}},
         0,
         1,
         true,
         &RunCopy});

    commands.push_back(
        {QStringLiteral("copy-items"),
         QStringLiteral("[FILE|-] [--serve SECONDS] [--foreground]"),
         QStringLiteral("put bytes on the clipboard as scene items and serve them"),
         QStringLiteral("Puts every byte of FILE, or of standard input, on the clipboard as scene items. Returns once "
                        "the\nclipboard is taken while a background process serves them until another program takes "
                        "or\nclears the clipboard, or SECONDS pass."),
         {ServeOption(), ForegroundOption()},
         {{QStringLiteral("FILE"), QStringLiteral("the bytes to copy; - or nothing: standard input")}},
         0,
         1,
         true,
         &RunCopyItems});

    commands.push_back({QStringLiteral("probe"),
                        {},
                        QStringLiteral("print NoData, Image or SceneItems"),
                        QStringLiteral("Prints what a paste would yield: NoData, Image or SceneItems."),
                        {},
                        {},
                        0,
                        0,
                        true,
                        &RunProbe});

    commands.push_back(
        {QStringLiteral("paste"),
         QStringLiteral("[OUT|-] [-t TYPE]"),
         QStringLiteral("write the pasted picture or scene items to OUT"),
         QStringLiteral(
             "Pastes: writes the picture in the format OUT's extension names (PNG without one, and on "
             "standard\noutput), or the scene items' bytes, and reports \"Image WxH\" or \"SceneItems N "
             "bytes\" on standard\nerror. With -t, writes the clipboard's data of that type unchanged. Exits "
             "with 1 when nothing\ncould be pasted."),
         {TypeOption(QStringLiteral("write the clipboard's data of this MIME type, byte for byte"))},
         {{QStringLiteral("OUT"), QStringLiteral("the file to write; - or nothing: standard output")}},
         0,
         1,
         true,
         &RunPaste});

    commands.push_back({QStringLiteral("types"),
                        {},
                        QStringLiteral("list the types the clipboard offers, one a line"),
                        QStringLiteral("Prints every type (MIME type) the clipboard's content is offered in, one a "
                                       "line, in the owner's order."),
                        {},
                        {},
                        0,
                        0,
                        true,
                        &RunTypes});

    commands.push_back({QStringLiteral("clear"),
                        {},
                        QStringLiteral("empty the clipboard"),
                        QStringLiteral("Empties the clipboard: afterwards no program owns it, and a program serving it "
                                       "stops."),
                        {},
                        {},
                        0,
                        0,
                        true,
                        &RunClear});

    commands.push_back(
        {QStringLiteral("watch"),
         QStringLiteral("[--count N] [--timeout SECONDS]"),
         QStringLiteral("print \"changed\" on every clipboard change"),
         QStringLiteral("Prints \"changed\" on every change of the clipboard's content. Stops after N "
                        "changes or when\nSECONDS pass; exits with 1 when the time ran out before N "
                        "changes were seen."),
         {{QStringLiteral("count"), QStringLiteral("N"), QStringLiteral("stop after N changes"), ValueKind::Count},
          {QStringLiteral("timeout"), QStringLiteral("SECONDS"), QStringLiteral("stop watching after SECONDS"),
           ValueKind::Seconds}},
         {},
         0,
         0,
         true,
         &RunWatch});

    return commands;
}

} // namespace

const std::vector<CommandDefinition>& Commands()
{
    static const std::vector<CommandDefinition> commands = MakeCommands();
    return commands;
}

} // namespace PhotoUtilTool

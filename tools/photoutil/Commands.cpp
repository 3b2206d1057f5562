#include "Commands.h"

namespace PhotoUtilTool {
namespace {

OptionDefinition ServeOption()
{
    return {QStringLiteral("serve"), QStringLiteral("SECONDS"),
            QStringLiteral("stop serving after SECONDS (0: copy and exit at once; default: until another program "
                           "takes the clipboard)"),
            ValueKind::Seconds};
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

    commands.push_back({QStringLiteral("load"),
                        QStringLiteral("PATH OUT"),
                        QStringLiteral("the picture of PATH as a PNG in OUT, and its size"),
                        QStringLiteral("Loads the image file through the media framework, writes it as a PNG and "
                                       "prints \"Image WxH\"\n(on standard error when OUT is -). Exits with 1 and the "
                                       "reason when nothing loads."),
                        {},
                        {{QStringLiteral("PATH"), QStringLiteral("an image file")},
                         {QStringLiteral("OUT"), QStringLiteral("the PNG file to write, or - for standard output")}},
                        2,
                        2,
                        false,
                        &RunLoad});

    commands.push_back({QStringLiteral("copy"),
                        QStringLiteral("IMAGE [--private IMAGE2] [--serve SECONDS]"),
                        QStringLiteral("put IMAGE on the clipboard and serve it"),
                        QStringLiteral("Puts IMAGE on the clipboard (and IMAGE2 as this application's private pixmap) "
                                       "and keeps serving\nit until another program takes the clipboard or SECONDS "
                                       "pass."),
                        {{QStringLiteral("private"), QStringLiteral("IMAGE2"),
                          QStringLiteral("an image offered to applications of the same name and number only")},
                         ServeOption()},
                        {{QStringLiteral("IMAGE"), QStringLiteral("the image file every application can paste")}},
                        1,
                        1,
                        true,
                        &RunCopy});

    commands.push_back({QStringLiteral("copy-items"),
                        QStringLiteral("[FILE|-] [--serve SECONDS]"),
                        QStringLiteral("put bytes on the clipboard as scene items and serve them"),
                        QStringLiteral("Puts every byte of FILE, or of standard input, on the clipboard as scene items "
                                       "and keeps serving\nthem until another program takes the clipboard or SECONDS "
                                       "pass."),
                        {ServeOption()},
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

    commands.push_back({QStringLiteral("paste"),
                        QStringLiteral("OUT"),
                        QStringLiteral("write the pasted picture (PNG) or scene items to OUT"),
                        QStringLiteral("Pastes: writes the picture as a PNG, or the scene items' bytes, to OUT and "
                                       "prints \"Image WxH\",\n\"SceneItems N bytes\" or \"NoData\" (on standard error "
                                       "when OUT is -). Exits with 1 when nothing\ncould be pasted."),
                        {},
                        {{QStringLiteral("OUT"), QStringLiteral("the file to write, or - for standard output")}},
                        1,
                        1,
                        true,
                        &RunPaste});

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

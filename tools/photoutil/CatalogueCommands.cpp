// The format catalogue from the shell: dialog filters, the open-file test,
// codec names and save settings.
#include "Commands.h"

#include <PhotoUtil/FormatHelperQt.h>
#include <framework/FormatRegistry.h>

namespace PhotoUtilTool {

using Vexaro::PhotoUtil::FormatHelper;
using Vexaro::PhotoUtil::FormatHelperQt;

// Prints the library's three strings as they come and reads no argument or option, so the result
// is ExitSuccess whatever the catalogue holds.
int RunFormats(const Invocation&, const Console& console)
{
    Say(console.out, QStringLiteral("Open filter: ") + FormatHelperQt::GetExtFilterForOpenImagesDialog());
    Say(console.out, QStringLiteral("Save filter: ") + FormatHelperQt::GetExtFilterForSaveDialog());
    Say(console.out, QStringLiteral("Transparency: ") + FormatHelperQt::GetSupportsTransparencyFormats());
    return ExitSuccess;
}

// Answers for each path in the order given, while the exit code sums them up: a yes and then a no
// print two lines and end with ExitFailure. With no paths it prints nothing and succeeds.
int RunCanOpen(const Invocation& invocation, const Console& console)
{
    bool all = true;
    for (const QString& path : invocation.arguments) {
        // Asked before the result is folded into all, so an earlier no does not keep later paths
        // from being tested.
        const bool yes = FormatHelperQt::CanOpenFile(path);
        all = all && yes;
        Say(console.out, QStringLiteral("%1: %2").arg(path, yes ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    return all ? ExitSuccess : ExitFailure;
}

namespace {

// The extension as the catalogue knows it: a user may well type the dot.
std::string Extension(const QString& typed)
{
    // Drops one leading dot only: ".png" gives "png", "..png" gives ".png", and the letters keep
    // their case.
    return (typed.startsWith(QLatin1Char('.')) ? typed.mid(1) : typed).toStdString();
}

} // namespace

// Needs at least one argument, since first() must not be called on an empty list.
int RunCodecName(const Invocation& invocation, const Console& console)
{
    const std::string extension = Extension(invocation.arguments.first());
    const std::string codec = invocation.Value(QStringLiteral("codec")).toStdString();
    const std::string decoder = FormatHelperQt::GetDecoderName(codec, extension);
    const std::string encoder = FormatHelperQt::GetEncoderName(codec, extension);
    // One name is enough to go on; the missing one then prints as an empty value after its label.
    if (decoder.empty() && encoder.empty()) {
        return Fail(console, invocation.command->name,
                    codec.empty()
                        ? QStringLiteral("no format owns the extension %1").arg(Quoted(invocation.arguments.first()))
                        : QStringLiteral("no codec is named %1").arg(Quoted(QString::fromStdString(codec))));
    }
    Say(console.out, QStringLiteral("Decoder: ") + QString::fromStdString(decoder));
    Say(console.out, QStringLiteral("Encoder: ") + QString::fromStdString(encoder));
    return ExitSuccess;
}

int RunSaveSettings(const Invocation& invocation, const Console& console)
{
    const std::string extension = Extension(invocation.arguments.first());
    const auto& format = FormatHelper::GetFormatDescriptionForExtension(extension, false);
    // Checked before the settings are asked for, so that an empty list below means a known format
    // without settings, not an unknown extension.
    if (format.first.empty()) {
        return Fail(console, invocation.command->name,
                    QStringLiteral("no format owns the extension %1").arg(Quoted(invocation.arguments.first())));
    }
    const auto settings = FormatHelperQt::SetSaveSettings(extension, {});
    if (settings.empty()) {
        // An answer, not a failure: the format is known and keeps no settings.
        Report(invocation, console,
               QStringLiteral("The format %1 has no save settings").arg(QString::fromStdString(format.first)));
    }
    for (const auto& object : settings) {
        // Null entries are skipped, as Describe() is called through the pointer.
        if (object) {
            Say(console.out, QString::fromStdString(object->Describe()));
        }
    }
    return ExitSuccess;
}

} // namespace PhotoUtilTool

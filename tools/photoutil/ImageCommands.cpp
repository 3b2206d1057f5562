// Image loading from the shell.
#include "Commands.h"
#include "Pictures.h"

namespace PhotoUtilTool {

int RunLoad(const Invocation& invocation, const Console& console)
{
    const QString& path = invocation.arguments.at(0);
    const QString& out = invocation.arguments.at(1);
    const QString& name = invocation.command->name;

    QString reason;
    const QPixmap pixmap = LoadPicture(path, reason);
    if (pixmap.isNull()) {
        return Fail(console, name, reason);
    }
    const QByteArray png = EncodePng(pixmap);
    if (png.isEmpty()) {
        return Fail(console, name, QStringLiteral("cannot encode the picture of %1 as PNG").arg(Quoted(path)));
    }
    if (const QString problem = WriteOutput(console, out, png); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    // The size goes beside the data, never into it.
    Say(IsStandardStream(out) ? console.err : console.out, QStringLiteral("Image ") + SizeText(pixmap));
    return ExitSuccess;
}

} // namespace PhotoUtilTool

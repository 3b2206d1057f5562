// Image loading from the shell.
#include "Commands.h"
#include "Pictures.h"
#include "Platform.h"
#include "Progress.h"

namespace PhotoUtilTool {

// Loads a picture, encodes it and writes it out, stopping at the first step that fails with one
// error line and ExitFailure. The output format is settled first, then the decoded pixmap passes
// to the encoder and its bytes to the output. With no arguments it reads standard input and writes
// to standard output, as PNG when no type is given.
int RunLoad(const Invocation& invocation, const Console& console)
{
    const QString path = invocation.arguments.value(0, QStringLiteral("-"));
    const QString out = invocation.arguments.value(1, QStringLiteral("-"));
    const QString& name = invocation.command->name;

    // A wrong OUT or TYPE is told before anything is read.
    QString reason;
    const QByteArray format = OutputFormat(out, invocation.Value(QStringLiteral("type")), reason);
    if (format.isEmpty()) {
        return Fail(console, name, reason);
    }
    const bool shown = !invocation.globals.quiet;
    const QPixmap pixmap = WithProgress(shown, QStringLiteral("loading the picture"), [&] {
        const DecoderChatterHidden hidden(invocation.globals.verbosity > 0);
        return LoadPicture(console, path, reason);
    });
    // LoadPicture has filled reason through the lambda's reference capture whenever the pixmap is
    // null.
    if (pixmap.isNull()) {
        return Fail(console, name, reason);
    }
    const QByteArray bytes =
        WithProgress(shown, QStringLiteral("encoding the picture as %1").arg(QString::fromLatin1(format.toUpper())),
                     [&] { return EncodePicture(pixmap, format); });
    // EncodePicture gives no reason, only empty bytes, so the message is built here.
    if (bytes.isEmpty()) {
        return Fail(console, name,
                    QStringLiteral("cannot encode the picture as %1").arg(QString::fromLatin1(format.toUpper())));
    }
    if (const QString problem = WriteOutput(console, out, bytes); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    Report(invocation, console, QStringLiteral("Image ") + SizeText(pixmap));
    return ExitSuccess;
}

} // namespace PhotoUtilTool

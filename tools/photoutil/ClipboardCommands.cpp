// The clipboard from the shell: copy, probe, paste and watch.
#include "Commands.h"
#include "Pictures.h"
#include "Serving.h"
#include "ToolClient.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <framework/QtImageUtils.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <optional>

namespace PhotoUtilTool {
namespace {

namespace Lib = Vexaro::PhotoUtil;

std::optional<double> OptionalSeconds(const Invocation& invocation, const QString& option)
{
    if (!invocation.Has(option)) {
        return std::nullopt;
    }
    return invocation.Number(option);
}

// On X11 Qt knows whether this process owns the clipboard; right after a copy
// it must, or nobody will be served.
bool CopyTookClipboard()
{
    return QGuiApplication::platformName() != QLatin1String("xcb") || QGuiApplication::clipboard()->ownsClipboard();
}

int ServeAndReport(const Invocation& invocation, const Console& console)
{
    const std::optional<double> seconds = OptionalSeconds(invocation, QStringLiteral("serve"));
    if (seconds && *seconds <= 0) {
        return ExitSuccess;
    }
    if (ServeClipboard(seconds) == ServeEnd::Taken) {
        Say(console.out, QStringLiteral("Another program took the clipboard; stopped serving"));
    } else if (seconds) {
        Say(console.out, QStringLiteral("Served for %1 seconds; stopped serving").arg(*seconds));
    } else {
        // The event loop was ended from outside (the application is quitting).
        Say(console.out, QStringLiteral("Stopped serving"));
    }
    return ExitSuccess;
}

QString ReportCountProblem(int reports)
{
    return QStringLiteral("the library gave %1 answers instead of one").arg(reports);
}

} // namespace

int RunCopy(const Invocation& invocation, const Console& console)
{
    const QString& name = invocation.command->name;
    QString reason;
    const QPixmap pixmap = LoadPicture(invocation.arguments.first(), reason);
    if (pixmap.isNull()) {
        return Fail(console, name, reason);
    }
    QPixmap privatePixmap;
    if (invocation.Has(QStringLiteral("private"))) {
        privatePixmap = LoadPicture(invocation.Value(QStringLiteral("private")), reason);
        if (privatePixmap.isNull()) {
            return Fail(console, name, reason);
        }
    }

    ToolClient client(invocation.globals);
    Lib::CopyToClipboard(client, pixmap, privatePixmap);
    if (!CopyTookClipboard()) {
        return Fail(console, name, QStringLiteral("could not take the clipboard"));
    }
    QString line = QStringLiteral("Copied Image ") + SizeText(pixmap);
    if (!privatePixmap.isNull()) {
        line += QStringLiteral(" and a private pixmap %1 as %2")
                    .arg(SizeText(privatePixmap), Lib::PrivatePixmapMimeType(client));
    }
    Say(console.out, line);
    return ServeAndReport(invocation, console);
}

int RunCopyItems(const Invocation& invocation, const Console& console)
{
    const QString& name = invocation.command->name;
    const QString path = invocation.arguments.value(0, QStringLiteral("-"));
    QByteArray bytes;
    if (const QString problem = ReadInput(console, path, bytes); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }

    ToolClient client(invocation.globals);
    Lib::CopyToClipboard(client, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!CopyTookClipboard()) {
        return Fail(console, name, QStringLiteral("could not take the clipboard"));
    }
    Say(console.out, QStringLiteral("Copied SceneItems %1 bytes").arg(bytes.size()));
    return ServeAndReport(invocation, console);
}

int RunProbe(const Invocation& invocation, const Console& console)
{
    ToolClient client(invocation.globals);
    Lib::CheckClipboardHasData(client);
    if (client.Reports() != 1 || !client.Kind()) {
        return Fail(console, invocation.command->name, ReportCountProblem(client.Reports()));
    }
    Say(console.out, KindName(*client.Kind()));
    return ExitSuccess;
}

int RunPaste(const Invocation& invocation, const Console& console)
{
    const QString& name = invocation.command->name;
    const QString& out = invocation.arguments.first();
    // With the data on standard output, the result line must not mix into it.
    std::ostream& info = IsStandardStream(out) ? console.err : console.out;

    ToolClient client(invocation.globals);
    const Vexaro::Util::ImageUtils converter;
    Lib::GetClipboardData(client, converter);
    if (client.Reports() != 1) {
        return Fail(console, name, ReportCountProblem(client.Reports()));
    }

    if (const auto& items = client.SceneItems()) {
        const QByteArray bytes(items->data(), static_cast<int>(items->size()));
        if (const QString problem = WriteOutput(console, out, bytes); !problem.isEmpty()) {
            return Fail(console, name, problem);
        }
        Say(info, QStringLiteral("SceneItems %1 bytes").arg(bytes.size()));
        return ExitSuccess;
    }

    const QPixmap pixmap = client.Pixmap().value_or(QPixmap());
    if (pixmap.isNull()) {
        Say(info, QStringLiteral("NoData"));
        return ExitFailure;
    }
    const QByteArray png = EncodePng(pixmap);
    if (png.isEmpty()) {
        return Fail(console, name, QStringLiteral("cannot encode the pasted picture as PNG"));
    }
    if (const QString problem = WriteOutput(console, out, png); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    Say(info, QStringLiteral("Image ") + SizeText(pixmap));
    return ExitSuccess;
}

int RunWatch(const Invocation& invocation, const Console& console)
{
    const int count =
        invocation.Has(QStringLiteral("count")) ? static_cast<int>(invocation.Number(QStringLiteral("count"))) : 0;
    const std::optional<double> timeout = OptionalSeconds(invocation, QStringLiteral("timeout"));

    QEventLoop loop;
    int seen = 0;
    const QMetaObject::Connection connection = Lib::SubscribeOnClipboardDataChanged([&] {
        Say(console.out, QStringLiteral("changed"));
        ++seen;
        if (count > 0 && seen >= count) {
            loop.quit();
        }
    });
    if (!connection) {
        return Fail(console, invocation.command->name, QStringLiteral("cannot subscribe to clipboard changes"));
    }
    // A parent process waits for this line before it changes the clipboard.
    Say(console.err, QStringLiteral("Watching the clipboard for changes"));

    QTimer timer;
    timer.setSingleShot(true);
    if (timeout) {
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(Milliseconds(*timeout));
    }
    if (!timeout || *timeout > 0) {
        loop.exec();
    }
    QObject::disconnect(connection);

    if (count > 0 && seen < count) {
        return Fail(console, invocation.command->name,
                    QStringLiteral("the time ran out after %1 of %2 changes").arg(seen).arg(count));
    }
    return ExitSuccess;
}

} // namespace PhotoUtilTool

// The clipboard from the shell: copy, probe, paste and watch.
#include "Background.h"
#include "Commands.h"
#include "Focus.h"
#include "Pictures.h"
#include "Platform.h"
#include "Serving.h"
#include "ToolClient.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/ForeignText_p.h>
#include <PhotoUtil/LogSites_p.h>
#include <framework/QtImageUtils.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string_view>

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

int ServeAndReport(const Invocation& invocation, const Console& console, Serving& serving)
{
    ServingInBackground();
    const std::optional<double> seconds = OptionalSeconds(invocation, QStringLiteral("serve"));
    if (seconds && *seconds <= 0) {
        return ExitSuccess;
    }
    switch (serving.Serve(seconds)) {
    case ServeEnd::Taken:
        Report(invocation, console, QStringLiteral("Another program took the clipboard; stopped serving"));
        break;
    case ServeEnd::Cleared:
        Report(invocation, console, QStringLiteral("Another program cleared the clipboard; stopped serving"));
        break;
    case ServeEnd::TimeUp:
        Report(invocation, console, QStringLiteral("Served for %1 seconds; stopped serving").arg(*seconds));
        break;
    case ServeEnd::Stopped:
        // The event loop was ended from outside (the application is quitting).
        Report(invocation, console, QStringLiteral("Stopped serving"));
        break;
    }
    return ExitSuccess;
}

// On Wayland a command that reads the clipboard needs the focus window's
// focus: without it the compositor tells nothing, and an empty clipboard would
// be a lie. Empty when the command can go on.
QString FocusProblem(const ClipboardFocus& focus)
{
    if (!focus.Problem().isEmpty()) {
        return focus.Problem();
    }
    if (focus.Focused()) {
        return {};
    }
    return QStringLiteral("the Wayland compositor gave the tool's window no keyboard focus within %1 seconds, and "
                          "without it tells nothing about the clipboard")
        .arg(ClipboardFocus::FocusWaitMilliseconds / 1000);
}

// After the library set the clipboard: whether it is really this process's.
// Empty when it is, else why not.
QString CopyProblem(Serving& serving, ClipboardFocus& focus)
{
    if (!focus.Problem().isEmpty()) {
        return focus.Problem();
    }
    if (!serving.TookClipboard()) {
        return QStringLiteral("could not take the clipboard");
    }
    if (!focus.CompositorTookCopy()) {
        return focus.Focused() ? QStringLiteral("the compositor refused the copy")
                               : QStringLiteral("the compositor refused the copy: the tool's window got no keyboard "
                                                "focus");
    }
    // Serving needs no focus; the window would only keep it from the user.
    focus.Close();
    return {};
}

QString ReportCountProblem(int reports)
{
    return QStringLiteral("the library gave %1 answers instead of one").arg(reports);
}

// Qt waits about 5 seconds for the clipboard's owner and then gives up with an
// empty answer, while an owner that has nothing to give answers at once: an
// empty answer that took this long is no answer (the library judges alike).
constexpr qint64 UnansweredAfterMs = 2000;

QString NoAnswerProblem()
{
    return QStringLiteral("the program that owns the clipboard did not answer in time");
}

// A type name as another program chose it, safe to print: control characters
// escaped as the library's records escape them.
QString Shown(const QString& type)
{
    const QByteArray utf8 = type.toUtf8();
    return QString::fromStdString(
        Lib::EscapeForeignText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
}

QString ShownList(const QStringList& types)
{
    QStringList shown;
    for (const QString& type : types) {
        shown << Shown(type);
    }
    return shown.join(QStringLiteral(", "));
}

// The types the clipboard's owner offers, asked for once. Left out: the X11
// selection protocol's own targets, and Qt's name for its decoded picture
// where Qt makes it up from an image type beside it; alone (what a Wayland
// compositor keeps of a Qt program's copy) it is the picture's only data.
struct Offer
{
    QStringList types;
    bool answered = true; // false: the owner let Qt's wait pass
};

Offer OfferedTypes()
{
    static const QStringList notData{QStringLiteral("TARGETS"),        QStringLiteral("MULTIPLE"),
                                     QStringLiteral("TIMESTAMP"),      QStringLiteral("SAVE_TARGETS"),
                                     QStringLiteral("DELETE"),         QStringLiteral("INSERT_SELECTION"),
                                     QStringLiteral("INSERT_PROPERTY")};
    static const QString qtImage = QStringLiteral("application/x-qt-image");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QElapsedTimer timer;
    timer.start();
    // On X11 Qt keeps a list that came, so the library's paste gets it without
    // asking the owner again; one that did not come is asked for on every call.
    const QStringList formats = data != nullptr ? data->formats() : QStringList();
    Offer offer;
    offer.answered = !formats.isEmpty() || timer.elapsed() < UnansweredAfterMs;
    const bool imageTypeBeside = std::any_of(
        formats.begin(), formats.end(), [](const QString& type) { return type.startsWith(QLatin1String("image/")); });
    for (const QString& type : formats) {
        if (!notData.contains(type) && !(type == qtImage && imageTypeBeside)) {
            offer.types << type;
        }
    }
    return offer;
}

// Why a paste gave nothing, from what the clipboard offers: nothing at all,
// nothing the library pastes, or types that should have given a picture.
QString NothingPastedReason(const QStringList& offered, const QString& loaderProblem)
{
    if (offered.isEmpty()) {
        return QStringLiteral("NoData: the clipboard is empty");
    }
    QStringList pictures;
    for (const QString& type : offered) {
        // Qt's own name for its decoded picture is no type an owner offers.
        if (type.startsWith(QLatin1String("image/")) ||
            (type.startsWith(QLatin1String("application/x-vexaro-")) && type.endsWith(QLatin1String("-pixmap")))) {
            pictures << type;
        }
    }
    QString reason;
    if (!pictures.isEmpty()) {
        reason = QStringLiteral("the clipboard's %1 would not decode as a picture").arg(ShownList(pictures));
    } else if (offered.contains(QStringLiteral("text/uri-list"))) {
        reason = QStringLiteral("the clipboard's text/uri-list names no image file that loads");
    } else {
        return QStringLiteral("NoData: the clipboard offers no picture and no scene items (it offers %1)")
            .arg(ShownList(offered));
    }
    if (!loaderProblem.isEmpty()) {
        reason += QStringLiteral(": ") + loaderProblem;
    }
    return reason;
}

int PasteType(const Invocation& invocation, const Console& console, const Offer& offer, const QString& out)
{
    const QString& name = invocation.command->name;
    const QString type = invocation.Value(QStringLiteral("type"));
    if (!offer.types.contains(type)) {
        return Fail(console, name,
                    offer.types.isEmpty()
                        ? QStringLiteral("the clipboard is empty, so it has no %1").arg(Quoted(Shown(type)))
                        : QStringLiteral("the clipboard offers no %1 (it offers %2)")
                              .arg(Quoted(Shown(type)), ShownList(offer.types)));
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = data != nullptr ? data->data(type) : QByteArray();
    if (bytes.isEmpty() && timer.elapsed() >= UnansweredAfterMs) {
        return Fail(console, name, NoAnswerProblem());
    }
    if (const QString problem = WriteOutput(console, out, bytes); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    Report(invocation, console, QStringLiteral("%1 %2 bytes").arg(Shown(type)).arg(bytes.size()));
    return ExitSuccess;
}

} // namespace

int RunCopy(const Invocation& invocation, const Console& console)
{
    const QString& name = invocation.command->name;
    const QString path = invocation.arguments.value(0, QStringLiteral("-"));
    const bool hasPrivate = invocation.Has(QStringLiteral("private"));
    const QString privatePath = invocation.Value(QStringLiteral("private"));
    QString reason;
    QPixmap pixmap;
    QPixmap privatePixmap;
    {
        const DecoderChatterHidden hidden(invocation.globals.verbosity > 0);
        pixmap = LoadPicture(console, path, reason);
        if (!pixmap.isNull() && hasPrivate) {
            privatePixmap = LoadPicture(console, privatePath, reason);
        }
    }
    if (pixmap.isNull() || (hasPrivate && privatePixmap.isNull())) {
        return Fail(console, name, reason);
    }

    ClipboardFocus focus;
    ToolClient client(invocation.globals);
    Serving serving;
    Lib::CopyToClipboard(client, pixmap, privatePixmap);
    if (const QString problem = CopyProblem(serving, focus); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    QString line = QStringLiteral("Copied Image ") + SizeText(pixmap);
    if (!privatePixmap.isNull()) {
        line += QStringLiteral(" and a private pixmap %1 as %2")
                    .arg(SizeText(privatePixmap), Lib::PrivatePixmapMimeType(client));
    }
    Report(invocation, console, line);
    return ServeAndReport(invocation, console, serving);
}

int RunCopyItems(const Invocation& invocation, const Console& console)
{
    const QString& name = invocation.command->name;
    const QString path = invocation.arguments.value(0, QStringLiteral("-"));
    QByteArray bytes;
    if (const QString problem = ReadInput(console, path, bytes); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }

    ClipboardFocus focus;
    ToolClient client(invocation.globals);
    Serving serving;
    Lib::CopyToClipboard(client, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (const QString problem = CopyProblem(serving, focus); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    Report(invocation, console, QStringLiteral("Copied SceneItems %1 bytes").arg(bytes.size()));
    return ServeAndReport(invocation, console, serving);
}

int RunProbe(const Invocation& invocation, const Console& console)
{
    const ClipboardFocus focus;
    if (const QString problem = FocusProblem(focus); !problem.isEmpty()) {
        return Fail(console, invocation.command->name, problem);
    }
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
    const QString out = invocation.arguments.value(0, QStringLiteral("-"));
    const ClipboardFocus focus;
    if (const QString problem = FocusProblem(focus); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    // Asked before the library's paste, which then finds the list Qt kept: an
    // owner that does not answer costs one wait, not one more for the error.
    const Offer offer = OfferedTypes();
    if (!offer.answered) {
        return Fail(console, name, NoAnswerProblem());
    }
    if (invocation.Has(QStringLiteral("type"))) {
        return PasteType(invocation, console, offer, out);
    }

    ToolClient client(invocation.globals);
    const Vexaro::Util::ImageUtils converter;
    const LastProblem problem;
    {
        const DecoderChatterHidden hidden(invocation.globals.verbosity > 0);
        Lib::GetClipboardData(client, converter);
    }
    if (client.Reports() != 1) {
        return Fail(console, name, ReportCountProblem(client.Reports()));
    }

    if (const auto& items = client.SceneItems()) {
        const QByteArray bytes(items->data(), static_cast<int>(items->size()));
        if (const QString writeProblem = WriteOutput(console, out, bytes); !writeProblem.isEmpty()) {
            return Fail(console, name, writeProblem);
        }
        Report(invocation, console, QStringLiteral("SceneItems %1 bytes").arg(bytes.size()));
        return ExitSuccess;
    }

    const QPixmap pixmap = client.Pixmap().value_or(QPixmap());
    if (pixmap.isNull()) {
        const Lib::Log::Site& silent = Lib::Log::Sites::ClipboardOwnerSilent;
        if (problem.Saw(silent.source, silent.line)) {
            return Fail(console, name, NoAnswerProblem());
        }
        return Fail(console, name, NothingPastedReason(offer.types, problem.Text()));
    }
    QString reason;
    const QByteArray format = OutputFormat(out, {}, reason);
    if (format.isEmpty()) {
        return Fail(console, name, reason);
    }
    const QByteArray bytes = EncodePicture(pixmap, format);
    if (bytes.isEmpty()) {
        return Fail(
            console, name,
            QStringLiteral("cannot encode the pasted picture as %1").arg(QString::fromLatin1(format.toUpper())));
    }
    if (const QString writeProblem = WriteOutput(console, out, bytes); !writeProblem.isEmpty()) {
        return Fail(console, name, writeProblem);
    }
    Report(invocation, console, QStringLiteral("Image ") + SizeText(pixmap));
    return ExitSuccess;
}

int RunWatch(const Invocation& invocation, const Console& console)
{
    const int count =
        invocation.Has(QStringLiteral("count")) ? static_cast<int>(invocation.Number(QStringLiteral("count"))) : 0;
    const std::optional<double> timeout = OptionalSeconds(invocation, QStringLiteral("timeout"));
    // Kept for the whole watch: the compositor reports changes only to a
    // focused client.
    const ClipboardFocus focus;
    if (const QString problem = FocusProblem(focus); !problem.isEmpty()) {
        return Fail(console, invocation.command->name, problem);
    }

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
    Report(invocation, console, QStringLiteral("Watching the clipboard for changes"));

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

int RunTypes(const Invocation& invocation, const Console& console)
{
    const ClipboardFocus focus;
    if (const QString problem = FocusProblem(focus); !problem.isEmpty()) {
        return Fail(console, invocation.command->name, problem);
    }
    const Offer offer = OfferedTypes();
    if (!offer.answered) {
        return Fail(console, invocation.command->name, NoAnswerProblem());
    }
    for (const QString& type : offer.types) {
        Say(console.out, Shown(type));
    }
    return ExitSuccess;
}

int RunClear(const Invocation& invocation, const Console& console)
{
    if (const std::optional<QString> problem = ClearOwnWaylandClipboard()) {
        if (!problem->isEmpty()) {
            return Fail(console, invocation.command->name, *problem);
        }
        Report(invocation, console, QStringLiteral("Cleared the clipboard"));
        return ExitSuccess;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Straight to the server: through Qt the tool would take the
        // clipboard first, and a program serving it would see it taken.
        SelectionOwner selection;
        if (selection.Clear()) {
            const std::optional<uint32_t> owner = selection.Owner();
            if (owner && *owner != 0) {
                return Fail(console, invocation.command->name,
                            QStringLiteral("the clipboard is still owned by another program"));
            }
            Report(invocation, console, QStringLiteral("Cleared the clipboard"));
            return ExitSuccess;
        }
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Qt gives the clipboard up only when it holds content of its own: take
    // it with nothing in it first, then give it up.
    clipboard->setMimeData(new QMimeData);
    clipboard->clear();
    Report(invocation, console, QStringLiteral("Cleared the clipboard"));
    return ExitSuccess;
}

} // namespace PhotoUtilTool

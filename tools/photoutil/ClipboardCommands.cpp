// The clipboard from the shell: copy, probe, paste and watch.
#include "Background.h"
#include "Commands.h"
#include "Focus.h"
#include "Pictures.h"
#include "Platform.h"
#include "Progress.h"
#include "Serving.h"
#include "ToolClient.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/ForeignText_p.h>
#include <PhotoUtil/LogSites_p.h>
#include <framework/QtImageUtils.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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

// "1 second", "0.5 seconds".
QString SecondsText(double seconds)
{
    return seconds == 1.0 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

// Tells a waiting script that the clipboard is this process's: one line on
// the descriptor --ready-fd names, which is then closed, so that a reader
// also sees its end.
void SayReady(const Invocation& invocation)
{
    if (!invocation.Has(QStringLiteral("ready-fd"))) {
        return;
    }
    const int descriptor = static_cast<int>(invocation.Number(QStringLiteral("ready-fd")));
    const char line[] = "ready\n";
#ifdef _WIN32
    (void)!_write(descriptor, line, sizeof line - 1);
    _close(descriptor);
#else
    ssize_t written = 0;
    do {
        written = ::write(descriptor, line, sizeof line - 1);
    } while (written < 0 && errno == EINTR);
    // A standard stream is never left closed: the next file opened would
    // take its number, and the stream's writes would go into it.
    const int nothing = descriptor <= STDERR_FILENO ? ::open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
    if (nothing >= 0) {
        ::dup2(nothing, descriptor);
        ::close(nothing);
    } else {
        ::close(descriptor);
    }
#endif
}

int ServeAndReport(const Invocation& invocation, const Console& console, Serving& serving)
{
    SayReady(invocation);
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
        Report(invocation, console, QStringLiteral("Served for %1; stopped serving").arg(SecondsText(*seconds)));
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

// The X11 selection protocol's own targets, and the X11 types that are no
// bytes (an atom, a drawable's id, an INCR transfer's marker): no program
// pastes data of these.
const QStringList& ProtocolTargets()
{
    static const QStringList targets{
        QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),    QStringLiteral("DELETE"),   QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("INCR"),     QStringLiteral("ATOM"),
        QStringLiteral("ATOM_PAIR"),       QStringLiteral("BITMAP"),   QStringLiteral("PIXMAP"),
        QStringLiteral("DRAWABLE"),        QStringLiteral("COLORMAP"), QStringLiteral("WINDOW"),
        QStringLiteral("INTEGER"),         QStringLiteral("PIXEL"),    QStringLiteral("SPAN"),
        QStringLiteral("CLIENT_WINDOW"),   QStringLiteral("LENGTH"),   QStringLiteral("LIST_LENGTH")};
    return targets;
}

// The types the clipboard's owner offers, asked for once: each one paste -t
// gives and another program could ask for (a Qt program's own
// application/x-qt-image too), the selection protocol's own left out.
struct Offer
{
    QStringList types;
    bool answered = true; // false: the owner let Qt's wait pass
};

Offer OfferedTypes()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QElapsedTimer timer;
    timer.start();
    // On X11 Qt keeps a list that came, so the library's paste gets it without
    // asking the owner again; one that did not come is asked for on every call.
    const QStringList formats = data != nullptr ? data->formats() : QStringList();
    Offer offer;
    offer.answered = !formats.isEmpty() || timer.elapsed() < UnansweredAfterMs;
    // Qt adds application/x-qt-image after the owner's own types when the
    // owner offers a picture type but not that one (QInternalMimeData): a
    // name no other program could ask for, left out. The owner's own (Qt's
    // copies offer it first) stays.
    const bool madeUp = formats.size() > 1 && formats.last() == QLatin1String("application/x-qt-image") &&
                        std::any_of(formats.begin(), formats.end() - 1,
                                    [](const QString& type) { return type.startsWith(QLatin1String("image/")); });
    for (int i = 0; i < formats.size(); ++i) {
        if (!ProtocolTargets().contains(formats.at(i)) && !(madeUp && i == formats.size() - 1)) {
            offer.types << formats.at(i);
        }
    }
    return offer;
}

// Why a paste gave nothing, from what the clipboard offers: nothing at all,
// nothing the library pastes, or types that should have given a picture.
QString NothingPastedReason(const QStringList& offered, const QString& loaderProblem, bool overBudget)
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
    if (!pictures.isEmpty() && overBudget) {
        // The library's record names the size and the budget.
        return QStringLiteral("the clipboard's %1 is not decoded: %2 (--decode-budget unlimited lifts it)")
            .arg(ShownList(pictures), loaderProblem);
    }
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

// Scene items are the application's own bytes, no picture: written into
// out.png they would make a file no image viewer opens.
QString ItemsIntoPictureProblem(const QString& out)
{
    if (IsStandardStream(out)) {
        return {};
    }
    const QByteArray suffix = QFileInfo(out).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || (!QImageWriter::supportedImageFormats().contains(suffix) &&
                             !QImageReader::supportedImageFormats().contains(suffix))) {
        return {};
    }
    return QStringLiteral("the clipboard holds scene items, not a picture; they are not written into %1, whose "
                          "extension names a picture format (give another name, or - for standard output)")
        .arg(Quoted(out));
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
    const QByteArray bytes =
        WithProgress(!invocation.globals.quiet, QStringLiteral("reading %1 from the clipboard").arg(Shown(type)),
                     [&] { return data != nullptr ? data->data(type) : QByteArray(); });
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

QString CopyTypeProblem(const QString& type)
{
    if (type.isEmpty()) {
        return QStringLiteral("-t needs a type (text/plain, image/png ...)");
    }
    if (ProtocolTargets().contains(type)) {
        return QStringLiteral("%1 is the X11 selection protocol's own target, not a type of data").arg(Quoted(type));
    }
    for (const QChar c : type) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f) {
            return QStringLiteral("the type %1 holds a space, a control character or a character beyond ASCII")
                .arg(Quoted(Shown(type)));
        }
    }
    return {};
}

bool DescriptorIsOpen(int descriptor)
{
#ifdef _WIN32
    return _get_osfhandle(descriptor) != -1;
#else
    return ::fcntl(descriptor, F_GETFD) != -1;
#endif
}

namespace {

// Bytes of a file or standard input on the clipboard as the type, as xclip -t
// and wl-copy -t offer them (copy -t), or as scene items (copy-items). Scene
// items go through the library's copy, which owns that type; any other type
// through Qt's clipboard. shownAs names the type in the report.
int CopyBytes(const Invocation& invocation, const Console& console, const QString& type, const QString& shownAs)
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
    if (type == Lib::SceneItemsMimeType) {
        Lib::CopyToClipboard(client, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    } else {
        auto* data = new QMimeData;
        data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    if (const QString problem = CopyProblem(serving, focus); !problem.isEmpty()) {
        return Fail(console, name, problem);
    }
    Report(invocation, console, QStringLiteral("Copied %1 %2 bytes").arg(shownAs).arg(bytes.size()));
    return ServeAndReport(invocation, console, serving);
}

} // namespace

int RunCopy(const Invocation& invocation, const Console& console)
{
    if (invocation.Has(QStringLiteral("type"))) {
        const QString type = invocation.Value(QStringLiteral("type"));
        return CopyBytes(invocation, console, type, Shown(type));
    }
    const QString& name = invocation.command->name;
    const QString path = invocation.arguments.value(0, QStringLiteral("-"));
    const bool hasPrivate = invocation.Has(QStringLiteral("private"));
    const QString privatePath = invocation.Value(QStringLiteral("private"));
    QString reason;
    QPixmap pixmap;
    QPixmap privatePixmap;
    const bool shown = !invocation.globals.quiet;
    WithProgress(shown, QStringLiteral("loading the picture"), [&] {
        const DecoderChatterHidden hidden(invocation.globals.verbosity > 0);
        pixmap = LoadPicture(console, path, reason);
        if (!pixmap.isNull() && hasPrivate) {
            privatePixmap = LoadPicture(console, privatePath, reason);
        }
    });
    if (pixmap.isNull() || (hasPrivate && privatePixmap.isNull())) {
        return Fail(console, name, reason);
    }

    ClipboardFocus focus;
    ToolClient client(invocation.globals);
    Serving serving;
    WithProgress(shown, QStringLiteral("copying to the clipboard"),
                 [&] { Lib::CopyToClipboard(client, pixmap, privatePixmap); });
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
    return CopyBytes(invocation, console, Lib::SceneItemsMimeType, QStringLiteral("SceneItems"));
}

int RunProbe(const Invocation& invocation, const Console& console)
{
    const ClipboardFocus focus;
    if (const QString problem = FocusProblem(focus); !problem.isEmpty()) {
        return Fail(console, invocation.command->name, problem);
    }
    ToolClient client(invocation.globals);
    WithProgress(!invocation.globals.quiet, QStringLiteral("asking the clipboard's owner what it holds"),
                 [&] { Lib::CheckClipboardHasData(client); });
    if (client.Reports() != 1 || !client.Kind()) {
        return Fail(console, invocation.command->name, ReportCountProblem(client.Reports()));
    }
    Say(console.out, KindName(*client.Kind()));
    switch (*client.Kind()) {
    case Lib::ClipboardDataKind::Image:
        return ExitSuccess;
    case Lib::ClipboardDataKind::NoData:
        return ExitProbeNoData;
    case Lib::ClipboardDataKind::SceneItems:
        return ExitProbeSceneItems;
    }
    return ExitFailure;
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
    const bool shown = !invocation.globals.quiet;
    const Offer offer = WithProgress(shown, QStringLiteral("asking the clipboard's owner for its types"),
                                     [] { return OfferedTypes(); });
    if (!offer.answered) {
        return Fail(console, name, NoAnswerProblem());
    }
    if (invocation.Has(QStringLiteral("type"))) {
        return PasteType(invocation, console, offer, out);
    }

    ToolClient client(invocation.globals);
    const Vexaro::Util::ImageUtils converter;
    const LastProblem problem;
    WithProgress(shown, QStringLiteral("pasting from the clipboard"), [&] {
        const DecoderChatterHidden hidden(invocation.globals.verbosity > 0);
        Lib::GetClipboardData(client, converter);
    });
    if (client.Reports() != 1) {
        return Fail(console, name, ReportCountProblem(client.Reports()));
    }

    if (const auto& items = client.SceneItems()) {
        if (const QString problem = ItemsIntoPictureProblem(out); !problem.isEmpty()) {
            return Fail(console, name, problem);
        }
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
        const Lib::Log::Site& tooLarge = Lib::Log::Sites::ClipboardPictureTooLarge;
        return Fail(console, name,
                    NothingPastedReason(offer.types, problem.Text(), problem.Saw(tooLarge.source, tooLarge.line)));
    }
    QString reason;
    const QByteArray format = OutputFormat(out, {}, reason);
    if (format.isEmpty()) {
        return Fail(console, name, reason);
    }
    const QByteArray bytes =
        WithProgress(shown, QStringLiteral("encoding the picture as %1").arg(QString::fromLatin1(format.toUpper())),
                     [&] { return EncodePicture(pixmap, format); });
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
    const Offer offer =
        WithProgress(!invocation.globals.quiet, QStringLiteral("asking the clipboard's owner for its types"),
                     [] { return OfferedTypes(); });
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

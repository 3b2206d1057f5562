#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"

#include "PhotoUtil/Clipboard/ClipboardDecode_p.h"
#include "PhotoUtil/FormatHelperQt.h"
#include "PhotoUtil/ImageUtils.h"
#include "PhotoUtil/Log_p.h"
#include "PhotoUtil/RegularFile_p.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Vexaro::PhotoUtil {

namespace {

// Qt waits 5 s for an owner before it gives up and returns nothing; an owner
// that has an empty answer gives it within milliseconds. An empty answer that
// took this long was no answer.
constexpr qint64 UnansweredAfterMs = 2000;

const QString ImageDataType = QStringLiteral("application/x-qt-image");
const QString UriListType = QStringLiteral("text/uri-list");

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The types under which Qt looks for another program's picture, in Qt's order:
// "image/" and each format its readers know, PNG first because it is best.
const QStringList& ImageReadTypes()
{
    static const QStringList types = [] {
        QStringList list;
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        for (const QByteArray& format : formats) {
            list.append(QStringLiteral("image/") + QString::fromLatin1(format.toLower()));
        }
        const int png = list.indexOf(QStringLiteral("image/png"));
        if (png > 0) {
            list.move(png, 0);
        }
        return list;
    }();
    return types;
}

} // namespace

QClipboard* ApplicationClipboard()
{
    // QGuiApplication::clipboard() needs a GUI application object; with a plain
    // QCoreApplication there is no platform to ask, so check the type first.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

const QMimeData* CurrentClipboardContent()
{
    const QClipboard* clipboard = ApplicationClipboard();
    return clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

template <typename Read> auto ClipboardReader::Guarded(Read read) -> decltype(read())
{
    if (m_ownerSilent) {
        return {};
    }
    try {
        return read();
    } catch (const std::exception& error) {
        // Qt's readers allocate what the owner announces (an INCR transfer may
        // claim 2 GB); whatever they throw is the owner's doing, not the host's.
        m_ownerSilent = true;
        Log::Warning(Log::Sites::ClipboardReadFailed, std::string("Clipboard read failed: ") + error.what());
        return {};
    }
}

ClipboardReader::ClipboardReader()
{
    Guarded([this] {
        const QMimeData* content = CurrentClipboardContent();
        if (content == nullptr) {
            return 0;
        }
        // Platform data (another program's, served through X11, Wayland or
        // Windows) is a QInternalMimeData; a plain QMimeData is this process's.
        m_foreign = content->inherits("QInternalMimeData");
        m_formats = Timed([content] { return content->formats(); });
        return 0;
    });
    // On X11 an owner that does not answer leaves the list empty, and Qt asks
    // again on every later question: ask nothing more.
    if (m_formats.isEmpty()) {
        m_ownerSilent = true;
    }
}

void ClipboardReader::LogFormats() const
{
    if (FLAGS_v < Log::VerboseFormats) {
        return;
    }
    for (const QString& format : m_formats) {
        const QByteArray name = format.toUtf8();
        Log::Verbose(Log::Sites::ClipboardFormatName, Log::VerboseFormats,
                     Log::EscapeForeignText(std::string_view(name.constData(), static_cast<size_t>(name.size()))));
    }
}

bool ClipboardReader::HasFormat(const QString& type) const
{
    return m_formats.contains(type);
}

bool ClipboardReader::HasFormatContaining(const QString& fragment) const
{
    for (const QString& format : m_formats) {
        if (format.contains(fragment, Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

bool ClipboardReader::HasUrls() const
{
    return HasFormat(UriListType);
}

bool ClipboardReader::HasImage() const
{
    if (HasFormat(ImageDataType)) {
        return true;
    }
    // Qt counts another program's picture under any type its readers know.
    return m_foreign && HasImageReadType();
}

template <typename Read> auto ClipboardReader::Timed(Read read) -> decltype(read())
{
    QElapsedTimer timer;
    timer.start();
    auto answer = read();
    if (answer.isEmpty() && timer.elapsed() >= UnansweredAfterMs) {
        m_ownerSilent = true;
        // A host can tell "nothing came in time" from "nothing there" only by this.
        Log::Warning(Log::Sites::ClipboardOwnerSilent,
                     "Clipboard owner did not answer in time; nothing more is asked of it");
    }
    return answer;
}

void LogNoImageData()
{
    Log::Verbose(Log::Sites::UnsupportedClipboardData, Log::VerboseDetails, "Unsupported clipboard data");
}

QVariant ClipboardReader::ReadData(const QString& type)
{
    if (!HasFormat(type)) {
        return {};
    }
    return Guarded([&]() -> QVariant {
        const QMimeData* content = CurrentClipboardContent();
        // Asked again: the type may have gone since the list was taken.
        if (content == nullptr || !content->hasFormat(type)) {
            return {};
        }
        QByteArray bytes = Timed([&] { return content->data(type); });
        // Nothing that came after the wait is no data: empty scene items would
        // otherwise be delivered for an owner that never sent any.
        if (m_ownerSilent) {
            return {};
        }
        return QVariant(std::move(bytes));
    });
}

QVariant ClipboardReader::ReadImage()
{
    if (m_imageRefused) {
        return {};
    }
    QVariant image;
    if (HasImage()) {
        image = Guarded([&]() -> QVariant {
            // This process's own value is a picture in memory already; another
            // program's is bytes that are measured before they are decoded.
            if (m_foreign) {
                return ReadForeignImage();
            }
            const QMimeData* content = CurrentClipboardContent();
            return content != nullptr ? content->imageData() : QVariant();
        });
    }
    if (m_imageRefused) {
        return {};
    }
    if (!image.isValid()) {
        LogNoImageData();
    }
    return image;
}

QVariant ClipboardReader::ReadForeignImage()
{
    // Qt's own image data would ask for each image type in turn, every one a
    // request to the owner and every answer decoded whatever its size; asked
    // one by one here, an owner that stops answering is asked nothing more.
    for (const QString& type : ImageReadTypes()) {
        if (m_ownerSilent) {
            break;
        }
        const QByteArray bytes = ReadData(type).toByteArray();
        if (bytes.isEmpty()) {
            continue;
        }
        return DecodeForeign(bytes);
    }
    // A Qt program's picture may be left under Qt's own type alone (weston
    // keeps only the first type a copy offered, and Qt offers that one first),
    // as BMP bytes. Beside an image type Qt lists it for any picture, and
    // reading it would ask the owner for that picture again.
    if (!m_ownerSilent && HasFormat(ImageDataType) && !HasImageReadType()) {
        const QByteArray bytes = ReadData(ImageDataType).toByteArray();
        if (!bytes.isEmpty()) {
            return DecodeForeign(bytes);
        }
    }
    return {};
}

QVariant ClipboardReader::DecodeForeign(const QByteArray& bytes)
{
    QVariant image = DecodeForeignImage(bytes);
    if (!image.isValid()) {
        m_imageRefused = true;
    }
    return image;
}

bool ClipboardReader::HasImageReadType() const
{
    for (const QString& type : ImageReadTypes()) {
        if (HasFormat(type)) {
            return true;
        }
    }
    return false;
}

QList<QUrl> ClipboardReader::ReadUrls()
{
    if (!HasUrls()) {
        return {};
    }
    return Guarded([&]() -> QList<QUrl> {
        const QMimeData* content = CurrentClipboardContent();
        if (content == nullptr || !content->hasUrls()) {
            return {};
        }
        return Timed([&] { return content->urls(); });
    });
}

QString LocalFilePath(const QUrl& url)
{
    if (!url.isLocalFile()) {
        return {};
    }
    QString path;
    const QString host = url.host();
    if (host.isEmpty()) {
        path = url.toLocalFile();
    } else if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        // Qt keeps the host in the local path ("//localhost/..."), which names no
        // file here; the path alone is the local file.
        QUrl withoutHost(url);
        withoutHost.setHost(QString());
        path = withoutHost.toLocalFile();
    } else {
        return {};
    }
    // "file:////server/share/..." carries its server in the path.
    if (path.size() >= 2 && IsSeparator(path.at(0)) && IsSeparator(path.at(1))) {
        return {};
    }
    return path;
}

namespace {

// The URL's local path when it names a file the catalogue opens, or empty.
QString OpenableLocalPath(const QUrl& url)
{
    QString path = LocalFilePath(url);
    return !path.isEmpty() && FormatHelperQt::CanOpenFile(path) ? path : QString();
}

} // namespace

bool IsOpenableLocalFile(const QUrl& url)
{
    return !OpenableLocalPath(url).isEmpty();
}

boost::intrusive_ptr<Proc::IDataVideo> LoadFrameFromUrl(const QUrl& url)
{
    const QString path = OpenableLocalPath(url);
    if (path.isEmpty()) {
        return {};
    }
    // One open file from the check to the load: the loader reads the file that
    // was checked and measured, whatever the path names by the time it opens it.
    QFile file;
    const std::unique_ptr<OpenFileName> name = OpenFileWithinBudget(path, file);
    if (!name) {
        return {};
    }
    RunFileCheckedHook(path);
    return ImageUtils::LoadFrame(name->Path());
}

QPixmap ImageValueToPixmap(QVariant&& value)
{
    if (value.userType() == QMetaType::QPixmap) {
        return value.value<QPixmap>();
    }
    if (value.userType() == QMetaType::QImage) {
        // Let go of the variant's reference first: an image held only here is
        // then converted in place instead of being copied into the pixmap.
        QImage image = value.value<QImage>();
        value = QVariant();
        return QPixmap::fromImage(std::move(image));
    }
    return qvariant_cast<QPixmap>(value);
}

} // namespace Vexaro::PhotoUtil

#include "PhotoUtil/Clipboard/ClipboardReaders.h"

#include "PhotoUtil/FormatHelperQt.h"
#include "PhotoUtil/ImageUtils.h"
#include "PhotoUtil/Log.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <string_view>
#include <utility>

namespace Vexaro::PhotoUtil {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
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

void LogClipboardFormats()
{
    // Listing the formats may be a round trip to another process: skip it when
    // nothing would be written.
    if (FLAGS_v < Log::VerboseFormats) {
        return;
    }
    const QMimeData* content = CurrentClipboardContent();
    if (content == nullptr) {
        return;
    }
    const QStringList formats = content->formats();
    for (const QString& format : formats) {
        const QByteArray name = format.toUtf8();
        Log::Verbose(Log::Sites::ClipboardFormatName, Log::VerboseFormats,
                     std::string_view(name.constData(), static_cast<size_t>(name.size())));
    }
}

bool HasClipboardFormat(const QString& type)
{
    const QMimeData* content = CurrentClipboardContent();
    return content != nullptr && content->hasFormat(type);
}

bool HasFormatContaining(const QString& fragment)
{
    const QMimeData* content = CurrentClipboardContent();
    if (content == nullptr) {
        return false;
    }
    const QStringList formats = content->formats();
    for (const QString& format : formats) {
        if (format.contains(fragment, Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

QVariant ReadClipboardData(const QString& type)
{
    const QMimeData* content = CurrentClipboardContent();
    if (content == nullptr || !content->hasFormat(type)) {
        return {};
    }
    return QVariant(content->data(type));
}

QVariant ReadClipboardImage()
{
    const QMimeData* content = CurrentClipboardContent();
    if (content != nullptr && content->hasImage()) {
        return content->imageData();
    }
    Log::Verbose(Log::Sites::UnsupportedClipboardData, Log::VerboseDetails, "Unsupported clipboard data");
    return {};
}

QList<QUrl> ReadClipboardUrls()
{
    const QMimeData* content = CurrentClipboardContent();
    if (content == nullptr || !content->hasUrls()) {
        return {};
    }
    return content->urls();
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

bool IsOpenableLocalFile(const QUrl& url)
{
    const QString path = LocalFilePath(url);
    return !path.isEmpty() && FormatHelperQt::CanOpenFile(path);
}

boost::intrusive_ptr<Proc::IDataVideo> LoadFrameFromUrl(const QUrl& url)
{
    if (!IsOpenableLocalFile(url)) {
        return {};
    }
    return ImageUtils::LoadFrame(LocalFilePath(url));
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

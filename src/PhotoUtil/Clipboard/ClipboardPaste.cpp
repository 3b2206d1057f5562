#include "PhotoUtil/Clipboard/ClipWrapper.h"
#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders.h"
#include "PhotoUtil/Clipboard/PrivatePixmapMimeData.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <utility>

namespace Vexaro::PhotoUtil {

namespace {

// The suite's own formats: scene items, then this application's private pixmap.
// True when the client has been answered.
bool PasteOwnFormats(IClipboardUser& client)
{
    if (HasClipboardFormat(SceneItemsMimeType)) {
        const QVariant items = ReadClipboardData(SceneItemsMimeType);
        if (!items.isValid()) {
            // The items vanished between the two reads; the private pixmap
            // belongs to the same copy, so look no further among our own formats.
            return false;
        }
        const QByteArray bytes = items.toByteArray();
        client.OnClipboardSceneItems(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
        return true;
    }
    const QString privateType = PrivatePixmapMimeType(client);
    if (!HasClipboardFormat(privateType)) {
        return false;
    }
    // This process's own copy: the pixmap itself, without a PNG round trip.
    if (const std::optional<QPixmap> kept = KeptPrivatePixmap(CurrentClipboardContent(), privateType)) {
        client.OnClipboardPixmap(*kept);
        return true;
    }
    const QVariant png = ReadClipboardData(privateType);
    if (!png.isValid()) {
        return false;
    }
    QPixmap pixmap;
    if (!pixmap.loadFromData(png.toByteArray(), "PNG")) {
        return false;
    }
    client.OnClipboardPixmap(pixmap);
    return true;
}

bool HasPreferredNativeFormat()
{
    for (const QString& fragment : PreferredNativeFormats) {
        if (HasFormatContaining(fragment)) {
            return true;
        }
    }
    return false;
}

// Images from any source; always answers the client.
void PasteImage(IClipboardUser& client, const Util::ImageUtils& converter)
{
    boost::intrusive_ptr<Proc::IDataVideo> frame;
    const QList<QUrl> urls = ReadClipboardUrls();
    for (const QUrl& url : urls) {
        frame = LoadFrameFromUrl(url);
        if (frame) {
            break;
        }
    }
    // A program that offers its own PNG beside a bitmap and a file keeps the
    // picture's transparency there: Qt's image data wins over the file.
    if (HasPreferredNativeFormat()) {
        QVariant image = ReadClipboardImage();
        if (image.isValid()) {
            client.OnClipboardPixmap(ImageValueToPixmap(std::move(image)));
            return;
        }
    }
    if (!frame) {
        frame = ReadNativeBitmap();
    }
    if (!frame) {
        QVariant image = ReadClipboardImage();
        if (image.isValid()) {
            client.OnClipboardPixmap(ImageValueToPixmap(std::move(image)));
            return;
        }
    }
    if (frame) {
        client.OnClipboardPixmap(converter.FrameToPixmap(frame));
        return;
    }
    client.OnClipboardPixmap(QPixmap());
}

} // namespace

void GetClipboardData(IClipboardUser& client, const Util::ImageUtils& converter)
{
    if (!PasteOwnFormats(client)) {
        PasteImage(client, converter);
    }
}

} // namespace Vexaro::PhotoUtil

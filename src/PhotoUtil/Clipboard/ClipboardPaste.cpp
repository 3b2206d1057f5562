#include "PhotoUtil/Clipboard/ClipWrapper.h"
#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardDecode.h"
#include "PhotoUtil/Clipboard/ClipboardReaders.h"

#include <QByteArray>
#include <string>
#include <utility>

namespace Vexaro::PhotoUtil {

namespace {

// The suite's own formats: scene items, then this application's private pixmap.
// True when the client has been answered.
bool PasteOwnFormats(ClipboardReader& reader, IClipboardUser& client)
{
    if (reader.HasFormat(SceneItemsMimeType)) {
        const QVariant items = reader.ReadData(SceneItemsMimeType);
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
    if (!reader.HasFormat(privateType)) {
        return false;
    }
    const QVariant png = reader.ReadData(privateType);
    if (!png.isValid()) {
        return false;
    }
    QPixmap pixmap;
    if (!DecodePrivatePng(png.toByteArray(), pixmap)) {
        return false;
    }
    client.OnClipboardPixmap(pixmap);
    return true;
}

bool HasPreferredNativeFormat(const ClipboardReader& reader)
{
    for (const QString& fragment : PreferredNativeFormats) {
        if (reader.HasFormatContaining(fragment)) {
            return true;
        }
    }
    return false;
}

// Images from any source; always answers the client.
void PasteImage(ClipboardReader& reader, IClipboardUser& client, const Util::ImageUtils& converter)
{
    boost::intrusive_ptr<Proc::IDataVideo> frame;
    const QList<QUrl> urls = reader.ReadUrls();
    for (const QUrl& url : urls) {
        frame = LoadFrameFromUrl(url);
        if (frame) {
            break;
        }
    }
    // A program that offers its own PNG beside a bitmap and a file keeps the
    // picture's transparency there: Qt's image data wins over the file.
    if (HasPreferredNativeFormat(reader)) {
        QVariant image = reader.ReadImage();
        if (image.isValid()) {
            client.OnClipboardPixmap(ImageValueToPixmap(std::move(image)));
            return;
        }
    }
    if (!frame) {
        frame = ReadNativeBitmap();
    }
    if (!frame) {
        QVariant image = reader.ReadImage();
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
    ClipboardReader reader;
    if (!PasteOwnFormats(reader, client)) {
        PasteImage(reader, client, converter);
    }
}

} // namespace Vexaro::PhotoUtil

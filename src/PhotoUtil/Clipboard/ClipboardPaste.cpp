#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardDecode_p.h"
#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"
#include "PhotoUtil/Clipboard/Native/ClipWrapper_p.h"
#include "PhotoUtil/Clipboard/PrivatePixmapMimeData_p.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <utility>

namespace Vexaro::PhotoUtil {

namespace {

// The paste of this process's own image copy, which Qt hands back as the very
// object the copy made: the kept pixmap, with no look at the list, no encoding
// and no decoding. It holds no scene items, so the identity is what decides; it
// is asked for once, as in any paste, and handed on as the private type when it
// is not the copy's.
bool PasteOwnCopy(IClipboardUser& client, std::optional<QString>& privateType)
{
    const auto* own = dynamic_cast<const PrivatePixmapMimeData*>(CurrentClipboardContent());
    if (own == nullptr) {
        return false;
    }
    const std::string name = client.GetApplicationName();
    const int32_t number = client.GetApplicationNumber();
    // Another identity may still spell the same type ("a-1-" with 2, "a-1" with -2).
    if (!own->IsFor(name, number)) {
        privateType = PrivatePixmapTypeFor(name, number);
        if (!KeptPrivatePixmap(own, *privateType)) {
            return false;
        }
    }
    client.OnClipboardPixmap(own->PrivatePixmap());
    return true;
}

// The suite's own formats: scene items, then this application's private pixmap
// (its type when the client has been asked already). True when the client has
// been answered.
bool PasteOwnFormats(ClipboardReader& reader, IClipboardUser& client, const std::optional<QString>& knownType)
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
    const QString privateType = knownType ? *knownType : PrivatePixmapMimeType(client);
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
    std::optional<QString> privateType;
    if (PasteOwnCopy(client, privateType)) {
        return;
    }
    ClipboardReader reader;
    if (!PasteOwnFormats(reader, client, privateType)) {
        PasteImage(reader, client, converter);
    }
}

} // namespace Vexaro::PhotoUtil

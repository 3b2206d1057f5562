#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QMimeData>
#include <QVariant>
#include <limits>
#include <memory>
#include <stdexcept>

namespace Vexaro::PhotoUtil {

void CopyToClipboard(IClipboardUser& /*client*/, const std::string& sceneItems)
{
    QClipboard* clipboard = ApplicationClipboard();
    if (clipboard == nullptr) {
        return;
    }
    // A QByteArray holds at most INT_MAX bytes; a longer string would be cut
    // without notice, and a cut scene is worse than no copy.
    if (sceneItems.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("Scene items too large for the clipboard");
    }
    auto content = std::make_unique<QMimeData>();
    content->setData(SceneItemsMimeType, QByteArray(sceneItems.data(), static_cast<int>(sceneItems.size())));
    clipboard->setMimeData(content.release(), QClipboard::Clipboard);
}

void CopyToClipboard(IClipboardUser& client, const QPixmap& pixmap, const QPixmap& privatePixmap)
{
    if (pixmap.isNull()) {
        return;
    }
    QClipboard* clipboard = ApplicationClipboard();
    if (clipboard == nullptr) {
        return;
    }
    auto content = std::make_unique<QMimeData>();
    content->setImageData(QVariant(pixmap));
    if (!privatePixmap.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A failed encoding leaves the type empty; the paste then falls back to
        // the image data beside it.
        privatePixmap.save(&buffer, "PNG", -1);
        buffer.close();
        content->setData(PrivatePixmapMimeType(client), png);
    }
    // Qt owns the content from here on.
    clipboard->setMimeData(content.release(), QClipboard::Clipboard);
}

} // namespace Vexaro::PhotoUtil

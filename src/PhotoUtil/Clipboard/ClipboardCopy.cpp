#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"
#include "PhotoUtil/Clipboard/PrivatePixmapMimeData_p.h"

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
    // The private pixmap is encoded only if its type is asked for (another
    // application of the suite pasting it); its type is built now, from this
    // copy's client, asked for its name and then its number.
    std::unique_ptr<QMimeData> content;
    if (privatePixmap.isNull()) {
        content = std::make_unique<QMimeData>();
    } else {
        const std::string name = client.GetApplicationName();
        const int32_t number = client.GetApplicationNumber();
        content = std::make_unique<PrivatePixmapMimeData>(privatePixmap, name, number);
    }
    content->setImageData(QVariant(pixmap));
    // Qt owns the content from here on.
    clipboard->setMimeData(content.release(), QClipboard::Clipboard);
}

} // namespace Vexaro::PhotoUtil

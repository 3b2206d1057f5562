#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"
#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"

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
    // The content starts encoding the picture's PNG at once, on a worker; the
    // private pixmap's type is built now, from this copy's client, asked for
    // its name and then its number.
    std::string name;
    int32_t number = 0;
    if (!privatePixmap.isNull()) {
        name = client.GetApplicationName();
        number = client.GetApplicationNumber();
    }
    auto content = std::make_unique<ImageCopyMimeData>(pixmap, privatePixmap, name, number);
    // Qt owns the content from here on.
    clipboard->setMimeData(content.release(), QClipboard::Clipboard);
}

} // namespace Vexaro::PhotoUtil

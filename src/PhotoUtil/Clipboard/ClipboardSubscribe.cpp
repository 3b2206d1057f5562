#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"

#include <QClipboard>
#include <QObject>
#include <utility>

namespace Vexaro::PhotoUtil {

QMetaObject::Connection SubscribeOnClipboardDataChanged(std::function<void()> callback)
{
    // An empty callback would throw std::bad_function_call inside Qt's signal
    // emission, far from the caller: refuse it here.
    if (!callback) {
        return {};
    }
    QClipboard* clipboard = ApplicationClipboard();
    if (clipboard == nullptr) {
        return {};
    }
    return QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, std::move(callback), Qt::DirectConnection);
}

} // namespace Vexaro::PhotoUtil

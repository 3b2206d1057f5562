#include "PhotoUtil/Clipboard/Clipboard.h"

namespace Vexaro::PhotoUtil {

const QString SceneItemsMimeType = QStringLiteral("application/x-vexaro-pe-scene-items");

// Qt names a native format it has no MIME mapping for ...;value="NAME", so this
// matches a native format registered as PNG (what browsers and office programs
// put beside a bitmap, and which keeps transparency).
const QStringList PreferredNativeFormats{QStringLiteral(";value=\"PNG\"")};

QString PrivatePixmapMimeType(IClipboardUser& client)
{
    // The name is asked for first, then the number.
    const QString name = QString::fromStdString(client.GetApplicationName());
    const int32_t number = client.GetApplicationNumber();
    // Both placeholders are filled in one pass, so a name that itself holds "%2"
    // is taken as it is.
    return QStringLiteral("application/x-vexaro-%1-%2-pixmap").arg(name, QString::number(number));
}

} // namespace Vexaro::PhotoUtil

#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"

#include <QLatin1Char>
#include <QLatin1String>
#include <QStringBuilder>
#include <charconv>
#include <iterator>
#include <string>

namespace Vexaro::PhotoUtil {

const QString SceneItemsMimeType = QStringLiteral("application/x-vexaro-pe-scene-items");

// Qt names a native format it has no MIME mapping for ...;value="NAME", so this
// matches a native format registered as PNG (what browsers and office programs
// put beside a bitmap, and which keeps transparency).
const QStringList PreferredNativeFormats{QStringLiteral(";value=\"PNG\"")};

QString PrivatePixmapMimeType(IClipboardUser& client)
{
    // The name is asked for first, then the number.
    const std::string name = client.GetApplicationName();
    const int32_t number = client.GetApplicationNumber();
    return PrivatePixmapTypeFor(name, number);
}

QString PrivatePixmapTypeFor(const std::string& name, int32_t number)
{
    // Put together in one pass; no placeholder is filled, so a name that holds
    // "%1" or "%2" is taken as it is.
    char digits[16];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    return QLatin1String("application/x-vexaro-") % QString::fromStdString(name) % QLatin1Char('-') %
           QLatin1String(digits, static_cast<int>(end - digits)) % QLatin1String("-pixmap");
}

} // namespace Vexaro::PhotoUtil

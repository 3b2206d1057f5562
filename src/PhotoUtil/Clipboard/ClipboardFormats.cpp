#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/PrivatePixmapMimeData.h"

#include <QLatin1Char>
#include <QLatin1String>
#include <QStringBuilder>
#include <algorithm>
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
    // Every probe and every paste builds the type, so it is put together in one
    // allocation; no placeholder is filled, so a name that holds "%1" or "%2" is
    // taken as it is.
    char digits[16];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    const QLatin1String numberText(digits, static_cast<int>(end - digits));
    const QLatin1String prefix("application/x-vexaro-");
    const QLatin1String suffix("-pixmap");
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        // ASCII reads the same as UTF-8 and as Latin-1.
        return prefix % QLatin1String(name.data(), static_cast<int>(name.size())) % QLatin1Char('-') % numberText %
               suffix;
    }
    return prefix % QString::fromStdString(name) % QLatin1Char('-') % numberText % suffix;
}

} // namespace Vexaro::PhotoUtil

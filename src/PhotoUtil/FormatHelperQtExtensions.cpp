// Extension lists, the open-file test and the transparency list.
#include "PhotoUtil/FormatHelperQt.h"

#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>
#include <framework/QtImageUtils.h>

#include <QFileInfo>
#include <QLatin1Char>
#include <QStringLiteral>

namespace Vexaro::PhotoUtil {

namespace {

// "|e1|e2|...|en|": the bars make a match cover whole extensions only.
QString BuildLookupText()
{
    QString text = FormatHelperQt::GetSupportedFormatExtensionsForGroup(Conf::IFormatFile::GROUP_ALL_IMAGES, " ");
    text.remove(QLatin1Char(' '), Qt::CaseSensitive);
    text.replace(QStringLiteral("*."), QStringLiteral("|"), Qt::CaseSensitive);
    text.append(QLatin1Char('|'));
    return text;
}

} // namespace

QString FormatHelperQt::GetSupportedFormatExtensionsForGroup(const std::string& group, const std::string& separator)
{
    std::vector<std::string> extensions = FormatHelper::GetSupportedFormatExtensionsForGroup(group);
    if (extensions.empty()) {
        extensions = Conf::GetSupportedFormatExtensions(group);
    }
    std::string text;
    for (const std::string& extension : extensions) {
        text += "*.";
        text += extension;
        text += separator;
    }
    // Only a non-empty list has a trailing separator, and all of it goes.
    if (!extensions.empty()) {
        text.erase(text.size() - separator.size());
    }
    return Util::Utf8ToQString(text);
}

bool FormatHelperQt::CanOpenFile(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // A bar in the suffix would let it span two adjacent extensions of the lookup text.
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('|'))) {
        return false;
    }
    // Only a regular file, after links: a FIFO would block the open, a device
    // would be read without end, and a directory is no picture.
    if (!info.isFile()) {
        return false;
    }
    // Built once, from the registry as it is on the first call that gets here.
    static const QString lookupText = BuildLookupText();
    return lookupText.contains(QStringLiteral("|%1|").arg(suffix), Qt::CaseInsensitive);
}

QString FormatHelperQt::GetSupportsTransparencyFormats()
{
    QString text;
    for (auto format = FormatHelper::begin(); format != FormatHelper::end(); ++format) {
        if (format->second.supportsTransparency) {
            text += QStringLiteral("%1, ").arg(Util::Utf8ToQString(format->first));
        }
    }
    text.chop(2);
    return text;
}

} // namespace Vexaro::PhotoUtil

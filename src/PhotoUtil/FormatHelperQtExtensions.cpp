// Extension lists, the open-file test and the transparency list.
#include "PhotoUtil/FormatHelperQt.h"

#include "PhotoUtil/RegularFile_p.h"

#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>
#include <framework/QtImageUtils.h>

#include <QLatin1Char>
#include <QStringList>
#include <QStringLiteral>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_set>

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

// The extensions between the bars of the lookup text, case-folded: a suffix
// without a bar is in the text as "|suffix|", ignoring case, exactly when its
// folded form is one of these. Folded once here, a test is one hash lookup, and
// a short ASCII suffix (every real one) is folded on the stack, without a string.
class ExtensionLookup
{
public:
    ExtensionLookup()
    {
        const QStringList extensions = BuildLookupText().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString& extension : extensions) {
            m_folded.append(extension.toCaseFolded());
        }
        // The views point into m_folded, which is not changed after this.
        for (const QString& extension : qAsConst(m_folded)) {
            m_views.insert(View(extension));
        }
    }

    bool Contains(QStringView suffix) const
    {
        char16_t folded[16];
        if (suffix.size() <= static_cast<qsizetype>(std::size(folded))) {
            bool ascii = true;
            for (qsizetype i = 0; i < suffix.size() && ascii; ++i) {
                const char16_t c = suffix[i].unicode();
                ascii = c < 0x80;
                folded[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
            }
            if (ascii) {
                return m_views.count(std::u16string_view(folded, static_cast<size_t>(suffix.size()))) != 0;
            }
        }
        return m_views.count(View(suffix.toString().toCaseFolded())) != 0;
    }

private:
    static std::u16string_view View(const QString& text)
    {
        return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<size_t>(text.size())};
    }

    QStringList m_folded;
    std::unordered_set<std::u16string_view> m_views;
};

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
    const QStringView suffix = FileSuffix(path);
    // A bar in the suffix would let it span two adjacent extensions of the lookup text.
    if (suffix.isEmpty() || std::find(suffix.begin(), suffix.end(), QLatin1Char('|')) != suffix.end()) {
        return false;
    }
    // Only a regular file, after links: a FIFO would block the open, a device
    // would be read without end, and a directory is no picture.
    if (!IsRegularFile(path)) {
        return false;
    }
    // Built once, from the registry as it is on the first call that gets here.
    static const ExtensionLookup lookup;
    return lookup.Contains(suffix);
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

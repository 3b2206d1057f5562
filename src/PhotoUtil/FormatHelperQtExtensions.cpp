// Extension lists, the open-file test and the transparency list.
#include "PhotoUtil/FormatHelperQt.h"

#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>
#include <framework/QtImageUtils.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QStringList>
#include <QStringLiteral>
#include <QStringView>
#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_set>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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

#ifdef Q_OS_UNIX
// What QFileInfo::suffix() gives on this system, without building a QFileInfo:
// the text after the last dot of the file name; empty without a dot.
QStringView FileSuffix(const QString& path)
{
    for (int i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('.')) {
            return QStringView(path).mid(i + 1);
        }
        if (c == QLatin1Char('/')) {
            break;
        }
    }
    return {};
}

// Whether the locale's encoding, the one QFile::encodeName uses, is UTF-8.
bool LocaleIsUtf8()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const QTextCodec* codec = QTextCodec::codecForLocale();
    return codec != nullptr && codec->mibEnum() == 106;
#else
    return true; // Qt 6 encodes file names as UTF-8 on Unix
#endif
}

// Copies an ASCII path without NUL into the buffer as the C string of its
// bytes, which are its UTF-8; false for any other path or one too long.
template <size_t Size> bool CopyAsciiName(const QString& path, char (&name)[Size])
{
    if (static_cast<size_t>(path.size()) >= Size) {
        return false;
    }
    const QChar* text = path.constData();
    for (int i = 0; i < path.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || c >= 0x80) {
            return false;
        }
        name[i] = static_cast<char>(c);
    }
    name[path.size()] = '\0';
    return true;
}

// Whether the path names a regular file, after links, with one stat. For a path
// of the file system a plain stat answers what QFileInfo::isFile answers,
// without the work Qt does around its own stat (its private data, the cache),
// which adds about a third to the system call's time. Qt's resources (":/...")
// are Qt's to answer.
bool IsRegularFile(const QString& path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        return QFileInfo(path).isFile();
    }
    // The name's bytes as QFile::encodeName makes them; the usual ASCII path
    // under a UTF-8 locale is copied on the stack instead.
    char ascii[512];
    QByteArray encoded;
    const char* name = ascii;
    if (!LocaleIsUtf8() || !CopyAsciiName(path, ascii)) {
        encoded = QFile::encodeName(path);
        // A NUL would cut the name short; Qt names no file by such a path.
        if (std::memchr(encoded.constData(), '\0', static_cast<size_t>(encoded.size())) != nullptr) {
            return false;
        }
        name = encoded.constData();
    }
    struct stat status;
    return ::stat(name, &status) == 0 && S_ISREG(status.st_mode);
}
#else
QString FileSuffix(const QString& path)
{
    return QFileInfo(path).suffix();
}

bool IsRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}
#endif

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
    const auto suffix = FileSuffix(path);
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

// Filter strings of the host's file dialogs. The fixed words are translated at
// every call, so a translator installed later shows on the next call.
#include "PhotoUtil/FormatHelperQt.h"

#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>
#include <framework/Localization.h>
#include <framework/QtImageUtils.h>

#include <QCoreApplication>
#include <QStringLiteral>

namespace Vexaro::PhotoUtil {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("FormatHelperQt", text);
}

// The title of the all-images group when the framework's domain "core" has no
// translation for it (the light framework has none): the library's own text,
// so that the library's translations cover it too.
const char* const AllImagesTitle = QT_TRANSLATE_NOOP("FormatHelperQt", "All Images");

} // namespace

QString FormatHelperQt::GetExtFilterForFormatName(const std::string& formatName, const std::string& separator,
                                                  bool append, const std::string& prefix)
{
    const FormatHelper::FormatPair& format = FormatHelper::GetFormatDescription(formatName, true);
    QString patterns;
    bool first = true;
    for (const std::string& extension : format.second.extensions) {
        if (first) {
            patterns = QStringLiteral("*.%1").arg(Util::Utf8ToQString(extension));
            first = false;
        } else {
            patterns += QStringLiteral("%2*.%1").arg(Util::Utf8ToQString(extension), Util::Utf8ToQString(separator));
        }
    }
    QString entry = QStringLiteral("%1 %2 (%3)").arg(Tr("Image"), Util::Utf8ToQString(formatName), patterns);
    if (append) {
        entry += QStringLiteral("%2%1").arg(patterns, Util::Utf8ToQString(prefix));
    }
    return entry;
}

QString FormatHelperQt::GetExtFilterForExtension(const std::string& extension, bool forSaving)
{
    const FormatHelper::FormatPair& format = FormatHelper::GetFormatDescriptionForExtension(extension, false);
    // What cannot be saved, or belongs to no format, is offered as JPEG.
    const bool useJpeg = format.first.empty() || (forSaving && format.second.readOnly);
    return GetExtFilterForFormatName(useJpeg ? FormatHelper::FORMAT_JPEG : format.first, " ", false, " ");
}

QString FormatHelperQt::GetExtFilterForOpenImagesDialog()
{
    const std::string& group = Conf::IFormatFile::GROUP_ALL_IMAGES;
    const std::string hint = Conf::GetFormatExtentionTip(group);
    QString title = Core::GetLocalizationManagerForDomain("core").Translate(group);
    if (title == Util::Utf8ToQString(group) && group == AllImagesTitle) {
        title = Tr(AllImagesTitle);
    }

    QString filter = title + QStringLiteral(" (");
    if (!hint.empty()) {
        filter += Util::Utf8ToQString(hint) + QStringLiteral(") (");
    }
    filter += GetSupportedFormatExtensionsForGroup(group, " ");
    filter += QStringLiteral(");;") + Tr("All Files") + QStringLiteral(" (*.*)");
    return filter;
}

QString FormatHelperQt::GetExtFilterForSaveDialog()
{
    QString filter;
    bool first = true;
    for (auto format = FormatHelper::begin(); format != FormatHelper::end(); ++format) {
        if (format->second.readOnly) {
            continue;
        }
        if (!first) {
            filter += QStringLiteral(";;");
        }
        filter += GetExtFilterForFormatName(format->first, " ", false, " ");
        first = false;
    }
    return filter;
}

} // namespace Vexaro::PhotoUtil

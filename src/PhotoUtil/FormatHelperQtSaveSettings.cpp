// Building, defaulting and merging the host's save settings. Lists may hold
// empty pointers: they are passed over and never called through. The lists
// taken by constant reference are never changed; a result under construction
// is simply released when a settings operation throws.
#include "PhotoUtil/FormatHelperQt.h"

#include <framework/FormatRegistry.h>

#include <algorithm>

namespace Vexaro::PhotoUtil {

namespace {

// The first object of the list whose identifier equals id, byte for byte.
// A template so that the in-place merge gets a mutable iterator.
template <class List> auto FindFirst(List& list, const std::string& id)
{
    return std::find_if(list.begin(), list.end(), [&](const boost::intrusive_ptr<IFormatSettings>& settings) {
        return settings && settings->GetSettingsId() == id;
    });
}

// The first object of the current list that the entry's link names, or none.
const boost::intrusive_ptr<IFormatSettings>* LinkedIn(const FormatSettingsList& current,
                                                      const FormatSettingsEntry& entry)
{
    if (entry.linkedSettingsId.empty()) {
        return nullptr;
    }
    const auto linked = FindFirst(current, entry.linkedSettingsId);
    return linked != current.end() ? &*linked : nullptr;
}

// One fresh clone per prototype, in entry order. A clone is initialised from the
// caller's object that the entry links to, else from the format's defaults; with
// keepOwn, an object of the clone's own kind in the caller's list replaces it
// with an untouched independent copy instead.
FormatSettingsList BuildSettings(const FormatHelper::FormatPair& format, const FormatSettingsList& current,
                                 bool keepOwn)
{
    FormatSettingsList result;
    if (format.first.empty()) {
        return result;
    }
    for (const FormatSettingsEntry& entry : format.second.defaultSettings) {
        if (!entry.prototype) {
            continue;
        }
        boost::intrusive_ptr<IFormatSettings> clone = entry.prototype->Clone();
        result.push_back(clone);
        const auto own = keepOwn ? FindFirst(current, clone->GetSettingsId()) : current.end();
        if (own != current.end()) {
            result.back() = (*own)->Clone();
        } else if (const auto* linked = LinkedIn(current, entry)) {
            clone->InitFromSettings(*linked);
        } else {
            clone->InitFromFormat(format);
        }
    }
    return result;
}

} // namespace

FormatSettingsList FormatHelperQt::GetSaveOptionsDefault(const std::string& formatName,
                                                         const FormatSettingsList& current)
{
    return BuildSettings(FormatHelper::GetFormatDescription(formatName, false), current, false);
}

FormatSettingsList FormatHelperQt::SetSaveSettings(const std::string& extension, const FormatSettingsList& current)
{
    return BuildSettings(FormatHelper::GetFormatDescriptionForExtension(extension, false), current, true);
}

void FormatHelperQt::SetFormatSettingForFormat(FormatSettingsList& list,
                                               const boost::intrusive_ptr<IFormatSettings>& settings,
                                               const std::string& formatName)
{
    if (!settings) {
        return;
    }
    // Copied: settings may be an element of the list that is about to be replaced.
    const boost::intrusive_ptr<IFormatSettings> keep = settings;
    const auto same = FindFirst(list, keep->GetSettingsId());
    if (same != list.end()) {
        *same = keep;
        return;
    }
    const FormatHelper::FormatPair& format = FormatHelper::GetFormatDescription(formatName, false);
    if (!format.first.empty()) {
        for (const FormatSettingsEntry& entry : format.second.defaultSettings) {
            if (entry.linkedSettingsId.empty()) {
                continue;
            }
            const auto linked = FindFirst(list, entry.linkedSettingsId);
            if (linked != list.end()) {
                *linked = keep;
                return;
            }
        }
    }
    list.push_back(keep);
}

FormatSettingsList FormatHelperQt::FilterSaveOptions(const std::string& codecId, const FormatSettingsList& list)
{
    FormatSettingsList result = list;
    const FormatHelper::FormatPair& format = FormatHelper::GetFormatDescriptionForCodec(codecId, false);
    if (format.first.empty()) {
        return result;
    }
    std::vector<std::string> formatIds;
    for (const FormatSettingsEntry& entry : format.second.defaultSettings) {
        if (entry.prototype) {
            formatIds.push_back(entry.prototype->GetSettingsId());
        }
    }
    const auto ofFormat = [&](const boost::intrusive_ptr<IFormatSettings>& settings) {
        return settings && std::find(formatIds.begin(), formatIds.end(), settings->GetSettingsId()) != formatIds.end();
    };
    result.erase(std::remove_if(result.begin(), result.end(), ofFormat), result.end());
    return result;
}

} // namespace Vexaro::PhotoUtil

/*
 * Holds the process-wide registry and configuration content, built on first use and handed out by
 * mutable reference, and derives the extension groups from the formats.
 */
#include "RegistryState.h"

#include <framework/FormatConfig.h>

namespace Vexaro::Lite {

GroupLists DeriveGroups(const PhotoUtil::FormatHelper::FormatMap& formats)
{
    GroupLists groups;
    // This reference is used while groups[name] inserts below, so GroupLists must keep references
    // valid across insertions.
    std::vector<std::string>& all = groups[kAllImagesGroup];
    for (const auto& [name, record] : formats) {
        all.insert(all.end(), record.extensions.begin(), record.extensions.end());
        groups[name] = record.extensions;
    }
    return groups;
}

RegistryContent& RegistryState()
{
    static RegistryContent content = [] {
        RegistryContent builtIn;
        builtIn.formats = BuiltInFormats();
        builtIn.groups = DeriveGroups(builtIn.formats);
        return builtIn;
    }();
    return content;
}

ConfigContent& ConfigState()
{
    static ConfigContent content = BuiltInConfig();
    return content;
}

} // namespace Vexaro::Lite

#pragma once

// Test controls of the light registry and configuration. Only tests include
// this header: each control replaces content for its own lifetime and puts the
// previous content back when it ends, so controls nest.

#include <framework/FormatRegistry.h>

#include <map>
#include <string>
#include <vector>

namespace Vexaro::Lite {

// Extension lists by group name.
using GroupLists = std::map<std::string, std::vector<std::string>>;

// What the registry holds: its formats by name and its groups.
struct RegistryContent
{
    PhotoUtil::FormatHelper::FormatMap formats;
    GroupLists groups;
};

// What the format configuration holds: fallback extension lists and hints by group.
struct ConfigContent
{
    GroupLists fallbackLists;
    std::map<std::string, std::string> hints;
};

// The groups the registry derives from its formats: the all-images group lists
// every format's extensions in the formats' name order, and each format has a
// group of its own named like the format.
GroupLists DeriveGroups(const PhotoUtil::FormatHelper::FormatMap& formats);

// Copies of what is in force now (the built-in content unless a control replaced it).
RegistryContent CurrentRegistryContent();
ConfigContent CurrentConfigContent();

// Replaces the registry's formats and groups for the lifetime of the object.
class ScopedRegistryContent
{
public:
    // The given formats with the groups DeriveGroups gives for them.
    explicit ScopedRegistryContent(PhotoUtil::FormatHelper::FormatMap formats);
    explicit ScopedRegistryContent(RegistryContent content);
    ~ScopedRegistryContent();
    ScopedRegistryContent(const ScopedRegistryContent&) = delete;
    ScopedRegistryContent& operator=(const ScopedRegistryContent&) = delete;

private:
    RegistryContent m_previous;
};

// Replaces the configuration's fallback lists and hints for the lifetime of the object.
class ScopedFormatConfig
{
public:
    explicit ScopedFormatConfig(ConfigContent content);
    ~ScopedFormatConfig();
    ScopedFormatConfig(const ScopedFormatConfig&) = delete;
    ScopedFormatConfig& operator=(const ScopedFormatConfig&) = delete;

private:
    ConfigContent m_previous;
};

} // namespace Vexaro::Lite

/*
 * Copies out the registry and configuration content, or replaces it for the lifetime of a scoped
 * object. Each scope keeps what it displaced and puts it back on destruction, so nested scopes
 * must end in reverse order.
 */
#include "RegistryState.h"

#include <utility>

namespace Vexaro::Lite {

RegistryContent CurrentRegistryContent()
{
    return RegistryState();
}

ConfigContent CurrentConfigContent()
{
    return ConfigState();
}

// The formats are copied, not moved, because DeriveGroups reads them in the same initializer.
ScopedRegistryContent::ScopedRegistryContent(PhotoUtil::FormatHelper::FormatMap formats)
    : ScopedRegistryContent(RegistryContent{formats, DeriveGroups(formats)})
{
}

ScopedRegistryContent::ScopedRegistryContent(RegistryContent content) : m_previous(std::move(RegistryState()))
{
    RegistryState() = std::move(content);
}

ScopedRegistryContent::~ScopedRegistryContent()
{
    RegistryState() = std::move(m_previous);
}

ScopedFormatConfig::ScopedFormatConfig(ConfigContent content) : m_previous(std::move(ConfigState()))
{
    ConfigState() = std::move(content);
}

ScopedFormatConfig::~ScopedFormatConfig()
{
    ConfigState() = std::move(m_previous);
}

} // namespace Vexaro::Lite

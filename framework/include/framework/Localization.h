/*
 * Binds a translator to one domain name at construction, so later lookups pass only the text; the
 * free function returns such a translator by value for the caller to keep.
 */
#pragma once

#include <QString>
#include <framework/FrameworkExport.h>
#include <string>

namespace Vexaro::Core {

// Translates texts of one localisation domain.
class VEXARO_FRAMEWORK_EXPORT DomainLocalizationManager
{
public:
    explicit DomainLocalizationManager(std::string domain);
    QString Translate(const std::string& text) const;
    const std::string& Domain() const { return m_domain; }

private:
    std::string m_domain;
};

VEXARO_FRAMEWORK_EXPORT DomainLocalizationManager GetLocalizationManagerForDomain(const std::string& domain);

} // namespace Vexaro::Core

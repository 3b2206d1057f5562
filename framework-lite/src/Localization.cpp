#include <framework/Localization.h>

#include <QCoreApplication>
#include <utility>

namespace Vexaro::Core {

DomainLocalizationManager::DomainLocalizationManager(std::string domain) : m_domain(std::move(domain)) {}

// The domain is the Qt translation context; both texts are UTF-8.
QString DomainLocalizationManager::Translate(const std::string& text) const
{
    return QCoreApplication::translate(m_domain.c_str(), text.c_str());
}

DomainLocalizationManager GetLocalizationManagerForDomain(const std::string& domain)
{
    return DomainLocalizationManager(domain);
}

} // namespace Vexaro::Core

#pragma once

#include <framework/FormatRegistry.h>
#include <framework/FrameworkExport.h>
#include <framework/RefCountable.h>

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <utility>

namespace Vexaro::PhotoUtil {

// Names the kind of a settings object; two objects are equivalent when their
// identifiers are equal byte for byte.
class VEXARO_FRAMEWORK_EXPORT ISettingsIdentity : public virtual IRefCountable
{
public:
    virtual const std::string& GetSettingsId() const = 0;
};

// One kind of save setting of a format (quality, compression ...).
class VEXARO_FRAMEWORK_EXPORT IFormatSettings : public virtual IRefCountable, public virtual ISettingsIdentity
{
public:
    // A readable "id=value" line, for hosts that show settings.
    virtual std::string Describe() const = 0;
    // Sets a fresh clone to this format's defaults.
    virtual void InitFromFormat(const std::pair<const std::string, FormatHelper::FormatRecord>& format) = 0;
    // Sets a fresh clone from an equivalent object the caller already holds.
    virtual void InitFromSettings(const boost::intrusive_ptr<IFormatSettings>& settings) = 0;
    virtual boost::intrusive_ptr<IFormatSettings> Clone() const = 0;
};

} // namespace Vexaro::PhotoUtil

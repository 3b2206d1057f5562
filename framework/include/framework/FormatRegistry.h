#pragma once

#include <framework/FrameworkExport.h>
#include <framework/RefCountable.h>

#include <boost/intrusive_ptr.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vexaro::PhotoUtil {

class IFormatSettings;

// A save-settings prototype of a format, and the identifier under which an
// equivalent settings object may stand in a caller's list (may be empty).
struct FormatSettingsEntry
{
    boost::intrusive_ptr<IFormatSettings> prototype;
    std::string linkedSettingsId;
};

// The registry of the image formats the suite opens and saves, ordered by name.
class VEXARO_FRAMEWORK_EXPORT FormatHelper
{
public:
    struct FormatRecord
    {
        std::string codecId;                 // codec text id, or Conf::IFormatCodec::CODEC_ID_NONE
        std::vector<std::string> extensions; // without the dot, in filter order
        bool supportsTransparency = false;
        std::vector<FormatSettingsEntry> defaultSettings;
        bool readOnly = false; // never offered for saving
    };

    using FormatMap = std::map<std::string, FormatRecord>;
    using FormatPair = FormatMap::value_type;
    using const_iterator = FormatMap::const_iterator;

    // With throwIfMissing false, a miss returns a pair whose name is empty; with it
    // true, a miss throws Vexaro::Exception with a description.
    static const FormatPair& GetFormatDescription(const std::string& name, bool throwIfMissing);
    static const FormatPair& GetFormatDescriptionForExtension(const std::string& extension, bool throwIfMissing);
    static const FormatPair& GetFormatDescriptionForCodec(const std::string& codecId, bool throwIfMissing);

    // Extensions (without the dot) of a format group; possibly empty.
    static std::vector<std::string> GetSupportedFormatExtensionsForGroup(const std::string& group);

    static const_iterator begin();
    static const_iterator end();

    static const std::string FORMAT_JPEG;
};

} // namespace Vexaro::PhotoUtil

// Records hold settings prototypes by intrusive pointer: whoever copies or
// destroys a record needs the complete settings interface.
#include <framework/FormatSettings.h>

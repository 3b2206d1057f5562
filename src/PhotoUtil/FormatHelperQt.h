#pragma once

#include <PhotoUtil/PhotoUtilExport.h>
#include <framework/FormatSettings.h>

#include <QString>
#include <boost/intrusive_ptr.hpp>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace Vexaro::PhotoUtil {

using FormatSettingsList = std::vector<boost::intrusive_ptr<IFormatSettings>>;

/// The format catalogue: texts for Qt file dialogs, the open-file test, codec
/// names and save settings, all derived from the framework's format registry.
/// Holds no data; every function is static.
class PHOTOUTIL_EXPORT FormatHelperQt
{
public:
    // Hosts assign the class, as they did its earlier form: the exported copy
    // and move assignments stay, and only return the object (it holds no data).
    FormatHelperQt& operator=(const FormatHelperQt&) { return *this; }
    FormatHelperQt& operator=(FormatHelperQt&&) noexcept { return *this; }

    /// "*.e1 *.e2 ..." for a group's extensions, joined by separator.
    static QString GetSupportedFormatExtensionsForGroup(const std::string& group, const std::string& separator);
    /// True when the path names a regular file (after links: never a directory, FIFO,
    /// socket or device) whose suffix belongs to the all-images group.
    static bool CanOpenFile(const QString& path);
    /// Names of the formats that keep transparency, joined by ", ".
    static QString GetSupportsTransparencyFormats();

    /// "Image NAME (*.e1 *.e2)" for one format.
    static QString GetExtFilterForFormatName(const std::string& formatName, const std::string& separator, bool append,
                                             const std::string& prefix);
    /// The entry of the format owning the extension (JPEG when none, or when saving a read-only one).
    static QString GetExtFilterForExtension(const std::string& extension, bool forSaving);
    static QString GetExtFilterForOpenImagesDialog();
    static QString GetExtFilterForSaveDialog();

    /// Readable codec names; inferred from the extension ("Probably ...") when codecId is empty or none.
    static std::string GetDecoderName(const std::string& codecId, const std::string& extension);
    static std::string GetEncoderName(const std::string& codecId, const std::string& extension);
    static std::string GetCodecName(const std::string& codecId, const std::string& extension,
                                    std::function<std::string(AVCodecID)> readableName);

    static FormatSettingsList GetSaveOptionsDefault(const std::string& formatName, const FormatSettingsList& current);
    static FormatSettingsList SetSaveSettings(const std::string& extension, const FormatSettingsList& current);
    static void SetFormatSettingForFormat(FormatSettingsList& list,
                                          const boost::intrusive_ptr<IFormatSettings>& settings,
                                          const std::string& formatName);
    static FormatSettingsList FilterSaveOptions(const std::string& codecId, const FormatSettingsList& list);
};

} // namespace Vexaro::PhotoUtil

#pragma once

#include <framework/FrameworkExport.h>
#include <string>
#include <vector>

namespace Vexaro::Conf {

class VEXARO_FRAMEWORK_EXPORT IFormatFile
{
public:
    // The group of all image formats; also a key of the localisation domain "core".
    static const std::string GROUP_ALL_IMAGES;
};

class VEXARO_FRAMEWORK_EXPORT IFormatCodec
{
public:
    // The codec text id that stands for no codec.
    static const std::string CODEC_ID_NONE;
};

// The configuration's fallback extension list of a group.
VEXARO_FRAMEWORK_EXPORT std::vector<std::string> GetSupportedFormatExtensions(const std::string& group);

// A short hint shown with a group in a file dialog; possibly empty.
VEXARO_FRAMEWORK_EXPORT std::string GetFormatExtentionTip(const std::string& group);

} // namespace Vexaro::Conf

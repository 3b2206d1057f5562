/*
 * Supplies the built-in fallback extensions and hints, and answers lookups by group from the
 * configuration now in force, which a test control may have replaced. A group without an entry
 * gives an empty result and no error.
 */
#include "RegistryState.h"

#include <framework/FormatConfig.h>

namespace Vexaro {

const std::string Conf::IFormatFile::GROUP_ALL_IMAGES = Lite::kAllImagesGroup;
const std::string Conf::IFormatCodec::CODEC_ID_NONE = Lite::kNoCodec;

Lite::ConfigContent Lite::BuiltInConfig()
{
    ConfigContent config;
    // What every Qt build reads, for when the registry lists nothing.
    config.fallbackLists[kAllImagesGroup] = {"jpg", "jpeg", "png", "bmp"};
    config.hints[kAllImagesGroup] = "BMP, GIF, JPEG, PBM, PGM, PNG, PPM, SVG, TGA, TIFF, WebP";
    return config;
}

std::vector<std::string> Conf::GetSupportedFormatExtensions(const std::string& group)
{
    // The list is returned as a copy, so it stays valid when the configuration changes later.
    const Lite::GroupLists& lists = Lite::ConfigState().fallbackLists;
    const auto found = lists.find(group);
    return found != lists.end() ? found->second : std::vector<std::string>();
}

std::string Conf::GetFormatExtentionTip(const std::string& group)
{
    const auto& hints = Lite::ConfigState().hints;
    const auto found = hints.find(group);
    return found != hints.end() ? found->second : std::string();
}

} // namespace Vexaro

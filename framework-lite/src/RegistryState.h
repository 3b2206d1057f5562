#pragma once

// The content the light registry and configuration answer from. Test controls
// swap it; everything else only reads it.

#include <framework-lite/RegistryControls.h>

namespace Vexaro::Lite {

// Literal values of the framework's constants, for content built on first use
// (the constants themselves are namespace-scope objects of other files).
inline constexpr const char* kAllImagesGroup = "All Images";
inline constexpr const char* kNoCodec = "none";
inline constexpr const char* kJpegFormat = "JPEG";

// The content in force, built-in content until a control replaces it.
RegistryContent& RegistryState();
ConfigContent& ConfigState();

// The formats this machine's Qt image plugins read.
PhotoUtil::FormatHelper::FormatMap BuiltInFormats();
ConfigContent BuiltInConfig();

} // namespace Vexaro::Lite

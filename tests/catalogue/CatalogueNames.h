#pragma once

// The catalogue, its save settings and the light registry's controls, under
// the short names the catalogue suites use.

#include <PhotoUtil/FormatHelperQt.h>
#include <framework-lite/RegistryControls.h>
#include <framework/FormatConfig.h>

namespace PhotoUtilTest {

using Vexaro::Conf::IFormatFile;
using Vexaro::Lite::ConfigContent;
using Vexaro::Lite::RegistryContent;
using Vexaro::Lite::ScopedFormatConfig;
using Vexaro::Lite::ScopedRegistryContent;
using Vexaro::PhotoUtil::FormatHelper;
using Vexaro::PhotoUtil::FormatHelperQt;
using Vexaro::PhotoUtil::FormatSettingsEntry;
using Vexaro::PhotoUtil::FormatSettingsList;
using Vexaro::PhotoUtil::IFormatSettings;

} // namespace PhotoUtilTest

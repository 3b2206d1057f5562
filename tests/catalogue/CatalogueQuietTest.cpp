// The catalogue writes no log record, whatever it is asked and at any verbosity.
#include "CatalogueNames.h"

#include "support/LogCapture.h"
#include "support/TestFiles.h"

namespace PhotoUtilTest {
namespace {

class CatalogueQuiet : public LogCaptureTest
{
};

TEST_F(CatalogueQuiet, WritesNoRecord)
{
    // Raised before the first catalogue call, so that each call below runs at this verbosity.
    SetVerbosity(100);
    TestFolder folder;
    // The content is the single character "x", so only the name says PNG; the probe of
    // "missing.png" further down has no file at all.
    const QString file = folder.Write("picture.png", "x");
    FormatHelperQt::GetSupportedFormatExtensionsForGroup(Vexaro::Conf::IFormatFile::GROUP_ALL_IMAGES, " ");
    FormatHelperQt::GetSupportedFormatExtensionsForGroup("No such group", " ");
    FormatHelperQt::CanOpenFile(file);
    FormatHelperQt::CanOpenFile(folder.Path("missing.png"));
    FormatHelperQt::GetSupportsTransparencyFormats();
    FormatHelperQt::GetExtFilterForExtension("zzz", true);
    FormatHelperQt::GetExtFilterForOpenImagesDialog();
    FormatHelperQt::GetExtFilterForSaveDialog();
    FormatHelperQt::GetDecoderName("", "zzz");
    FormatHelperQt::GetEncoderName("no-such-codec", "");
    // JPEG defaults are merged into WebP here, and the resulting list feeds the replacing,
    // filtering and unknown-format calls that follow.
    FormatSettingsList list =
        FormatHelperQt::SetSaveSettings("webp", FormatHelperQt::GetSaveOptionsDefault("JPEG", {}));
    FormatHelperQt::SetFormatSettingForFormat(list, FormatHelperQt::GetSaveOptionsDefault("PNG", {}).at(0), "PNG");
    FormatHelperQt::FilterSaveOptions("png", list);
    FormatHelperQt::GetSaveOptionsDefault("No such format", list);
    // The one call that must end in an exception; it stands before the check so that a failing
    // path is covered too.
    EXPECT_THROW(FormatHelperQt::GetExtFilterForFormatName("No such format", " ", false, " "), std::exception);
    EXPECT_TRUE(Records().empty());
}

} // namespace
} // namespace PhotoUtilTest

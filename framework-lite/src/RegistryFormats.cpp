// The built-in formats: those that Qt's image plugins on our build machines
// read (qtbase, qt5-image-formats-plugins, libqt5svg5). Codec text ids are
// FFmpeg's codec names; formats Qt cannot write are read-only.
#include "RegistryState.h"

#include <framework-lite/SaveSettings.h>

namespace Vexaro::Lite {

namespace {

using PhotoUtil::FormatHelper;
using PhotoUtil::FormatSettingsEntry;

FormatSettingsEntry Entry(boost::intrusive_ptr<PhotoUtil::IFormatSettings> prototype, std::string linkedId = {})
{
    return FormatSettingsEntry{std::move(prototype), std::move(linkedId)};
}

boost::intrusive_ptr<PhotoUtil::IFormatSettings> Integer(const std::string& id, int minimum, int maximum, int value)
{
    return new IntegerSaveSetting(id, minimum, maximum, value);
}

FormatHelper::FormatRecord Record(std::string codecId, std::vector<std::string> extensions, bool transparency,
                                  bool readOnly, std::vector<FormatSettingsEntry> settings = {})
{
    FormatHelper::FormatRecord record;
    record.codecId = std::move(codecId);
    record.extensions = std::move(extensions);
    record.supportsTransparency = transparency;
    record.defaultSettings = std::move(settings);
    record.readOnly = readOnly;
    return record;
}

} // namespace

FormatHelper::FormatMap BuiltInFormats()
{
    FormatHelper::FormatMap formats;
    formats["BMP"] = Record("bmp", {"bmp"}, false, false);
    formats["GIF"] = Record("gif", {"gif"}, true, true);
    formats[kJpegFormat] =
        Record("mjpeg", {"jpg", "jpeg"}, false, false, {Entry(Integer(SettingsId::JpegQuality, 0, 100, 90))});
    formats["PBM"] = Record("pbm", {"pbm"}, false, false);
    formats["PGM"] = Record("pgm", {"pgm"}, false, false);
    formats["PNG"] = Record("png", {"png"}, true, false, {Entry(Integer(SettingsId::PngCompression, 0, 9, 6))});
    formats["PPM"] = Record("ppm", {"ppm"}, false, false);
    formats["SVG"] = Record(kNoCodec, {"svg"}, true, true);
    formats["TGA"] = Record("targa", {"tga"}, true, true);
    formats["TIFF"] = Record("tiff", {"tif", "tiff"}, true, false,
                             {Entry(new ChoiceSaveSetting(SettingsId::TiffCompression, {"none", "lzw"}, "lzw"))});
    // A host that set a JPEG quality gets it for WebP too.
    formats["WebP"] = Record("webp", {"webp"}, true, false,
                             {Entry(Integer(SettingsId::WebpQuality, 0, 100, 80), SettingsId::JpegQuality)});
    return formats;
}

} // namespace Vexaro::Lite

// The light registry as the catalogue relies on it: real formats that Qt reads
// here, FFmpeg's codec names, lookups, groups, configuration and controls.
#include "support/ExceptionDescription.h"
#include "support/TestFiles.h"

#include <framework-lite/RegistryControls.h>
#include <framework/Exception.h>
#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>

#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace PhotoUtilTest {
namespace {

using Vexaro::Conf::IFormatCodec;
using Vexaro::Conf::IFormatFile;
using Vexaro::PhotoUtil::FormatHelper;
using Strings = std::vector<std::string>;

// Pins down the registry's content and behaviour against a fixed table, Qt's own readers and
// writers, and libavcodec's descriptors. The first tests walk the registry and compare it with the
// rows of ExpectedFormats, then load a real file for each extension, written by Qt where it can
// and built by hand otherwise. Later ones cover hits and misses of the three lookups, the
// extension groups and the fallback configuration. The registry and configuration are shared by
// the whole process, so the last test swaps them only through scoped objects and checks that the
// former content returns.
struct ExpectedFormat
{
    const char* name;
    const char* codec; // FFmpeg's codec name, or nullptr for none
    Strings extensions;
    bool transparency;
    bool readOnly;
};

// Row order matters: the names are compared as a sequence with the registry's iteration order, so
// a new format has to be inserted at the matching position. Extensions are compared in order too,
// "jpg" before "jpeg".
const std::vector<ExpectedFormat>& ExpectedFormats()
{
    static const std::vector<ExpectedFormat> formats = {
        {"BMP", "bmp", {"bmp"}, false, false},
        {"GIF", "gif", {"gif"}, true, true},
        {"JPEG", "mjpeg", {"jpg", "jpeg"}, false, false},
        {"PBM", "pbm", {"pbm"}, false, false},
        {"PGM", "pgm", {"pgm"}, false, false},
        {"PNG", "png", {"png"}, true, false},
        {"PPM", "ppm", {"ppm"}, false, false},
        {"SVG", nullptr, {"svg"}, true, true},
        {"TGA", "targa", {"tga"}, true, true},
        {"TIFF", "tiff", {"tif", "tiff"}, true, false},
        {"WebP", "webp", {"webp"}, true, false},
    };
    return formats;
}

TEST(LiteRegistry, HoldsTheFormatsQtReadsWithFfmpegCodecNames)
{
    Strings names;
    for (auto format = FormatHelper::begin(); format != FormatHelper::end(); ++format) {
        names.push_back(format->first);
    }
    Strings expectedNames;
    for (const ExpectedFormat& expected : ExpectedFormats()) {
        expectedNames.push_back(expected.name);
    }
    EXPECT_EQ(names, expectedNames);

    for (const ExpectedFormat& expected : ExpectedFormats()) {
        SCOPED_TRACE(expected.name);
        const auto& format = FormatHelper::GetFormatDescription(expected.name, false);
        // With the flag off, a miss returns an empty record instead of throwing. Stopping here
        // keeps a missing format from producing a string of misleading field mismatches.
        ASSERT_EQ(format.first, expected.name);
        EXPECT_EQ(format.second.extensions, expected.extensions);
        EXPECT_EQ(format.second.supportsTransparency, expected.transparency);
        EXPECT_EQ(format.second.readOnly, expected.readOnly);
        if (expected.codec) {
            EXPECT_EQ(format.second.codecId, expected.codec);
            // Descriptors exist independently of which decoders and encoders were compiled in, so
            // this checks the spelling of the name and not the abilities of the linked library.
            const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(format.second.codecId.c_str());
            ASSERT_NE(descriptor, nullptr) << "libavcodec knows no codec " << format.second.codecId;
            EXPECT_STREQ(descriptor->name, expected.codec);
            EXPECT_EQ(descriptor->type, AVMEDIA_TYPE_VIDEO);
        } else {
            EXPECT_EQ(format.second.codecId, IFormatCodec::CODEC_ID_NONE);
        }
    }
    // Shows that the FORMAT_JPEG constant is a usable registry key; the loop above only uses the
    // table's literal names.
    EXPECT_EQ(FormatHelper::GetFormatDescription(FormatHelper::FORMAT_JPEG, false).second.codecId, "mjpeg");
    EXPECT_EQ(avcodec_descriptor_get_by_name(IFormatCodec::CODEC_ID_NONE.c_str()), nullptr)
        << "the no-codec id must not name a real codec";
}

// Files that Qt cannot write, made by hand.
QByteArray HandMadeFile(const std::string& extension)
{
    if (extension == "gif") {
        // 1x1, one colour, GIF89a.
        static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                            0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                            0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
        // The explicit length is needed because the data contains zero bytes, at which a plain C
        // string would end. QByteArray copies the data.
        return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
    }
    if (extension == "tga") {
        // 3x2, uncompressed true colour, 24 bits, top-left origin.
        QByteArray tga(18, '\0');
        tga[2] = 2;
        // Width and height are 16-bit little-endian fields. 3 and 2 fit in the low bytes, so the
        // high bytes at 13 and 15 keep the zero from the fill.
        tga[12] = 3;
        tga[14] = 2;
        tga[16] = 24;
        tga[17] = 0x20;
        // Six pixels are the 3x2 announced in the header, at three bytes each for 24 bits. The
        // values stay within a byte: the last pixel gets 200, 50 and 85.
        for (int pixel = 0; pixel < 6; ++pixel) {
            tga.append(char(pixel * 40)).append(char(200 - pixel * 30)).append(char(17 * pixel));
        }
        // The TGA 2.0 footer, which Qt's reader requires.
        tga.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
        // 62 bytes in total: 18 of header, 18 of pixels and a 26-byte footer made of 8 zeros, the
        // 17-character signature and a closing zero.
        return tga;
    }
    if (extension == "svg") {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5\" height=\"4\">"
               "<rect width=\"5\" height=\"4\" fill=\"#3080c0\"/></svg>";
    }
    // Empty means that there is no recipe for this extension. The caller asserts on it, so a newly
    // registered format that Qt cannot write needs a branch here.
    return {};
}

TEST(LiteRegistry, EveryExtensionOfEveryFormatLoadsARealFile)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    // Unequal sides, so that a swapped width and height would show up in the size check.
    const QImage picture = MakePattern(7, 5, QImage::Format_RGB32);
    int loaded = 0;
    for (auto format = FormatHelper::begin(); format != FormatHelper::end(); ++format) {
        for (const std::string& extension : format->second.extensions) {
            SCOPED_TRACE(format->first + " ." + extension);
            const QString name = QString::fromStdString("picture." + extension);
            QString path;
            // A default QSize is invalid and stays so for hand-made files, whose sizes differ from
            // the picture's. The size check below is then skipped.
            QSize size;
            // The extension doubles as Qt's format name, both in this list and in the call to
            // Save.
            if (writable.contains(QByteArray::fromStdString(extension))) {
                path = folder.Save(name, picture, extension.c_str());
                size = picture.size();
            } else {
                const QByteArray bytes = HandMadeFile(extension);
                ASSERT_FALSE(bytes.isEmpty()) << "no way to make such a file here";
                path = folder.Write(name, bytes);
            }
            // Catches a failed write from either branch before the reader could report it as a
            // decoding problem.
            ASSERT_FALSE(path.isEmpty());
            QImageReader reader(path);
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            if (size.isValid()) {
                EXPECT_EQ(image.size(), size);
            }
            ++loaded;
        }
    }
    // Nine formats with one extension plus JPEG and TIFF with two each make 13. Without this
    // count, an empty registry would pass the loops unnoticed.
    EXPECT_EQ(loaded, 13);
}

TEST(LiteRegistry, OffersForSavingExactlyWhatQtCanWrite)
{
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (auto format = FormatHelper::begin(); format != FormatHelper::end(); ++format) {
        SCOPED_TRACE(format->first);
        // A format counts as writable only if Qt can write every one of its extensions. One
        // without extensions starts as false and is therefore expected to be read-only.
        bool canWrite = !format->second.extensions.empty();
        for (const std::string& extension : format->second.extensions) {
            canWrite = canWrite && writable.contains(QByteArray::fromStdString(extension));
        }
        EXPECT_EQ(format->second.readOnly, !canWrite);
    }
}

TEST(LiteRegistry, LooksFormatsUpByNameExtensionAndCodec)
{
    struct Case
    {
        const char* key;
        const char* expected; // "" for a miss
    };
    // Names must match exactly, including case and blanks: "png" and "PNG " both miss.
    const Case byName[] = {{"PNG", "PNG"}, {"JPEG", "JPEG"}, {"png", ""}, {"", ""}, {"PNG ", ""}};
    for (const Case& c : byName) {
        SCOPED_TRACE(std::string("name ") + c.key);
        // A miss yields a record with an empty name, so one comparison covers hits and misses
        // alike.
        EXPECT_EQ(FormatHelper::GetFormatDescription(c.key, false).first, c.expected);
    }
    // Extensions, unlike names, ignore case, but must be complete and come without the dot: "jp",
    // "jpgx" and ".png" all miss.
    const Case byExtension[] = {{"jpg", "JPEG"}, {"JPEG", "JPEG"}, {"Tif", "TIFF"}, {"tiff", "TIFF"},
                                {"svg", "SVG"},  {"webP", "WebP"}, {"jp", ""},      {"jpgx", ""},
                                {".png", ""},    {"", ""},         {"zzz", ""}};
    for (const Case& c : byExtension) {
        SCOPED_TRACE(std::string("extension ") + c.key);
        EXPECT_EQ(FormatHelper::GetFormatDescriptionForExtension(c.key, false).first, c.expected);
    }
    // The no-codec id names no format, though SVG has no codec.
    const Case byCodec[] = {{"mjpeg", "JPEG"}, {"targa", "TGA"}, {"webp", "WebP"}, {"jpeg", ""},
                            {"MJPEG", ""},     {"none", ""},     {"", ""}};
    // Codec ids respect case again and are FFmpeg's names, so "mjpeg" finds JPEG while "jpeg"
    // finds nothing.
    for (const Case& c : byCodec) {
        SCOPED_TRACE(std::string("codec ") + c.key);
        EXPECT_EQ(FormatHelper::GetFormatDescriptionForCodec(c.key, false).first, c.expected);
    }
}

TEST(LiteRegistry, AMissWithoutTheFlagIsOneEmptyRecordWithoutCodec)
{
    const auto& byName = FormatHelper::GetFormatDescription("nothing", false);
    const auto& byExtension = FormatHelper::GetFormatDescriptionForExtension("nothing", false);
    const auto& byCodec = FormatHelper::GetFormatDescriptionForCodec("nothing", false);
    // Comparing addresses shows that the three lookups hand out one shared record; equal copies
    // would not be enough.
    EXPECT_EQ(&byName, &byExtension);
    EXPECT_EQ(&byName, &byCodec);
    EXPECT_TRUE(byName.first.empty());
    EXPECT_EQ(byName.second.codecId, IFormatCodec::CODEC_ID_NONE);
    EXPECT_TRUE(byName.second.extensions.empty());
    EXPECT_TRUE(byName.second.defaultSettings.empty());
    EXPECT_FALSE(byName.second.supportsTransparency);
    // The empty record is not marked read-only, so callers have to test the name before they
    // conclude from this flag that a format can be saved.
    EXPECT_FALSE(byName.second.readOnly);
}

TEST(LiteRegistry, AMissWithTheFlagThrowsWithADescription)
{
    using Lookup = const FormatHelper::FormatPair& (*)(const std::string&, bool);
    // The common pointer type also holds the three lookups to the same signature.
    const Lookup lookups[] = {&FormatHelper::GetFormatDescription, &FormatHelper::GetFormatDescriptionForExtension,
                              &FormatHelper::GetFormatDescriptionForCodec};
    for (Lookup lookup : lookups) {
        // Caught by hand instead of with EXPECT_THROW because the description has to be examined:
        // it must mention the key that was not found.
        try {
            lookup("no-such-key", true);
            ADD_FAILURE() << "a miss with the flag set returned";
        } catch (const Vexaro::Exception& error) {
            EXPECT_NE(DescriptionOf(error).find("no-such-key"), std::string::npos) << DescriptionOf(error);
        }
    }
    // The flag changes only the outcome of a miss.
    EXPECT_EQ(FormatHelper::GetFormatDescription("GIF", true).first, "GIF");
}

TEST(LiteRegistry, GroupsListAllImagesAndEachFormat)
{
    Strings all;
    for (auto format = FormatHelper::begin(); format != FormatHelper::end(); ++format) {
        all.insert(all.end(), format->second.extensions.begin(), format->second.extensions.end());
        // Each format's name also serves as the name of a group holding just its own extensions.
        EXPECT_EQ(FormatHelper::GetSupportedFormatExtensionsForGroup(format->first), format->second.extensions);
    }
    // Compared in order: the group for all images is the formats' extensions joined in registry
    // order, with nothing sorted or removed.
    EXPECT_EQ(FormatHelper::GetSupportedFormatExtensionsForGroup(IFormatFile::GROUP_ALL_IMAGES), all);
    EXPECT_TRUE(FormatHelper::GetSupportedFormatExtensionsForGroup("No such group").empty());
}

TEST(LiteConfiguration, HasAFallbackListAndAHintForAllImages)
{
    const Strings fallback = Vexaro::Conf::GetSupportedFormatExtensions(IFormatFile::GROUP_ALL_IMAGES);
    // An empty list would make the loop below pass without checking anything.
    ASSERT_FALSE(fallback.empty());
    // The fallback must not promise what the registry cannot open.
    for (const std::string& extension : fallback) {
        // Checks one direction only: an extension known to the registry but absent from the
        // fallback goes unnoticed.
        EXPECT_FALSE(FormatHelper::GetFormatDescriptionForExtension(extension, false).first.empty()) << extension;
    }
    EXPECT_FALSE(Vexaro::Conf::GetFormatExtentionTip(IFormatFile::GROUP_ALL_IMAGES).empty());
    EXPECT_TRUE(Vexaro::Conf::GetSupportedFormatExtensions("No such group").empty());
    EXPECT_TRUE(Vexaro::Conf::GetFormatExtentionTip("No such group").empty());
}

TEST(LiteControls, ReplaceContentForTheirLifetimeAndNest)
{
    // Kept as string copies, because the content they are read from is about to be replaced.
    const std::string firstName = FormatHelper::begin()->first;
    const std::string hint = Vexaro::Conf::GetFormatExtentionTip(IFormatFile::GROUP_ALL_IMAGES);
    {
        FormatHelper::FormatMap outer;
        outer["Outer"].extensions = {"o1", "o2"};
        // From here to the end of the block the registry holds only this map. Given a plain map,
        // the groups follow from it: both "Outer" and all images give o1 and o2.
        Vexaro::Lite::ScopedRegistryContent outerScope(outer);
        EXPECT_EQ(FormatHelper::begin()->first, "Outer");
        EXPECT_EQ(FormatHelper::GetSupportedFormatExtensionsForGroup(IFormatFile::GROUP_ALL_IMAGES),
                  (Strings{"o1", "o2"}));
        EXPECT_EQ(FormatHelper::GetSupportedFormatExtensionsForGroup("Outer"), (Strings{"o1", "o2"}));
        {
            // Here the formats are empty and the groups are given explicitly, so "G" answers
            // although iteration finds nothing, and the group for all images is not filled in.
            Vexaro::Lite::ScopedRegistryContent innerScope(Vexaro::Lite::RegistryContent{{}, {{"G", {"g"}}}});
            EXPECT_EQ(FormatHelper::begin(), FormatHelper::end());
            EXPECT_EQ(FormatHelper::GetSupportedFormatExtensionsForGroup("G"), Strings{"g"});
            EXPECT_TRUE(FormatHelper::GetSupportedFormatExtensionsForGroup(IFormatFile::GROUP_ALL_IMAGES).empty());
            // The configuration is replaced separately from the registry: "G" now gives "c" here
            // and still "g" there. Its two maps hold extensions and tips, and they replace the
            // former entries instead of adding to them.
            Vexaro::Lite::ScopedFormatConfig config({{{"G", {"c"}}}, {{"G", "tip"}}});
            EXPECT_EQ(Vexaro::Conf::GetSupportedFormatExtensions("G"), Strings{"c"});
            EXPECT_EQ(Vexaro::Conf::GetFormatExtentionTip("G"), "tip");
            EXPECT_TRUE(Vexaro::Conf::GetFormatExtentionTip(IFormatFile::GROUP_ALL_IMAGES).empty());
        }
        // Leaving the block ends config first and innerScope second, in reverse order of
        // construction. The outer content has to come back, not the original one.
        EXPECT_EQ(FormatHelper::begin()->first, "Outer");
        EXPECT_TRUE(Vexaro::Conf::GetFormatExtentionTip("G").empty());
    }
    // With both levels gone, the content from before the test is back, which tests running later
    // in the same process depend on.
    EXPECT_EQ(FormatHelper::begin()->first, firstName);
    EXPECT_EQ(Vexaro::Conf::GetFormatExtentionTip(IFormatFile::GROUP_ALL_IMAGES), hint);
    EXPECT_FALSE(FormatHelper::GetFormatDescription(FormatHelper::FORMAT_JPEG, false).first.empty());
}

} // namespace
} // namespace PhotoUtilTest

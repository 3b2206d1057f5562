// Readable decoder and encoder names.
#include "CatalogueNames.h"

#include "support/MapTranslator.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace PhotoUtilTest {
namespace {

// Straight from libavcodec, for comparison.
std::string Decoder(const char* codec)
{
    // The codec name must be one libavcodec has a descriptor for, because the descriptor is
    // dereferenced at once. The table below therefore writes the expected texts for no-such-codec
    // as plain literals.
    const AVCodec* found = avcodec_find_decoder(avcodec_descriptor_get_by_name(codec)->id);
    return found ? found->long_name : "";
}

// Looked up apart from the decoder, since libavcodec may give the two sides of one codec different
// long names, or have no encoder at all, which yields an empty text.
std::string Encoder(const char* codec)
{
    const AVCodec* found = avcodec_find_encoder(avcodec_descriptor_get_by_name(codec)->id);
    return found ? found->long_name : "";
}

struct CodecNameCase
{
    const char* codecId;
    const char* extension;
    // Held as strings because the expected texts are joined at run time from libavcodec's own
    // names, so they follow whichever libavcodec the tests are linked with.
    std::string decoder;
    std::string encoder;
};

class CodecNames : public ::testing::TestWithParam<CodecNameCase>
{
};

TEST_P(CodecNames, NameTheCodecOrTheFormatOfTheExtension)
{
    const CodecNameCase& c = GetParam();
    EXPECT_EQ(FormatHelperQt::GetDecoderName(c.codecId, c.extension), c.decoder);
    EXPECT_EQ(FormatHelperQt::GetEncoderName(c.codecId, c.extension), c.encoder);
}

// For example, an empty codec with JPEG finds the format owning jpeg regardless of case, takes its
// codec mjpeg and marks the name with "Probably", as the codec was only inferred from the
// extension.
INSTANTIATE_TEST_SUITE_P(
    BuiltInRegistry, CodecNames,
    ::testing::Values(
        // A codec given: its plain name, whatever the extension.
        CodecNameCase{"png", "", Decoder("png"), Encoder("png")},
        CodecNameCase{"mjpeg", "svg", Decoder("mjpeg"), Encoder("mjpeg")},
        CodecNameCase{"webp", "jpg", Decoder("webp"), Encoder("webp")}, CodecNameCase{"xpm", "png", Decoder("xpm"), ""},
        CodecNameCase{"no-such-codec", "png", "", ""},
        // No codec given (empty or none alike): the extension's format decides.
        CodecNameCase{"", "png", "Probably " + Decoder("png"), "Probably " + Encoder("png")},
        CodecNameCase{"none", "png", "Probably " + Decoder("png"), "Probably " + Encoder("png")},
        CodecNameCase{"", "JPEG", "Probably " + Decoder("mjpeg"), "Probably " + Encoder("mjpeg")},
        CodecNameCase{"none", "webp", "Probably " + Decoder("webp"), "Probably " + Encoder("webp")},
        // A format without a codec: its own name, unmarked.
        CodecNameCase{"", "svg", "SVG", "SVG"}, CodecNameCase{"none", "SVG", "SVG", "SVG"},
        // No format owns the extension: nothing to name.
        CodecNameCase{"", "zzz", "", ""}, CodecNameCase{"none", "", "", ""}));

TEST(CodecNames, DecoderAndEncoderDifferOnlyWhereLibavcodecsNamesDo)
{
    for (auto format = FormatHelper::begin(); format != FormatHelper::end(); ++format) {
        for (const std::string& extension : format->second.extensions) {
            SCOPED_TRACE(extension);
            const std::string decoder = FormatHelperQt::GetDecoderName("", extension);
            const std::string encoder = FormatHelperQt::GetEncoderName("", extension);
            const std::string& codec = format->second.codecId;
            // The test for none must come first: such a format has no libavcodec codec to look up,
            // and its own name serves both sides, so no difference is expected.
            const bool libavcodecDiffers = codec != "none" && Decoder(codec.c_str()) != Encoder(codec.c_str());
            EXPECT_EQ(decoder != encoder, libavcodecDiffers) << decoder << " / " << encoder;
        }
    }
    // Pins one format whose two names do differ, so the loop above cannot pass merely because
    // every pair is equal.
    EXPECT_NE(FormatHelperQt::GetDecoderName("", "webp"), FormatHelperQt::GetEncoderName("", "webp"));
}

TEST(CodecNames, TheSharedWorkerAsksTheGivenFunctionForTheCodec)
{
    std::vector<AVCodecID> asked;
    // Records each id it is asked for and returns a name with a non-ASCII letter and a %1, which
    // must come through intact when the name is placed into the "Probably %1" template.
    const auto readable = [&asked](AVCodecID id) {
        asked.push_back(id);
        return std::string("N\xc3\xa4me %1");
    };
    EXPECT_EQ(FormatHelperQt::GetCodecName("tiff", "png", readable), "N\xc3\xa4me %1");
    EXPECT_EQ(FormatHelperQt::GetCodecName("", "tif", readable), "Probably N\xc3\xa4me %1");
    EXPECT_EQ(FormatHelperQt::GetCodecName("", "svg", readable), "SVG");
    // Two questions for three calls: the given tiff wins over the extension png, tif leads to the
    // same codec, and svg has no codec, so the function is not called for it.
    EXPECT_EQ(asked, (std::vector<AVCodecID>{AV_CODEC_ID_TIFF, AV_CODEC_ID_TIFF}));
}

TEST(CodecNames, AFormatRegisteredWithoutCodecIsNamedByItsKey)
{
    FormatHelper::FormatMap formats;
    // The key holds a non-ASCII letter, so the name returned for vec also shows that the key's
    // UTF-8 bytes survive.
    formats["Vector \xc3\xa9"] = {"none", {"vec"}, true, {}, true};
    formats["Raster"] = {"bmp", {"ras"}, false, {}, false};
    Vexaro::Lite::ScopedRegistryContent registry(formats);
    EXPECT_EQ(FormatHelperQt::GetDecoderName("", "vec"), "Vector \xc3\xa9");
    EXPECT_EQ(FormatHelperQt::GetEncoderName("", "ras"), "Probably " + Encoder("bmp"));
}

TEST(CodecNames, TheMarkIsTranslatedAtEveryCall)
{
    // Taken before a translator is installed; the last check compares with it again, which would
    // fail if a translated mark were kept between calls.
    const std::string plain = "Probably " + Decoder("png");
    {
        ScopedMapTranslator translator({{{"QObject", "Probably %1"}, "Vermutlich %1"}});
        EXPECT_EQ(FormatHelperQt::GetDecoderName("", "png"), "Vermutlich " + Decoder("png"));
        // A given codec carries no mark, so the translator has nothing to change here.
        EXPECT_EQ(FormatHelperQt::GetDecoderName("png", ""), Decoder("png"));
    }
    {
        // The template goes through QObject's context only.
        ScopedMapTranslator translator({{{"FormatHelperQt", "Probably %1"}, "Vermutlich %1"}});
        EXPECT_EQ(FormatHelperQt::GetDecoderName("", "png"), plain);
    }
    EXPECT_EQ(FormatHelperQt::GetDecoderName("", "png"), plain);
}

} // namespace
} // namespace PhotoUtilTest

// Codec naming and localisation of the light framework.
#include "support/MapTranslator.h"
#include "support/QtPrinting.h"

#include <framework/CodecNaming.h>
#include <framework/Localization.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace PhotoUtilTest {
namespace {

// Compares the framework's codec ids, codec long names and translations with what libavcodec and a
// temporary translator give. The loop over long names asks libavcodec for the expected text at run
// time, looking decoder and encoder up separately, so it needs no fixed strings. Name turns a
// missing codec into an empty string, which is also what the framework has to return for it.
std::string Name(const AVCodec* codec)
{
    return codec ? codec->long_name : "";
}

TEST(LiteCodecNaming, IdsComeFromFfmpegsCodecNames)
{
    struct Case
    {
        const char* textId;
        AVCodecID id;
    };
    // Matching respects case: "png" finds a codec, "PNG" does not. Unknown, empty and "none" ids
    // end in AV_CODEC_ID_NONE rather than an exception.
    const Case cases[] = {{"png", AV_CODEC_ID_PNG},   {"mjpeg", AV_CODEC_ID_MJPEG}, {"targa", AV_CODEC_ID_TARGA},
                          {"webp", AV_CODEC_ID_WEBP}, {"ppm", AV_CODEC_ID_PPM},     {"PNG", AV_CODEC_ID_NONE},
                          {"none", AV_CODEC_ID_NONE}, {"", AV_CODEC_ID_NONE},       {"no-such", AV_CODEC_ID_NONE}};
    for (const Case& c : cases) {
        EXPECT_EQ(Vexaro::CodecIDFromTextID(c.textId), c.id) << c.textId;
    }
}

TEST(LiteCodecNaming, LongNamesAreLibavcodecsDecoderAndEncoderNames)
{
    for (AVCodecID id : {AV_CODEC_ID_PNG, AV_CODEC_ID_MJPEG, AV_CODEC_ID_WEBP, AV_CODEC_ID_GIF, AV_CODEC_ID_XPM,
                         AV_CODEC_ID_SVG, AV_CODEC_ID_NONE}) {
        SCOPED_TRACE(avcodec_get_name(id));
        EXPECT_EQ(Vexaro::DecoderLongNameFromCodec(id), Name(avcodec_find_decoder(id)));
        EXPECT_EQ(Vexaro::EncoderLongNameFromCodec(id), Name(avcodec_find_encoder(id)));
    }
    // Where libavcodec's names differ, so do ours; none gives an empty name.
    EXPECT_NE(Vexaro::DecoderLongNameFromCodec(AV_CODEC_ID_WEBP), Vexaro::EncoderLongNameFromCodec(AV_CODEC_ID_WEBP));
    EXPECT_FALSE(Vexaro::DecoderLongNameFromCodec(AV_CODEC_ID_XPM).empty());
    EXPECT_TRUE(Vexaro::EncoderLongNameFromCodec(AV_CODEC_ID_XPM).empty());
    EXPECT_TRUE(Vexaro::DecoderLongNameFromCodec(AV_CODEC_ID_NONE).empty());
}

TEST(LiteLocalization, TranslatesWithTheDomainAsContext)
{
    // Fetched before the translator exists and used again after it is gone, so Translate has to
    // look the text up on each call.
    const auto core = Vexaro::Core::GetLocalizationManagerForDomain("core");
    EXPECT_EQ(core.Domain(), "core");
    EXPECT_EQ(core.Translate("All Images"), "All Images");
    // The literal is split because "e" is a hex digit and would otherwise become part of the \x9f
    // escape.
    EXPECT_EQ(core.Translate("Gr\xc3\xb6\xc3\x9f"
                             "e"),
              QString::fromUtf8("Gr\xc3\xb6\xc3\x9f"
                                "e"));
    {
        ScopedMapTranslator translator({{{"core", "All Images"}, "Alle Bilder"}});
        EXPECT_EQ(core.Translate("All Images"), "Alle Bilder");
        // The same text under another domain stays untranslated, since the translator's key pairs
        // domain and text.
        EXPECT_EQ(Vexaro::Core::GetLocalizationManagerForDomain("other").Translate("All Images"), "All Images");
    }
    EXPECT_EQ(core.Translate("All Images"), "All Images");
}

} // namespace
} // namespace PhotoUtilTest

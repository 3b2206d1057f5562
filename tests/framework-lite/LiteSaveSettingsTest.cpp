// The light framework's save-settings kinds: the registry's prototypes, and
// Clone, InitFromFormat, InitFromSettings and Describe really carrying values.
#include <framework-lite/SaveSettings.h>
#include <framework/Exception.h>
#include <framework/FormatRegistry.h>

#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

using Vexaro::Lite::ChoiceSaveSetting;
using Vexaro::Lite::IntegerSaveSetting;
using Vexaro::PhotoUtil::FormatHelper;
using Vexaro::PhotoUtil::IFormatSettings;
namespace SettingsId = Vexaro::Lite::SettingsId;
using Settings = boost::intrusive_ptr<IFormatSettings>;

// Exercises the save settings attached to the registry's formats: their ids and defaults, copying,
// and taking over values from a format or from another setting. PrototypeOf returns the registry's
// own shared object, so tests clone it before changing anything; a change to the prototype itself
// would leak into the other tests. Describe, which gives "id=value", is the usual way to observe a
// result.
const Settings& PrototypeOf(const std::string& format, size_t index = 0)
{
    // Both steps throw on failure, the lookup for an unknown format and at() for a missing entry,
    // so a wrong argument never yields a dangling reference.
    return FormatHelper::GetFormatDescription(format, true).second.defaultSettings.at(index).prototype;
}

template <class Kind> boost::intrusive_ptr<Kind> As(const Settings& settings)
{
    // The result shares the object with the argument, so setting a value through it changes the
    // original. A setting of another kind gives a null pointer.
    return boost::intrusive_ptr<Kind>(dynamic_cast<Kind*>(settings.get()));
}

TEST(LiteSaveSettings, FormatsCarryTheirPrototypes)
{
    struct Case
    {
        const char* format;
        const std::string& id;
        // Empty if the setting is linked to no other; WebP's quality names JPEG's.
        const char* linkedId;
        const char* description;
    };
    const Case cases[] = {
        {"JPEG", SettingsId::JpegQuality, "", "JpegQuality=90"},
        {"PNG", SettingsId::PngCompression, "", "PngCompression=6"},
        {"TIFF", SettingsId::TiffCompression, "", "TiffCompression=lzw"},
        {"WebP", SettingsId::WebpQuality, "JpegQuality", "WebpQuality=80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const auto& entries = FormatHelper::GetFormatDescription(c.format, true).second.defaultSettings;
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_TRUE(entries[0].prototype);
        EXPECT_EQ(entries[0].prototype->GetSettingsId(), c.id);
        EXPECT_EQ(entries[0].linkedSettingsId, c.linkedId);
        EXPECT_EQ(entries[0].prototype->Describe(), c.description);
    }
    // Together with the four above, these are all eleven formats that the registry test expects.
    for (const char* format : {"BMP", "GIF", "PBM", "PGM", "PPM", "SVG", "TGA"}) {
        EXPECT_TRUE(FormatHelper::GetFormatDescription(format, true).second.defaultSettings.empty()) << format;
    }
}

TEST(LiteSaveSettings, ACloneIsAnIndependentCopy)
{
    const Settings clone = PrototypeOf("JPEG")->Clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), PrototypeOf("JPEG").get());
    EXPECT_EQ(clone->GetSettingsId(), SettingsId::JpegQuality);
    As<IntegerSaveSetting>(clone)->SetValue(42);
    EXPECT_EQ(clone->Describe(), "JpegQuality=42");
    EXPECT_EQ(PrototypeOf("JPEG")->Describe(), "JpegQuality=90");
    const Settings second = clone->Clone();
    EXPECT_EQ(second->Describe(), "JpegQuality=42");
    // Changing the source after the second clone shows that the two share no value in either
    // direction.
    As<IntegerSaveSetting>(clone)->SetValue(7);
    EXPECT_EQ(second->Describe(), "JpegQuality=42");

    const Settings tiff = PrototypeOf("TIFF")->Clone();
    As<ChoiceSaveSetting>(tiff)->SetValue("none");
    EXPECT_EQ(tiff->Clone()->Describe(), "TiffCompression=none");
    EXPECT_EQ(PrototypeOf("TIFF")->Describe(), "TiffCompression=lzw");
}

TEST(LiteSaveSettings, InitFromFormatTakesTheFormatsValue)
{
    const Settings jpeg = PrototypeOf("JPEG")->Clone();
    As<IntegerSaveSetting>(jpeg)->SetValue(3);
    // The value comes from the format's own prototype, so 3 goes back to 90.
    jpeg->InitFromFormat(FormatHelper::GetFormatDescription("JPEG", true));
    EXPECT_EQ(jpeg->Describe(), "JpegQuality=90");

    // A format without a prototype of this kind leaves the value alone.
    As<IntegerSaveSetting>(jpeg)->SetValue(3);
    jpeg->InitFromFormat(FormatHelper::GetFormatDescription("PNG", true));
    EXPECT_EQ(jpeg->Describe(), "JpegQuality=3");

    const Settings tiff = PrototypeOf("TIFF")->Clone();
    As<ChoiceSaveSetting>(tiff)->SetValue("none");
    tiff->InitFromFormat(FormatHelper::GetFormatDescription("TIFF", true));
    EXPECT_EQ(tiff->Describe(), "TiffCompression=lzw");
}

TEST(LiteSaveSettings, InitFromSettingsCopiesTheValueWithinRange)
{
    const Settings jpeg = PrototypeOf("JPEG")->Clone();
    As<IntegerSaveSetting>(jpeg)->SetValue(55);

    const Settings webp = PrototypeOf("WebP")->Clone();
    // The ids need not match: any integer setting can supply the value, and 55 lies within WebP's
    // range.
    webp->InitFromSettings(jpeg);
    EXPECT_EQ(webp->Describe(), "WebpQuality=55");

    const Settings png = PrototypeOf("PNG")->Clone();
    png->InitFromSettings(jpeg);
    // 55 is above PNG's upper limit, so it is clamped to 9 instead of being refused.
    EXPECT_EQ(png->Describe(), "PngCompression=9");

    const Settings tiff = PrototypeOf("TIFF")->Clone();
    // The other setting's list of choices may differ; what counts is that its current value,
    // "none", is one TIFF knows too.
    const Settings other = new ChoiceSaveSetting("Other", {"none", "zip"}, "none");
    tiff->InitFromSettings(other);
    EXPECT_EQ(tiff->Describe(), "TiffCompression=none");
    EXPECT_EQ(other->Describe(), "Other=none");
}

TEST(LiteSaveSettings, InitFromSettingsRefusesWhatItCannotRead)
{
    const Settings jpeg = PrototypeOf("JPEG")->Clone();
    const Settings tiff = PrototypeOf("TIFF")->Clone();
    const Settings zip = new ChoiceSaveSetting("Other", {"none", "zip"}, "zip");
    EXPECT_THROW(jpeg->InitFromSettings(tiff), Vexaro::Exception);
    EXPECT_THROW(jpeg->InitFromSettings(Settings()), Vexaro::Exception);
    EXPECT_THROW(tiff->InitFromSettings(jpeg), Vexaro::Exception);
    // Both are choice settings, but TIFF does not offer "zip", and a choice has no nearest value
    // to fall back on.
    EXPECT_THROW(tiff->InitFromSettings(zip), Vexaro::Exception);
    // A refused call must leave the target as it was.
    EXPECT_EQ(jpeg->Describe(), "JpegQuality=90");
    EXPECT_EQ(tiff->Describe(), "TiffCompression=lzw");
}

TEST(LiteSaveSettings, ValuesStayWithinTheirKind)
{
    // The arguments are id, minimum, maximum and value. The constructor clamps as SetValue does:
    // 150 becomes 100, and -4 below becomes 0.
    IntegerSaveSetting quality("Q", 0, 100, 150);
    EXPECT_EQ(quality.Value(), 100);
    quality.SetValue(-4);
    EXPECT_EQ(quality.Value(), 0);
    EXPECT_THROW(ChoiceSaveSetting("C", {"a", "b"}, "c"), Vexaro::Exception);
    const boost::intrusive_ptr<ChoiceSaveSetting> choice = new ChoiceSaveSetting("C", {"a", "b"}, "b");
    // Choices respect case, so "A" is refused although "a" is offered, and the earlier "b" stays.
    EXPECT_THROW(choice->SetValue("A"), Vexaro::Exception);
    EXPECT_EQ(choice->Value(), "b");
}

} // namespace
} // namespace PhotoUtilTest

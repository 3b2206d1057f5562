// Filter strings of the open and save dialogs.
#include "CatalogueNames.h"

#include "support/MapTranslator.h"

#include "support/QtPrinting.h"

#include <framework/Exception.h>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>
#include <optional>

namespace PhotoUtilTest {
namespace {

// Builds a record without a codec, as the filter texts checked with it come from a format's name,
// extensions and read-only flag.
FormatHelper::FormatRecord Record(std::vector<std::string> extensions, bool readOnly = false)
{
    FormatHelper::FormatRecord record;
    record.codecId = Vexaro::Conf::IFormatCodec::CODEC_ID_NONE;
    record.extensions = std::move(extensions);
    record.readOnly = readOnly;
    return record;
}

// Formats A (a1, a2) and B (b1, read-only), and the JPEG format for what has no
// format of its own; the all-images group lists a1, a2 and b1.
class WorkedExample : public ::testing::Test
{
protected:
    // In force for the whole of each test using this fixture. Empty has no extensions and X%1
    // carries placeholder-like texts, to exercise the edges of the text building. The group's list
    // is given separately from the formats, so it leaves out jpg, jpeg, %2 and y.
    ScopedRegistryContent m_registry{RegistryContent{{{"A", Record({"a1", "a2"})},
                                                      {"B", Record({"b1"}, true)},
                                                      {FormatHelper::FORMAT_JPEG, Record({"jpg", "jpeg"})},
                                                      {"Empty", Record({})},
                                                      {"X%1", Record({"%2", "y"})}},
                                                     {{IFormatFile::GROUP_ALL_IMAGES, {"a1", "a2", "b1"}}}}};
    // An empty configuration keeps hints and group lists from elsewhere out of the expected texts;
    // tests that need a hint install their own on top.
    ScopedFormatConfig m_config{ConfigContent{}};
};

struct FormatEntryCase
{
    const char* name;
    const char* separator;
    // When true, the patterns are repeated after the closing parenthesis, with the prefix between.
    // When false, the prefix is ignored, which is why some cases pass a P that must not show up.
    bool append;
    const char* prefix;
    const char* expected;
};

class FormatEntry : public WorkedExample, public ::testing::WithParamInterface<FormatEntryCase>
{
};

TEST_P(FormatEntry, DescribesTheFormatAndItsPatterns)
{
    const FormatEntryCase& c = GetParam();
    EXPECT_EQ(FormatHelperQt::GetExtFilterForFormatName(c.name, c.separator, c.append, c.prefix), c.expected);
}

// With format A, separator ";" and prefix "; ", the patterns join to *.a1;*.a2. The entry is then
// the description with these in parentheses, the prefix, and the same patterns once more. In the
// X%1 case the name, patterns, separator and prefix all look like placeholders, so filling a
// template in several passes would replace parts of texts already inserted.
INSTANTIATE_TEST_SUITE_P(Entries, FormatEntry,
                         ::testing::Values(FormatEntryCase{"A", " ", false, " ", "Image A (*.a1 *.a2)"},
                                           FormatEntryCase{"A", ";", false, "P", "Image A (*.a1;*.a2)"},
                                           FormatEntryCase{"A", " ", true, "P", "Image A (*.a1 *.a2)P*.a1 *.a2"},
                                           FormatEntryCase{"A", ";", true, "; ", "Image A (*.a1;*.a2); *.a1;*.a2"},
                                           FormatEntryCase{"A", ", ", true, "", "Image A (*.a1, *.a2)*.a1, *.a2"},
                                           FormatEntryCase{"B", " ", false, " ", "Image B (*.b1)"},
                                           FormatEntryCase{"B", " ", true, "|", "Image B (*.b1)|*.b1"},
                                           // A format without extensions.
                                           FormatEntryCase{"Empty", " ", false, " ", "Image Empty ()"},
                                           FormatEntryCase{"Empty", " ", true, "P", "Image Empty ()P"},
                                           // Texts are placed once, never read again as templates.
                                           FormatEntryCase{"X%1", "%3", true, "%2",
                                                           "Image X%1 (*.%2%3*.y)%2*.%2%3*.y"}));

TEST_F(WorkedExample, AnUnknownFormatNameThrowsTheRegistrysException)
{
    // Caught by hand instead of with EXPECT_THROW, because the exception's content is checked too:
    // it must carry a description. An exception of another type is not caught here and fails the
    // test.
    try {
        FormatHelperQt::GetExtFilterForFormatName("C", " ", false, " ");
        ADD_FAILURE() << "no exception";
    } catch (const Vexaro::Exception& error) {
        EXPECT_NE(boost::get_error_info<Vexaro::TagDescription>(error), nullptr);
    }
}

struct ExtensionCase
{
    const char* extension;
    // Matters only when the owning format is read-only: b1 gives B's entry for opening, but the
    // JPEG entry for saving.
    bool forSaving;
    const char* expected;
};

class ExtensionEntry : public WorkedExample, public ::testing::WithParamInterface<ExtensionCase>
{
};

TEST_P(ExtensionEntry, IsTheEntryOfTheOwningFormatOrJpeg)
{
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension(c.extension, c.forSaving), c.expected);
}

// The complete entries the lookups by extension must return, with a space as separator and no
// patterns appended after the parenthesis.
constexpr const char* kEntryA = "Image A (*.a1 *.a2)";
constexpr const char* kEntryB = "Image B (*.b1)";
constexpr const char* kEntryJpeg = "Image JPEG (*.jpg *.jpeg)";

// A2 finds format A, so the lookup ignores case. An empty extension is treated like one no format
// owns and gives JPEG in place of an error.
INSTANTIATE_TEST_SUITE_P(Extensions, ExtensionEntry,
                         ::testing::Values(ExtensionCase{"a1", false, kEntryA}, ExtensionCase{"a2", true, kEntryA},
                                           ExtensionCase{"A2", false, kEntryA},
                                           // A read-only format is offered as JPEG for saving only.
                                           ExtensionCase{"b1", false, kEntryB}, ExtensionCase{"b1", true, kEntryJpeg},
                                           // An extension no format owns.
                                           ExtensionCase{"zz", false, kEntryJpeg},
                                           ExtensionCase{"zz", true, kEntryJpeg}, ExtensionCase{"", false, kEntryJpeg},
                                           ExtensionCase{"jpeg", true, kEntryJpeg}));

struct OpenDialogCase
{
    const char* hint;
    const char* expected;
};

class OpenImagesDialog : public WorkedExample, public ::testing::WithParamInterface<OpenDialogCase>
{
};

TEST_P(OpenImagesDialog, TitleHintWildcardsAndAllFiles)
{
    // Replaces the fixture's empty configuration for this test. Only the hint is set; the
    // wildcards still come from the registry's group.
    ScopedFormatConfig config(ConfigContent{{}, {{IFormatFile::GROUP_ALL_IMAGES, GetParam().hint}}});
    // A title that occurs nowhere else shows that the translated group name is used, and keeps the
    // cases independent of the real wording.
    ScopedMapTranslator title({{{"core", IFormatFile::GROUP_ALL_IMAGES}, "G"}});
    EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(), GetParam().expected);
}

// An empty hint drops its parentheses altogether, not leaving an empty pair. A hint containing %1
// must appear as it stands.
INSTANTIATE_TEST_SUITE_P(Hints, OpenImagesDialog,
                         ::testing::Values(OpenDialogCase{"", "G (*.a1 *.a2 *.b1);;All Files (*.*)"},
                                           OpenDialogCase{"T", "G (T) (*.a1 *.a2 *.b1);;All Files (*.*)"},
                                           OpenDialogCase{"%1 \xc3\xa9",
                                                          "G (%1 \xc3\xa9) (*.a1 *.a2 *.b1);;All Files (*.*)"}));

TEST_F(WorkedExample, OpenImagesDialogFallsBackToTheConfigurationsList)
{
    // Keeps the formats but removes the groups, so the wildcards can only come from the
    // configuration's list. They are not rebuilt from the formats' extensions, or a1 and a2 would
    // appear.
    ScopedRegistryContent noGroup(RegistryContent{Vexaro::Lite::CurrentRegistryContent().formats, {}});
    ScopedFormatConfig config(ConfigContent{{{IFormatFile::GROUP_ALL_IMAGES, {"c1", "c2"}}}, {}});
    EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(), "All Images (*.c1 *.c2);;All Files (*.*)");
}

struct SaveDialogCase
{
    // A vector keeps the order in which a case lists its formats, so a case can give B before A
    // and still expect A first.
    std::vector<std::pair<std::string, bool>> formats; // name, read-only; each has the extension "e" + name
    const char* expected;
};

class SaveDialog : public ::testing::TestWithParam<SaveDialogCase>
{
};

TEST_P(SaveDialog, ListsTheWritableFormatsInNameOrder)
{
    FormatHelper::FormatMap formats;
    for (const auto& [name, readOnly] : GetParam().formats) {
        // Gives each format an extension of its own, eA for A, so an entry paired with the wrong
        // patterns would be noticed.
        formats[name] = Record({"e" + name}, readOnly);
    }
    ScopedRegistryContent registry(formats);
    EXPECT_EQ(FormatHelperQt::GetExtFilterForSaveDialog(), GetParam().expected);
}

// The ";;" stands only between entries. The cases put the read-only format first, last and on both
// sides, where a separator added too early would be left dangling. With nothing writable the whole
// text is empty.
INSTANTIATE_TEST_SUITE_P(
    Registries, SaveDialog,
    ::testing::Values(SaveDialogCase{{{"A", false}, {"B", true}}, "Image A (*.eA)"},
                      SaveDialogCase{{{"B", false}, {"A", false}}, "Image A (*.eA);;Image B (*.eB)"},
                      SaveDialogCase{{{"C", false}, {"A", false}, {"B", false}},
                                     "Image A (*.eA);;Image B (*.eB);;Image C (*.eC)"},
                      SaveDialogCase{{{"A", true}, {"B", false}, {"C", true}}, "Image B (*.eB)"},
                      SaveDialogCase{{{"A", true}, {"B", false}, {"C", false}}, "Image B (*.eB);;Image C (*.eC)"},
                      SaveDialogCase{{{"A", false}, {"B", false}, {"C", true}}, "Image A (*.eA);;Image B (*.eB)"},
                      SaveDialogCase{{{"A", true}, {"B", true}}, ""}, SaveDialogCase{{}, ""}));

TEST(FiltersOfTheBuiltInRegistry, OfferOnlyWhatCanBeSaved)
{
    // GIF, SVG and TGA are absent here although the open dialog's filter below lists them.
    EXPECT_EQ(FormatHelperQt::GetExtFilterForSaveDialog(),
              "Image BMP (*.bmp);;Image JPEG (*.jpg *.jpeg);;Image PBM (*.pbm);;Image PGM (*.pgm);;"
              "Image PNG (*.png);;Image PPM (*.ppm);;Image TIFF (*.tif *.tiff);;Image WebP (*.webp)");
    EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("gif", false), "Image GIF (*.gif)");
    // GIF cannot be saved, so its extension leads to the JPEG entry here, while the call for
    // opening just above gives GIF's own.
    EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("gif", true), "Image JPEG (*.jpg *.jpeg)");
    // No configuration is installed by this test, so the hint naming the formats is the one
    // already in force.
    EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(),
              "All Images (BMP, GIF, JPEG, PBM, PGM, PNG, PPM, SVG, TGA, TIFF, WebP) (*.bmp *.gif *.jpg *.jpeg "
              "*.pbm *.pgm *.png *.ppm *.svg *.tga *.tif *.tiff *.webp);;All Files (*.*)");
}

// Translations installed or removed between calls show on the next call; the
// patterns are never translated.
TEST_F(WorkedExample, WordsAreTranslatedAtEveryCall)
{
    ScopedFormatConfig config(ConfigContent{{}, {{IFormatFile::GROUP_ALL_IMAGES, "T"}}});
    // Contains *.b1 although B is read-only: that flag limits saving, not opening.
    const QString plainOpen = "All Images (T) (*.a1 *.a2 *.b1);;All Files (*.*)";
    EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(), plainOpen);
    // B is left out as read-only, while Empty stays in with an empty pair of parentheses, because
    // being writable is what counts and not having extensions.
    EXPECT_EQ(FormatHelperQt::GetExtFilterForSaveDialog(), "Image A (*.a1 *.a2);;Image Empty ();;"
                                                           "Image JPEG (*.jpg *.jpeg);;Image X%1 (*.%2 *.y)");
    {
        // The two entries translated as "wrong" are traps: they would surface in the texts below
        // if a pattern or a format's name were ever passed through translation.
        ScopedMapTranslator german({{{"FormatHelperQt", "Image"}, "Bild"},
                                    {{"FormatHelperQt", "All Files"}, "Alle Dateien"},
                                    {{"core", IFormatFile::GROUP_ALL_IMAGES}, "Alle Bilder"},
                                    {{"FormatHelperQt", "*.a1"}, "wrong"},
                                    {{"FormatHelperQt", "A"}, "wrong"}});
        EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(),
                  "Alle Bilder (T) (*.a1 *.a2 *.b1);;Alle Dateien (*.*)");
        EXPECT_EQ(FormatHelperQt::GetExtFilterForFormatName("A", " ", true, " "), "Bild A (*.a1 *.a2) *.a1 *.a2");
        // B is read-only, so this is the JPEG fallback, which must have its word translated like
        // any direct entry.
        EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("b1", true), "Bild JPEG (*.jpg *.jpeg)");
        {
            // The latest translator installed wins, at once.
            ScopedMapTranslator french({{{"FormatHelperQt", "Image"}, "Photo"}});
            // Only "Image" is translated by the inner translator, and its word replaces the German
            // one while it is installed.
            EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("a1", false), "Photo A (*.a1 *.a2)");
        }
        // The inner translator is gone and the German word is back, so neither wording may be
        // cached.
        EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("a1", false), "Bild A (*.a1 *.a2)");
    }
    // With every translator removed, the texts must equal those from the start of the test.
    EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(), plainOpen);
    EXPECT_EQ(FormatHelperQt::GetExtFilterForExtension("a1", false), kEntryA);
}

struct AllImagesTitleCase
{
    // Becomes the test's name through the generator at the end of the table, so each label must be
    // unique and made of letters, digits or underscores.
    const char* label;
    ScopedMapTranslator::Table table;
    const char* title;
};

class AllImagesTitle : public WorkedExample, public ::testing::WithParamInterface<AllImagesTitleCase>
{
};

// The framework's domain "core" names the group first; without its word the
// library's own translation of "All Images" titles it.
TEST_P(AllImagesTitle, ComesFromTheFrameworkOrTheLibrary)
{
    // The hint is the same in every case, so the title is the only part of the text that varies.
    ScopedFormatConfig config(ConfigContent{{}, {{IFormatFile::GROUP_ALL_IMAGES, "T"}}});
    const ScopedMapTranslator translator(GetParam().table);
    EXPECT_EQ(FormatHelperQt::GetExtFilterForOpenImagesDialog(),
              QString::fromUtf8(GetParam().title) + " (T) (*.a1 *.a2 *.b1);;All Files (*.*)");
}

// FrameworkFirst supplies both translations, and the one from "core" must win. Library supplies
// only the library's own, which is used because "core" has no word. With neither, the untranslated
// "All Images" remains.
INSTANTIATE_TEST_SUITE_P(
    Translators, AllImagesTitle,
    ::testing::Values(AllImagesTitleCase{"None", {}, "All Images"},
                      AllImagesTitleCase{"Library", {{{"FormatHelperQt", "All Images"}, "Alle Bilder"}}, "Alle Bilder"},
                      AllImagesTitleCase{
                          "Framework", {{{"core", "All Images"}, "Toutes les images"}}, "Toutes les images"},
                      AllImagesTitleCase{"FrameworkFirst",
                                         {{{"core", "All Images"}, "Toutes les images"},
                                          {{"FormatHelperQt", "All Images"}, "Alle Bilder"}},
                                         "Toutes les images"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace PhotoUtilTest

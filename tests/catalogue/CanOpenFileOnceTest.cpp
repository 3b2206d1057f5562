// The open-file test's lookup text is built once, on the first call that gets
// as far as needing it, from the registry as it is then; it is never refreshed.
// This program owns that process-wide state: its one test runs the steps in order.
#include "CatalogueNames.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

FormatHelper::FormatMap FormatsWith(const std::string& name, const std::string& extension)
{
    FormatHelper::FormatMap formats = Vexaro::Lite::CurrentRegistryContent().formats;
    formats[name].extensions = {extension};
    return formats;
}

TEST(CanOpenFileLookupText, IsBuiltOnceFromTheRegistryOfTheFirstFullCall)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString early = folder.Write("picture.early", "x");
    const QString first = folder.Write("picture.first", "x");
    const QString later = folder.Write("picture.later", "x");
    const QString png = folder.Write("picture.png", "x");
    ASSERT_FALSE(early.isEmpty() || first.isEmpty() || later.isEmpty() || png.isEmpty());

    {
        // Calls that stop before the lookup (no suffix, no file) do not build it.
        ScopedRegistryContent registry({{"Early", {"none", {"early"}, false, {}, false}}});
        EXPECT_FALSE(FormatHelperQt::CanOpenFile(folder.Path("picture")));
        EXPECT_FALSE(FormatHelperQt::CanOpenFile(folder.Path("missing.early")));
    }
    {
        ScopedRegistryContent registry({{"First", {"none", {"first"}, false, {}, false}}});
        EXPECT_TRUE(FormatHelperQt::CanOpenFile(first));
        EXPECT_FALSE(FormatHelperQt::CanOpenFile(early));
    }
    // The built-in registry is back and lists png, but the text stays as built.
    EXPECT_FALSE(FormatHelperQt::CanOpenFile(png));
    EXPECT_TRUE(FormatHelperQt::CanOpenFile(first));
    EXPECT_FALSE(FormatHelperQt::CanOpenFile(early));
    {
        // A format added to the registry after the first call is not seen.
        ScopedRegistryContent registry(FormatsWith("Later", "later"));
        ASSERT_EQ(FormatHelper::GetFormatDescriptionForExtension("later", false).first, "Later");
        EXPECT_FALSE(FormatHelperQt::CanOpenFile(later));
        EXPECT_TRUE(FormatHelperQt::CanOpenFile(first));
    }
}

} // namespace
} // namespace PhotoUtilTest

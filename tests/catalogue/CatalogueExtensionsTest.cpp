// Wildcard lists, the transparency list and the open-file test.
//
// The open-file test keeps its lookup text for the life of the process: in this
// program it is only ever called with the built-in registry in force, so the
// text is built from that. How the text outlives registry changes is checked
// by a program of its own.
#include "CatalogueNames.h"

#include "support/TestFiles.h"

#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace PhotoUtilTest {
namespace {

struct GroupCase
{
    const char* group;
    const char* separator;
    const char* expected; // UTF-8
};

class WildcardList : public ::testing::TestWithParam<GroupCase>
{
protected:
    // Registry groups, and configuration lists that only count where the registry has nothing.
    ScopedRegistryContent m_registry{RegistryContent{{},
                                                     {{"Two", {"e1", "e2"}},
                                                      {"One", {"e"}},
                                                      {"Twice", {"a", "b", "a"}},
                                                      {"Both", {"reg"}},
                                                      {"EmptyInRegistry", {}},
                                                      {"Wide", {"\xc3\xa9t\xc3\xa9", "x%1"}}}}};
    ScopedFormatConfig m_config{ConfigContent{
        {{"Fallback", {"f2", "f1"}}, {"Both", {"conf"}}, {"EmptyInRegistry", {"c"}}, {"Nothing", {}}}, {}}};
};

TEST_P(WildcardList, JoinsTheGroupsWildcards)
{
    const GroupCase& c = GetParam();
    EXPECT_EQ(FormatHelperQt::GetSupportedFormatExtensionsForGroup(c.group, c.separator),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Groups, WildcardList,
    ::testing::Values(GroupCase{"Two", " ", "*.e1 *.e2"}, GroupCase{"One", " ", "*.e"},
                      GroupCase{"Two", ";", "*.e1;*.e2"}, GroupCase{"Twice", " ", "*.a *.b *.a"},
                      // A separator of several characters goes as a whole at the end.
                      GroupCase{"Two", ", ", "*.e1, *.e2"}, GroupCase{"One", " | ", "*.e"},
                      GroupCase{"Two", "", "*.e1*.e2"},
                      // The configuration's list, in its order, only when the registry lists nothing.
                      GroupCase{"Fallback", " ", "*.f2 *.f1"}, GroupCase{"EmptyInRegistry", " ", "*.c"},
                      GroupCase{"Both", " ", "*.reg"},
                      // Nothing anywhere: an empty text, whatever the separator.
                      GroupCase{"Nothing", " ", ""}, GroupCase{"Unknown", " ", ""}, GroupCase{"Unknown", ", ", ""},
                      GroupCase{"Wide", " ", "*.\xc3\xa9t\xc3\xa9 *.x%1"}));

TEST(WildcardListOfTheBuiltInRegistry, ListsEveryFormatsExtensions)
{
    EXPECT_EQ(FormatHelperQt::GetSupportedFormatExtensionsForGroup(IFormatFile::GROUP_ALL_IMAGES, " "),
              "*.bmp *.gif *.jpg *.jpeg *.pbm *.pgm *.png *.ppm *.svg *.tga *.tif *.tiff *.webp");
    EXPECT_EQ(FormatHelperQt::GetSupportedFormatExtensionsForGroup("TIFF", " "), "*.tif *.tiff");
}

struct TransparencyCase
{
    std::vector<std::pair<std::string, bool>> formats; // name, supports transparency
    const char* expected;
};

class TransparencyList : public ::testing::TestWithParam<TransparencyCase>
{
};

TEST_P(TransparencyList, NamesTheFormatsThatKeepTransparency)
{
    FormatHelper::FormatMap formats;
    for (const auto& [name, transparency] : GetParam().formats) {
        formats[name].supportsTransparency = transparency;
    }
    ScopedRegistryContent registry(formats);
    EXPECT_EQ(FormatHelperQt::GetSupportsTransparencyFormats(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Formats, TransparencyList,
                         ::testing::Values(TransparencyCase{{{"A", true}, {"B", false}, {"C", true}}, "A, C"},
                                           TransparencyCase{{{"C", true}, {"B", true}, {"A", true}}, "A, B, C"},
                                           TransparencyCase{{{"A", true}}, "A"},
                                           TransparencyCase{{{"A", false}, {"B", false}}, ""}, TransparencyCase{{}, ""},
                                           TransparencyCase{{{"\xc3\x84%1", true}, {"Z", true}}, "Z, \xc3\x84%1"}));

TEST(TransparencyListOfTheBuiltInRegistry, NamesItsTransparentFormats)
{
    EXPECT_EQ(FormatHelperQt::GetSupportsTransparencyFormats(), "GIF, PNG, SVG, TGA, TIFF, WebP");
}

struct OpenCase
{
    const char* path; // relative to the test's folder
    bool create;      // make the file (or, ending in '/', the folder) first
    bool expected;
};

class CanOpenFile : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(CanOpenFile, AcceptsExistingFilesOfTheAllImagesGroup)
{
    const OpenCase& c = GetParam();
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QString path = *c.path ? folder.Path(QString::fromUtf8(c.path)) : QString();
    if (c.create) {
        if (path.endsWith('/')) {
            ASSERT_TRUE(QDir().mkpath(path));
            path.chop(1);
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            ASSERT_FALSE(folder.Write(QString::fromUtf8(c.path), "not a picture").isEmpty());
        }
    }
    EXPECT_EQ(FormatHelperQt::CanOpenFile(path), c.expected) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Paths, CanOpenFile,
                         ::testing::Values(OpenCase{"photo.jpg", true, true}, OpenCase{"photo.JPG", true, true},
                                           OpenCase{"PHOTO.TiFf", true, true}, OpenCase{"picture.webp", true, true},
                                           // Only the last suffix counts.
                                           OpenCase{"archive.tar.png", true, true},
                                           OpenCase{"archive.png.tar", true, false},
                                           // Whole extensions only.
                                           OpenCase{"photo.pn", true, false}, OpenCase{"photo.ng", true, false},
                                           OpenCase{"photo.jpgx", true, false}, OpenCase{"photo.if", true, false},
                                           // No suffix: no dot, a trailing dot, a dot only in a folder's name.
                                           OpenCase{"photo", true, false}, OpenCase{"photo.", true, false},
                                           OpenCase{"album.png/photo", true, false},
                                           OpenCase{"album.png/photo.", true, false},
                                           OpenCase{"album.v2/photo.png", true, true},
                                           // A suffix spanning two adjacent extensions of the lookup text.
                                           OpenCase{"photo.gif|jpg", true, false},
                                           OpenCase{"photo.tif|tiff", true, false}, OpenCase{"photo.|png", true, false},
                                           // Nothing on disk.
                                           OpenCase{"missing.png", false, false}, OpenCase{"", false, false},
                                           // Only regular files: a folder is no picture.
                                           OpenCase{"folder.png/", true, false}));

#ifndef _WIN32 // FIFOs and /dev/zero are POSIX's
// Whatever a path names after its links must be a regular file: opening a FIFO
// blocks until a writer comes, and a device reads without end.
TEST(CanOpenFileOfSpecialFiles, AcceptsOnlyRegularFilesAfterLinks)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString picture = folder.Write("real.png", "not a picture");
    const QString fifo = folder.Path("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toZero = folder.Path("zero.png");
    ASSERT_TRUE(QFile::link("/dev/zero", toZero));
    const QString toPicture = folder.Path("link.png");
    ASSERT_TRUE(QFile::link(picture, toPicture));
    const QString dangling = folder.Path("dangling.png");
    ASSERT_TRUE(QFile::link(folder.Path("gone.png"), dangling));

    EXPECT_TRUE(FormatHelperQt::CanOpenFile(picture));
    EXPECT_TRUE(FormatHelperQt::CanOpenFile(toPicture));
    EXPECT_FALSE(FormatHelperQt::CanOpenFile(fifo));
    EXPECT_FALSE(FormatHelperQt::CanOpenFile(toZero));
    EXPECT_FALSE(FormatHelperQt::CanOpenFile(dangling));
}
#endif

} // namespace
} // namespace PhotoUtilTest

// load: the picture through the library's loader, written as PNG; every
// failure one line, and nothing written.
#include "ToolRunner.h"

#include "Console.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

class LoadCommand : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    TestFolder m_folder;
    // Opaque, so that no premultiplication can blur the comparison.
    const QImage m_picture = MakePattern(13, 7, QImage::Format_RGB32);
};

TEST_F(LoadCommand, WritesThePictureAsPngAndPrintsItsSize)
{
    for (const char* format : {"PNG", "BMP", "PPM"}) {
        const QString path = m_folder.Save(QStringLiteral("in.") + QString(format).toLower(), m_picture, format);
        ASSERT_FALSE(path.isEmpty());
        const QString out = m_folder.Path("out.png");
        const auto run = RunTool({"load", path, out});
        ASSERT_EQ(run.code, 0) << format << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(Lines(run.err), QStringList{"Image 13x7"});
        EXPECT_EQ(ReadPicture(out), Comparable(m_picture)) << format;
        QFile::remove(out);
    }
}

TEST_F(LoadCommand, WritesToStandardOutputAndTheSizeToStandardError)
{
    const QString path = m_folder.Save("in.png", m_picture, "PNG");
    const auto run = RunTool({"load", path, "-"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(DecodePng(run.out), Comparable(m_picture));
    EXPECT_EQ(Lines(run.err), QStringList{"Image 13x7"});
}

TEST_F(LoadCommand, LoadsAPathWithNonAsciiCharacters)
{
    const QString path = m_folder.Save(QString::fromUtf8("\xc3\xa4pfel \xe2\x82\xac.png"), m_picture, "PNG");
    ASSERT_FALSE(path.isEmpty());
    const auto run = RunTool({"load", path, m_folder.Path("out.png")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadPicture(m_folder.Path("out.png")), Comparable(m_picture));
}

struct LoadFailure
{
    const char* label;
    // Prepares the folder; returns {PATH, OUT}.
    std::function<std::pair<QString, QString>(const TestFolder&, const QImage&)> prepare;
    const char* message; // the error line starts "photoutil: load: " and then contains this
};

class LoadCommandFails : public ::testing::TestWithParam<LoadFailure>
{
};

TEST_P(LoadCommandFails, WithOneLineAndLeavesTheOutputAlone)
{
    const LoadFailure& c = GetParam();
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const auto [path, out] = c.prepare(folder, MakePattern(5, 4, QImage::Format_RGB32));
    // An existing OUT must survive a failed load unchanged.
    const bool outIsFile = !QFileInfo(out).isDir() && QFileInfo(out).dir().exists();
    if (outIsFile) {
        ASSERT_FALSE(folder.Write(QFileInfo(out).fileName(), "keep").isEmpty());
    }

    const auto run = RunTool({"load", path, out});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    const QStringList lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1) << run.err;
    EXPECT_TRUE(lines.first().startsWith("photoutil: load: ")) << run.err;
    EXPECT_TRUE(lines.first().contains(QString::fromUtf8(c.message))) << run.err;
    if (outIsFile) {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("keep"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCommandFails,
    ::testing::Values(
        LoadFailure{"MissingFile",
                    [](const TestFolder& f, const QImage&) {
                        return std::pair{f.Path("gone.png"), f.Path("out.png")};
                    },
                    "gone.png' does not exist"},
        LoadFailure{"Directory",
                    [](const TestFolder& f, const QImage&) {
                        QDir(f.Path("")).mkdir("sub.png");
                        return std::pair{f.Path("sub.png"), f.Path("out.png")};
                    },
                    "sub.png' is a directory"},
        LoadFailure{"DamagedFile",
                    [](const TestFolder& f, const QImage& picture) {
                        return std::pair{f.Write("bad.png", Encode(picture, "PNG").left(40)), f.Path("out.png")};
                    },
                    "cannot read an image from '"},
        LoadFailure{"NotAnImage",
                    [](const TestFolder& f, const QImage&) {
                        return std::pair{f.Write("text.png", "plain words, no picture"), f.Path("out.png")};
                    },
                    "cannot read an image from '"},
        LoadFailure{"OutputFolderMissing",
                    [](const TestFolder& f, const QImage& picture) {
                        return std::pair{f.Save("in.png", picture, "PNG"), f.Path("no/such/folder/out.png")};
                    },
                    "cannot write '"},
        LoadFailure{"OutputIsAFolder",
                    [](const TestFolder& f, const QImage& picture) {
                        return std::pair{f.Save("in.png", picture, "PNG"), f.Path("")};
                    },
                    "it is a directory"}),
    [](const auto& info) { return std::string(info.param.label); });

// The reason comes from the loader's own record, so it is never empty.
TEST(LoadCommandReason, CarriesTheLoadersWords)
{
    TestFolder folder;
    const QString path = folder.Write("text.png", "plain words, no picture");
    const auto run = RunTool({"load", path, folder.Path("out.png")});
    ASSERT_EQ(run.code, 1);
    const QString line = Lines(run.err).value(0);
    const QString prefix = "photoutil: load: cannot read an image from '" + path + "': ";
    ASSERT_TRUE(line.startsWith(prefix)) << run.err;
    EXPECT_GT(line.size(), prefix.size()) << run.err;
    EXPECT_FALSE(QFileInfo::exists(folder.Path("out.png")));
}

struct ReadErrorCase
{
    const char* label;
    int error;
    const char* message;
};

class ReadErrorText : public ::testing::TestWithParam<ReadErrorCase>
{
};

// What a failed open or stat says, for each errno the tool tells apart.
TEST_P(ReadErrorText, NamesTheCause)
{
    EXPECT_EQ(PhotoUtilTool::DescribeReadError("in.png", GetParam().error), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReadErrorText,
    ::testing::Values(ReadErrorCase{"Missing", ENOENT, "'in.png' does not exist"},
                      ReadErrorCase{"PathPartNotAFolder", ENOTDIR,
                                    "'in.png' does not exist (something on its path is not a directory)"},
                      ReadErrorCase{"Denied", EACCES, "cannot read 'in.png': permission denied"},
                      ReadErrorCase{"NotPermitted", EPERM, "cannot read 'in.png': permission denied"},
                      ReadErrorCase{"Folder", EISDIR, "'in.png' is a directory"},
                      ReadErrorCase{"Other", EIO, "cannot read 'in.png': Input/output error"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LoadCommandInput, NotARegularFileIsSaidSo)
{
    const auto run = RunTool({"load", "/dev/null", "-"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(Lines(run.err), QStringList{"photoutil: load: '/dev/null' is not a regular file"});
}

} // namespace
} // namespace PhotoUtilTest

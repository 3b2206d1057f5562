// load: the picture through the library's loader, written as PNG; every
// failure one line, and nothing written.
#include "ToolRunner.h"

#include "Console.h"

#include "clipboard/HandMadePictures.h"
#include "support/TestFiles.h"

#include <PhotoUtil/Clipboard/Png/PngEncoder_p.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace PhotoUtilTest {
namespace {

// Drives the tool's load command, and copy where both share a rule, through RunTool, then judges
// the exit code, both output streams and the file left behind. The fixture gives its tests a fresh
// folder and one opaque picture. The parameterised suites keep their inputs and expected texts in
// case structs, and swap placeholders such as OUT for real paths inside the test, because the
// folder does not exist yet when the cases are built. Successful runs decode what was written and
// compare pixels, while failing runs expect code 1, one error line and no picture.
// DescribeReadError and ReadInput are also called directly.
class LoadCommand : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works with paths in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    TestFolder m_folder;
    // Opaque, so that no premultiplication can blur the comparison.
    const QImage m_picture = MakePattern(13, 7, QImage::Format_RGB32);
};

TEST_F(LoadCommand, WritesThePictureAsPngAndPrintsItsSize)
{
    // All three formats are lossless, so the pixels read back from out.png can be compared
    // exactly, whichever format went in.
    for (const char* format : {"PNG", "BMP", "PPM"}) {
        const QString path = m_folder.Save(QStringLiteral("in.") + QString(format).toLower(), m_picture, format);
        ASSERT_FALSE(path.isEmpty());
        const QString out = m_folder.Path("out.png");
        const auto run = RunTool({"load", path, out});
        ASSERT_EQ(run.code, 0) << format << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(Lines(run.err), QStringList{"Image 13x7"});
        EXPECT_EQ(ReadPicture(out), Comparable(m_picture)) << format;
        // The next format writes to the same name. Without the removal, a run that wrote nothing
        // could still pass on the picture left by the format before it.
        QFile::remove(out);
    }
}

TEST_F(LoadCommand, WritesToStandardOutputAndTheSizeToStandardError)
{
    // With "-" as the output, the bytes on standard output must be a complete PNG. The size line
    // therefore has to stay on the other stream: one line of text mixed in would spoil the picture
    // for whatever reads the pipe.
    const QString path = m_folder.Save("in.png", m_picture, "PNG");
    const auto run = RunTool({"load", path, "-"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(DecodePng(run.out), Comparable(m_picture));
    EXPECT_EQ(Lines(run.err), QStringList{"Image 13x7"});
}

struct EncoderCase
{
    const char* label;
    QStringList arguments; // OUT: a file of the folder; the picture comes on standard input
    const char* format;    // what Qt's reader finds in the output
    // The expected rise of PngEncodeCount over one run: 1 when the output is PNG, 0 for BMP. The
    // test reads the counter in its own process, so this works because RunTool runs the command
    // there too.
    uint64_t encodes;      // by the library's PNG writer
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in a second Test base.
class LoadCommandWrites : public LoadCommand, public ::testing::WithParamInterface<EncoderCase>
{
};

// PNG is written by the library's own encoder, the one its copies serve;
// other formats by Qt's writers. Either way with the picture's own pixels.
TEST_P(LoadCommandWrites, PngThroughTheLibrarysEncoder)
{
    const EncoderCase& c = GetParam();
    QStringList arguments;
    for (const QString& argument : c.arguments) {
        arguments << (argument == "OUT" ? m_folder.Path("out") : argument);
    }
    // The counter goes on counting across tests, so its value before the run is kept and just the
    // difference is compared.
    const uint64_t before = Vexaro::PhotoUtil::PngEncodeCount();
    // BMP goes in, not PNG, so a PNG at the output cannot be the input bytes handed through: the
    // picture must have been decoded and encoded again.
    const auto run = RunTool(arguments, Encode(m_picture, "BMP").toStdString());
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Vexaro::PhotoUtil::PngEncodeCount() - before, c.encodes);
    // The file is named "out" without a suffix, so the reader has to find the format from the
    // content, and the tool gets no hint from the name either. The format is asked for before
    // read() takes the picture.
    QImageReader reader(m_folder.Path("out"));
    EXPECT_EQ(reader.format(), QByteArray(c.format));
    EXPECT_EQ(Comparable(reader.read()), Comparable(m_picture));
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadCommandWrites,
                         ::testing::Values(EncoderCase{"PngByDefault", {"load", "-", "OUT"}, "png", 1},
                                           EncoderCase{"PngAsked", {"load", "-", "OUT", "-t", "image/png"}, "png", 1},
                                           EncoderCase{"BmpAsked", {"load", "-", "OUT", "-t", "bmp"}, "bmp", 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoadCommand, LoadsAPathWithNonAsciiCharacters)
{
    // The name is given as UTF-8 bytes: an a with umlaut, which Latin-1 also has, and the euro
    // sign, which it lacks. A path squeezed through Latin-1 on its way to the loader would lose
    // the second one and the file would not be found.
    const QString path = m_folder.Save(QString::fromUtf8("\xc3\xa4pfel \xe2\x82\xac.png"), m_picture, "PNG");
    ASSERT_FALSE(path.isEmpty());
    const auto run = RunTool({"load", path, m_folder.Path("out.png")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadPicture(m_folder.Path("out.png")), Comparable(m_picture));
}

struct LoadFailure
{
    // Becomes the test's name through the lambda at the suite's end, so it has to be unique in the
    // suite and made of letters and digits.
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
    // The case lays out its files first. The "keep" file is written after that, since whether it
    // can exist depends on the output path the case returned.
    const auto [path, out] = c.prepare(folder, MakePattern(5, 4, QImage::Format_RGB32));
    // An existing OUT must survive a failed load unchanged.
    const bool outIsFile = !QFileInfo(out).isDir() && QFileInfo(out).dir().exists();
    if (outIsFile) {
        // The file is written by its bare name into the test's folder, so it is the same file as
        // OUT only while the cases put OUT directly in that folder. The two cases whose output
        // cannot be a file skip this step and the check at the end.
        ASSERT_FALSE(folder.Write(QFileInfo(out).fileName(), "keep").isEmpty());
    }

    const auto run = RunTool({"load", path, out});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    const QStringList lines = Lines(run.err);
    // Fatal, because the lines below take the first entry, which an empty list does not have.
    ASSERT_EQ(lines.size(), 1) << run.err;
    EXPECT_TRUE(lines.first().startsWith(PHOTOUTIL_TOOL_NAME ": load: ")) << run.err;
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
                        // The directory carries an image suffix, so the refusal has to come from
                        // what the path is and not from how it is named.
                        QDir(f.Path("")).mkdir("sub.png");
                        return std::pair{f.Path("sub.png"), f.Path("out.png")};
                    },
                    "sub.png' is a directory"},
        LoadFailure{"DamagedFile",
                    [](const TestFolder& f, const QImage& picture) {
                        // Forty bytes hold the 8 byte signature, the 25 byte header chunk and 7
                        // bytes of the next chunk. The size can thus still be read and the failure
                        // comes when the pixels are decoded, unlike the plain text of the next
                        // case, which fails at the signature.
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
                        // An empty name gives the folder itself, so the picture is readable and
                        // the output is the sole reason to fail.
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
    // value(0) gives an empty string when there is no line, so a silent failure ends at the prefix
    // check below instead of reading past the list.
    const QString line = Lines(run.err).value(0);
    const QString prefix = PHOTOUTIL_TOOL_NAME ": load: cannot read an image from '" + path + "': ";
    ASSERT_TRUE(line.startsWith(prefix)) << run.err;
    // A line longer than its prefix has some reason after the colon. The wording is left open, so
    // a change in the loader's texts does not break this test.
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
    // The errno is passed in directly, so causes such as EIO need no real file or device that
    // fails that way.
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

// Standard input is read up to a bound and no further: an endless one ends
// in one line (the bound of a picture follows from the decode budget).
TEST(LoadCommandInput, ReadsStandardInputUpToTheBoundAndNoFurther)
{
    using PhotoUtilTool::ReadInput;
    std::ostringstream out;
    std::ostringstream err;
    constexpr qint64 Limit = 100000;
    // A block boundary that falls on the limit, and one that does not.
    for (const qint64 size : {Limit, Limit - 1, qint64{64 * 1024}, qint64{3 * 64 * 1024 + 5}}) {
        std::string text(static_cast<size_t>(size), '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            // The pattern repeats after 251 bytes, which does not divide 65536: each 64 KiB block
            // starts 25 places further on in it. A block lost, doubled or put in the wrong place
            // therefore shows in the comparison, which a pattern of period 256 would hide.
            text[i] = static_cast<char>(i * 7 % 251);
        }
        std::istringstream in(text);
        const PhotoUtilTool::Console console{in, out, err};
        QByteArray bytes;
        const QString problem = ReadInput(console, "-", bytes, size > Limit ? 1 << 20 : Limit);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        EXPECT_EQ(bytes.toStdString(), text) << size;
    }
    // One byte too many is the tightest case past the bound, and a whole block too many is the
    // loose one. Both must fail with the same text, since the message names the bound and not the
    // size found.
    for (const qint64 size : {Limit + 1, Limit + 64 * 1024}) {
        std::istringstream in(std::string(static_cast<size_t>(size), 'x'));
        const PhotoUtilTool::Console console{in, out, err};
        // The buffer starts with content so that the check below can tell that a refused input
        // leaves the caller's bytes alone, with no part of the input in them.
        QByteArray bytes("kept");
        EXPECT_EQ(ReadInput(console, "-", bytes, Limit, ", and why"),
                  "standard input holds more than 100000 bytes, and why");
        EXPECT_EQ(bytes, "kept");
    }
    EndlessInput endless;
    const PhotoUtilTool::Console console{endless, out, err};
    QByteArray bytes;
    EXPECT_EQ(ReadInput(console, "-", bytes, Limit), "standard input holds more than 100000 bytes");
    // Reading in blocks may overshoot the bound, so two blocks of slack are allowed: fewer than
    // 100000 + 131072 = 231072 bytes may be taken from the stream.
    EXPECT_LT(endless.Given(), Limit + 2 * 64 * 1024);
}

struct BoundCase
{
    const char* label;
    QStringList arguments;
    const char* message; // the one error line
};

class StandardInputPastTheBound : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(StandardInputPastTheBound, EndsInOneLine)
{
    const BoundCase& c = GetParam();
    // The stream has no end, so a command that read to the end before checking the size would not
    // return. Given() then shows how much was really taken.
    EndlessInput endless;
    const auto run = RunTool(c.arguments, endless);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(Lines(run.err), QStringList{QString::fromUtf8(c.message)});
    // 16 MiB and 16 bytes a pixel: the bound of a picture within 100 pixels.
    EXPECT_LT(endless.Given(), 16 * 1024 * 1024 + 1600 + 2 * 64 * 1024);
}

// The number in both messages follows from the budget: 16 * 1024 * 1024 = 16777216, plus 16 bytes
// for each of 100 pixels, gives 16778816. Changing the budget in the arguments means working out
// the messages and the bound in the test again.
INSTANTIATE_TEST_SUITE_P(
    Commands, StandardInputPastTheBound,
    ::testing::Values(BoundCase{"Load",
                                {"--decode-budget", "100", "load", "-", "-"},
                                PHOTOUTIL_TOOL_NAME
                                ": load: standard input holds more than 16778816 bytes, more than a picture "
                                "within the decode budget of 100 pixels takes (--decode-budget unlimited lifts it)"},
                      BoundCase{"Copy",
                                {"--decode-budget", "100", "copy", "-", "--serve", "0"},
                                PHOTOUTIL_TOOL_NAME
                                ": copy: standard input holds more than 16778816 bytes, more than a picture "
                                "within the decode budget of 100 pixels takes (--decode-budget unlimited lifts it)"}),
    [](const auto& info) { return std::string(info.param.label); });

// A PNG of the picture whose header declares another size: Qt's reader tells
// the size from the header alone, and decoding it would take what it declares.
QByteArray DeclaringSize(QByteArray png, uint32_t width, uint32_t height)
{
    // The 8 byte signature, the chunk's length and its type take 16 bytes, so the width starts at
    // 16 and the height at 20, both with the high byte first. For 23000, which is 0x59D8, the loop
    // writes 00 00 59 D8.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    // The checksum covers bytes 12 to 28 and is stored from 29 on, so it has to be computed after
    // the new size is in place. With the old checksum a reader could reject the header as damaged
    // and the size check would not be reached.
    const uint32_t crc = Crc32(png.mid(12, 17)); // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

struct BudgetCase
{
    const char* label;
    // The default budget is 268435456 pixels, while 23000 * 23000 is 529000000. At 4 bytes a
    // pixel, decoding that would ask for about 2.1 GB.
    const char* budget; // --decode-budget, or nullptr for the default
    bool bomb;          // the picture declares 23000x23000 pixels, else it is 13x7
    // The command's arguments; PATH stands for the picture's file, OUT for a
    // file of the folder, and "-" reads the picture from standard input.
    QStringList arguments;
    const char* message; // what the one error line holds after "photoutil: COMMAND: "
};

class PictureOverTheDecodeBudget : public ::testing::TestWithParam<BudgetCase>
{
};

// The tool decodes no picture the library's paste would refuse, and says how
// to lift the budget.
TEST_P(PictureOverTheDecodeBudget, IsRefusedBeforeDecoding)
{
    const BudgetCase& c = GetParam();
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QImage picture = MakePattern(13, 7, QImage::Format_RGB32);
    const QByteArray png = c.bomb ? DeclaringSize(Encode(picture, "PNG"), 23000, 23000) : Encode(picture, "PNG");
    const QString path = folder.Write("in.png", png);
    // The budget is a global option, so it goes in front of the command. The command's own name is
    // later taken from c.arguments, whose first entry it remains.
    QStringList arguments = c.budget != nullptr ? QStringList{"--decode-budget", c.budget} : QStringList{};
    for (const QString& argument : c.arguments) {
        arguments << (argument == "PATH" ? path : argument == "OUT" ? folder.Path("out.png") : argument);
    }
    // Any "-" counts as reading standard input. That holds while no case reads PATH and writes to
    // "-": such a case would expect the wrong description of the picture in the message.
    const bool fromInput = c.arguments.contains("-");
    const auto run = RunTool(arguments, fromInput ? png.toStdString() : std::string());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    const QString where = fromInput ? QStringLiteral("the picture on standard input") : "'" + path + "'";
    EXPECT_EQ(Lines(run.err), QStringList{PHOTOUTIL_TOOL_NAME ": " + c.arguments.first() + ": " + where + " " +
                                          QString::fromUtf8(c.message)});
    EXPECT_FALSE(QFileInfo::exists(folder.Path("out.png")));
}

// The picture has 13 * 7 = 91 pixels, so a budget of 90 is exceeded by just one.
const char* const OverNinety =
    "is 13x7 pixels, more than the decode budget of 90 pixels (--decode-budget unlimited lifts it)";
const char* const BombOverDefault =
    "is 23000x23000 pixels, more than the decode budget of 268435456 pixels (--decode-budget unlimited lifts it)";

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureOverTheDecodeBudget,
    ::testing::Values(
        BudgetCase{"LoadFile", "90", false, {"load", "PATH", "OUT"}, OverNinety},
        BudgetCase{"LoadStandardInput", "90", false, {"load", "-", "-"}, OverNinety},
        BudgetCase{"CopyFile", "90", false, {"copy", "PATH", "--serve", "0"}, OverNinety},
        BudgetCase{"CopyStandardInput", "90", false, {"copy", "-", "--serve", "0"}, OverNinety},
        BudgetCase{"BombLoaded", nullptr, true, {"load", "PATH", "OUT"}, BombOverDefault},
        BudgetCase{"BombCopied", nullptr, true, {"copy", "PATH", "--serve", "0"}, BombOverDefault},
        BudgetCase{"BombCopiedFromStandardInput", nullptr, true, {"copy", "-", "--serve", "0"}, BombOverDefault}),
    [](const auto& info) { return std::string(info.param.label); });

// A container is measured by the picture its reader decodes: an icon whose
// directory says 256x256 around a PNG that declares 23000x23000.
TEST(PictureOverTheDecodeBudgetInsideAContainer, IsRefusedByThePictureInside)
{
    TestFolder folder;
    // The directory's 256x256 is 65536 pixels, far within the default budget, so a check that
    // trusted the directory would let the icon pass. The message then has to name the inner size,
    // and says "holds a picture of" instead of "is".
    const QString path = folder.Write("icon.ico", IconAround(DeclaringPng(23000, 23000), 256, 256));
    for (const QStringList& command :
         {QStringList{"load", path, folder.Path("out.png")}, QStringList{"copy", path, "--serve", "0"}}) {
        const auto run = RunTool(command);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_EQ(Lines(run.err), QStringList{PHOTOUTIL_TOOL_NAME ": " + command.first() + ": '" + path +
                                              "' holds a picture of 23000x23000 pixels, more than the decode budget "
                                              "of 268435456 pixels (--decode-budget unlimited lifts it)"});
    }
    const auto fromInput =
        RunTool({"load", "-", folder.Path("out.png")}, IconAround(DeclaringPng(23000, 23000), 256, 256).toStdString());
    EXPECT_EQ(fromInput.code, 1);
    EXPECT_EQ(Lines(fromInput.err),
              QStringList{PHOTOUTIL_TOOL_NAME
                          ": load: the picture on standard input holds a picture of 23000x23000 pixels, more "
                          "than the decode budget of 268435456 pixels (--decode-budget unlimited lifts it)"});
    EXPECT_FALSE(QFileInfo::exists(folder.Path("out.png")));
}

TEST(PictureWithinTheDecodeBudget, LoadsAtTheBudgetAndWithoutOne)
{
    TestFolder folder;
    const QImage picture = MakePattern(13, 7, QImage::Format_RGB32);
    const QString path = folder.Save("in.png", picture, "PNG");
    // 91 is exactly 13 * 7, so together with the refusal at 90 this fixes the limit as inclusive.
    // "unlimited" is the word the error lines recommend, so it has to be accepted here.
    for (const char* budget : {"91", "unlimited"}) {
        const auto run = RunTool({"--decode-budget", budget, "load", path, "-"});
        ASSERT_EQ(run.code, 0) << budget << ": " << run.err;
        EXPECT_EQ(DecodePng(run.out), Comparable(picture)) << budget;
    }
}

TEST(LoadCommandInput, NotARegularFileIsSaidSo)
{
    // The device opens and reads as empty, so without a check of the file's kind the complaint
    // would be about an unreadable image.
    const auto run = RunTool({"load", "/dev/null", "-"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(Lines(run.err), QStringList{PHOTOUTIL_TOOL_NAME ": load: '/dev/null' is not a regular file"});
}

} // namespace
} // namespace PhotoUtilTest

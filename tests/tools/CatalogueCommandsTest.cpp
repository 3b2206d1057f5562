// The catalogue commands print what the library answers, labelled, and fail
// with one line where there is nothing to answer.
#include "ToolRunner.h"

#include "Console.h"
#include "support/TestFiles.h"

#include <PhotoUtil/FormatHelperQt.h>
#include <framework/FormatRegistry.h>

#include <QDir>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::FormatHelper;
using Vexaro::PhotoUtil::FormatHelperQt;

TEST(FormatsCommand, PrintsTheThreeTextsLabelled)
{
    // The expected texts come from the same library calls, so this checks the labels, the order
    // and the exit code, not which formats the filters hold.
    const auto run = RunTool({"formats"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Lines(run.out), QStringList({"Open filter: " + FormatHelperQt::GetExtFilterForOpenImagesDialog(),
                                           "Save filter: " + FormatHelperQt::GetExtFilterForSaveDialog(),
                                           "Transparency: " + FormatHelperQt::GetSupportsTransparencyFormats()}));
    EXPECT_TRUE(run.err.empty()) << run.err;
}

// One run of can-open. Paths and answers are parallel: the test indexes answers by the position in
// paths, so answers must be at least as long.
struct CanOpenCase
{
    const char* label;
    std::vector<const char*> files; // created in the folder before the run
    std::vector<const char*> paths; // given on the command line, relative to the folder
    std::vector<const char*> answers;
    int code;
};

class CanOpenCommand : public ::testing::TestWithParam<CanOpenCase>
{
};

TEST_P(CanOpenCommand, AnswersEveryPathInOrder)
{
    const CanOpenCase& c = GetParam();
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    for (const char* file : c.files) {
        // The content is PNG whatever the name says, so c.jpg holds PNG data, and the file named
        // plain is a valid picture whose expected "no" can only come from its missing suffix.
        ASSERT_FALSE(folder.Save(file, MakePattern(4, 3), "PNG").isEmpty());
    }
    QStringList arguments{"can-open"};
    QStringList expected;
    for (size_t i = 0; i < c.paths.size(); ++i) {
        const QString path = folder.Path(c.paths[i]);
        arguments << path;
        // The tool is expected to echo the path just as it was given, here the full path in the
        // folder, followed by the answer.
        expected << path + ": " + c.answers[i];
    }
    const auto run = RunTool(arguments);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(Lines(run.out), expected);
}

// One "no" is enough for exit code 1, even between two "yes" answers as in MixedKeepsOrder. The
// labels become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanOpenCommand,
    ::testing::Values(
        CanOpenCase{"OneImage", {"a.png"}, {"a.png"}, {"yes"}, 0},
        CanOpenCase{"UpperCaseSuffix", {"b.PNG"}, {"b.PNG"}, {"yes"}, 0},
        CanOpenCase{"Missing", {}, {"gone.png"}, {"no"}, 1}, CanOpenCase{"NoSuffix", {"plain"}, {"plain"}, {"no"}, 1},
        CanOpenCase{"MixedKeepsOrder", {"a.png", "c.jpg"}, {"a.png", "gone.png", "c.jpg"}, {"yes", "no", "yes"}, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CodecNameCommand, PrintsDecoderAndEncoderOfTheExtensionOrTheCodec)
{
    // An empty codec leaves the option out. The pair xyz and png shows that a named codec is
    // enough for an extension that fails alone, and png with mjpeg gives both at once.
    for (const auto& [extension, codec] :
         {std::pair<QString, QString>{"png", ""}, {"jpg", ""}, {"xyz", "png"}, {"png", "mjpeg"}}) {
        QStringList arguments{"codec-name", extension};
        if (!codec.isEmpty()) {
            arguments << "--codec" << codec;
        }
        const auto run = RunTool(arguments);
        ASSERT_EQ(run.code, 0) << run.err;
        // The library takes the codec first and the extension second, the reverse of the command
        // line.
        const std::string decoder = FormatHelperQt::GetDecoderName(codec.toStdString(), extension.toStdString());
        const std::string encoder = FormatHelperQt::GetEncoderName(codec.toStdString(), extension.toStdString());
        // Without this check an empty name on both sides would compare equal.
        EXPECT_FALSE(decoder.empty());
        EXPECT_EQ(Lines(run.out), QStringList({"Decoder: " + QString::fromStdString(decoder),
                                               "Encoder: " + QString::fromStdString(encoder)}))
            << arguments.join(' ').toStdString();
    }
}

TEST(CodecNameCommand, FailsWhenNothingNamesACodec)
{
    // No --codec is given here, so the extension is all the command can go by.
    const auto unknownExtension = RunTool({"codec-name", "nosuchext"});
    EXPECT_EQ(unknownExtension.code, 1);
    EXPECT_TRUE(unknownExtension.out.empty());
    EXPECT_EQ(Lines(unknownExtension.err),
              QStringList{PHOTOUTIL_TOOL_NAME ": codec-name: no format owns the extension 'nosuchext'"});
}

// A format of the registry with save settings, and one without.
std::string FindExtension(bool withSettings)
{
    for (auto it = FormatHelper::begin(); it != FormatHelper::end(); ++it) {
        // The inequality picks either kind: with withSettings true, empty() must be false, and
        // with false it must be true. Formats without extensions are passed over first, since
        // front() needs an element.
        if (!it->second.extensions.empty() && it->second.defaultSettings.empty() != withSettings) {
            return it->second.extensions.front();
        }
    }
    // Empty when the registry has no such format; the callers assert on that before they run the
    // tool.
    return {};
}

TEST(SaveSettingsCommand, PrintsOneObjectALine)
{
    const std::string extension = FindExtension(true);
    ASSERT_FALSE(extension.empty()) << "the registry has no format with save settings";
    const auto run = RunTool({"save-settings", QString::fromStdString(extension)});
    ASSERT_EQ(run.code, 0) << run.err;
    QStringList expected;
    // Each settings object is expected as one line, its Describe() text, in the order the library
    // returns them.
    for (const auto& settings : FormatHelperQt::SetSaveSettings(extension, {})) {
        expected << QString::fromStdString(settings->Describe());
    }
    // Without this check a library that returns nothing and a tool that prints nothing would agree
    // and pass.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(Lines(run.out), expected);
}

TEST(SaveSettingsCommand, SaysSoWhenTheFormatHasNone)
{
    const std::string extension = FindExtension(false);
    ASSERT_FALSE(extension.empty()) << "the registry has no format without save settings";
    const auto run = RunTool({"save-settings", QString::fromStdString(extension)});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.empty());
    // A report, not an error line: the answer is that there are none.
    ASSERT_EQ(Lines(run.err).size(), 1);
    // Only the two ends are compared, because the middle depends on which format FindExtension
    // happened to pick.
    EXPECT_TRUE(Lines(run.err).first().startsWith("The format ")) << run.err;
    EXPECT_TRUE(Lines(run.err).first().endsWith("has no save settings")) << run.err;
    // With -q the report goes away but the exit code stays 0.
    const auto quiet = RunTool({"-q", "save-settings", QString::fromStdString(extension)});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
}

// A user may type the extension with its dot.
TEST(CatalogueCommands, TakeTheExtensionWithOrWithoutItsDot)
{
    // A format with save settings is used so that save-settings has lines on standard output to
    // compare.
    const std::string extension = FindExtension(true);
    ASSERT_FALSE(extension.empty());
    for (const char* command : {"codec-name", "save-settings"}) {
        const auto plain = RunTool({command, QString::fromStdString(extension)});
        const auto dotted = RunTool({command, QString::fromStdString("." + extension)});
        // The plain run has to succeed first, as it is the reference for the dotted one.
        ASSERT_EQ(plain.code, 0) << plain.err;
        EXPECT_EQ(dotted.code, 0) << dotted.err;
        EXPECT_EQ(dotted.out, plain.out) << command;
        EXPECT_EQ(dotted.err, plain.err) << command;
    }
}

TEST(SaveSettingsCommand, FailsForAnExtensionNoFormatOwns)
{
    const auto run = RunTool({"save-settings", "nosuchext"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    // The tool name is a string literal joined to the text at compile time. The message has the
    // form codec-name uses, with this command's own name in it.
    EXPECT_EQ(Lines(run.err),
              QStringList{PHOTOUTIL_TOOL_NAME ": save-settings: no format owns the extension 'nosuchext'"});
}

} // namespace
} // namespace PhotoUtilTest

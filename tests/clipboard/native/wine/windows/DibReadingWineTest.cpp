// Bitmaps another process put on the real clipboard, read into frames through
// both formats: the one put and the one the system made from it.

#include "BlockChecks.h"
#include "HelperProcess.h"
#include "RecordingClipboardApi.h"

#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"
#include "PhotoUtil/Clipboard/Native/DibReader_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::Native::ClipboardLock;
using Vexaro::PhotoUtil::Native::ReadDibFormat;
namespace Native = Vexaro::PhotoUtil::Native;

constexpr uint32_t CfDib = Native::CF_DIB_FORMAT;
constexpr uint32_t CfDibV5 = Native::CF_DIBV5_FORMAT;
constexpr uint32_t Rgb = 0;
constexpr uint32_t BitFields = 3;

// What reading one format must give.
enum class Outcome
{
    Picture,    // a frame with the pixels that were put
    ShortBlock, // refused: the block is smaller than its header describes
    Refused,    // refused: a layout the reading does not convert
};

struct ReadingCase
{
    const char* name;
    DibPicture put;
    Outcome dibV5;
    Outcome dib;
};

const ReadingCase ReadingCases[] = {
    {"Dib24BottomUp", {CfDib, 24, Rgb, 5, 3, AlphaBytes::Pattern}, Outcome::Picture, Outcome::Picture},
    {"Dib24TopDown", {CfDib, 24, Rgb, 5, -3, AlphaBytes::Pattern}, Outcome::Picture, Outcome::Picture},
    {"Dib24OnePixelWide", {CfDib, 24, Rgb, 1, 2, AlphaBytes::Pattern}, Outcome::Picture, Outcome::Picture},
    {"Dib32WithAlpha", {CfDib, 32, Rgb, 4, 3, AlphaBytes::Pattern}, Outcome::Picture, Outcome::Picture},
    {"Dib32WithoutAlpha", {CfDib, 32, Rgb, 4, 3, AlphaBytes::Zero}, Outcome::Picture, Outcome::Picture},
    {"Dib32BitFieldsTopDown", {CfDib, 32, BitFields, 4, -2, AlphaBytes::Zero}, Outcome::Picture, Outcome::Picture},
    {"DibV5_32BitFieldsWithAlpha",
     {CfDibV5, 32, BitFields, 4, 3, AlphaBytes::Pattern},
     Outcome::Picture,
     Outcome::Picture},
    {"DibV5_32WithoutAlpha", {CfDibV5, 32, Rgb, 3, 2, AlphaBytes::Zero}, Outcome::Picture, Outcome::Picture},
    {"DibV5_24TopDown", {CfDibV5, 24, Rgb, 5, -2, AlphaBytes::Pattern}, Outcome::Picture, Outcome::Picture},
    // The CF_DIBV5 the system makes from an 8-bit CF_DIB puts the palette inside
    // the 124-byte header and is too short for what that header describes.
    {"Dib8Palette", {CfDib, 8, Rgb, 5, 3, AlphaBytes::Pattern}, Outcome::ShortBlock, Outcome::Picture},
    {"Dib16", {CfDib, 16, Rgb, 4, 2, AlphaBytes::Pattern}, Outcome::Refused, Outcome::Refused},
    // 5-5-5 bit fields, as a display of 16 bits writes them, in either format.
    {"Dib16BitFields", {CfDib, 16, BitFields, 5, 3, AlphaBytes::Pattern}, Outcome::Picture, Outcome::Picture},
    {"DibV5_16BitFieldsTopDown",
     {CfDibV5, 16, BitFields, 5, -2, AlphaBytes::Pattern},
     Outcome::Picture,
     Outcome::Picture},
    // A true-colour block with a colour table between its header (and masks)
    // and its rows. The system's CF_DIBV5 again carries the table inside its
    // 124-byte header, with the rows right after it: too short for the table the
    // header names, so it is refused and CF_DIB gives the picture.
    {"Dib24ColourTable", {CfDib, 24, Rgb, 5, 3, AlphaBytes::Pattern, 4}, Outcome::ShortBlock, Outcome::Picture},
    {"Dib32BitFieldsColourTable",
     {CfDib, 32, BitFields, 4, -2, AlphaBytes::Pattern, 4},
     Outcome::ShortBlock,
     Outcome::Picture},
};

void PrintTo(const ReadingCase& param, std::ostream* out)
{
    *out << param.name;
}

class DibReadingWineTest : public ::testing::TestWithParam<ReadingCase>
{
};

TEST_P(DibReadingWineTest, BothFormatsComeBackWithThePixelsPut)
{
    const ReadingCase& param = GetParam();
    ASSERT_TRUE(PutDib(param.put));

    RecordingClipboardApi api(Native::DefaultNativeClipboardApi());
    const Native::ScopedNativeClipboardApi installed(api);
    const ClipboardLock lock(nullptr);
    for (const auto& [format, outcome] : {std::pair{CfDibV5, param.dibV5}, std::pair{CfDib, param.dib}}) {
        SCOPED_TRACE("format " + std::to_string(format));
        const ClipboardBlock block = ReadBlock(Native::DefaultNativeClipboardApi(), format);
        ASSERT_TRUE(block.handle);
        const std::string header = DescribeHeader(block.bytes, block.globalSize);
        const auto frame = ReadDibFormat(format);
        switch (outcome) {
        case Outcome::Picture:
            EXPECT_TRUE(FrameShowsPicture(frame, param.put)) << header;
            break;
        case Outcome::ShortBlock:
            EXPECT_LT(block.globalSize, DescribedSize(block.bytes)) << header;
            EXPECT_FALSE(frame) << header;
            break;
        case Outcome::Refused:
            EXPECT_FALSE(frame) << header;
            break;
        }
    }
    // Every block the reading locked it unlocked again.
    EXPECT_EQ(api.Count("GlobalLock=address"), 2);
    EXPECT_EQ(api.Count("GlobalUnlock"), 2);
}

INSTANTIATE_TEST_SUITE_P(Puts, DibReadingWineTest, ::testing::ValuesIn(ReadingCases),
                         [](const ::testing::TestParamInfo<ReadingCase>& info) { return info.param.name; });

} // namespace
} // namespace PhotoUtilTest

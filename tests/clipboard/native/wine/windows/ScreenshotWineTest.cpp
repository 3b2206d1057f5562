// A screenshot as screenshot tools put it: a screen bitmap as CF_BITMAP, from
// which the system makes CF_DIBV5 and CF_DIB.

#include "BlockChecks.h"
#include "HelperProcess.h"

#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"
#include "PhotoUtil/Clipboard/Native/DibReader_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::Native::ClipboardLock;
using Vexaro::PhotoUtil::Native::ReadDibFormat;
namespace Native = Vexaro::PhotoUtil::Native;

struct ScreenshotCase
{
    int32_t width;
    int32_t height;
    // Handed to the helper as six hex digits, so 0x123456 travels as "123456".
    uint32_t rgb;
};

class ScreenshotWineTest : public ::testing::TestWithParam<ScreenshotCase>
{
};

TEST_P(ScreenshotWineTest, ComesBackFromTheSynthesisedBlocksAsAnOpaqueFrameOfItsColour)
{
    const ScreenshotCase& param = GetParam();
    // Six digits and the terminator take 7 of the 8 bytes.
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(param.rgb));
    ASSERT_EQ(RunHelper({"put-bitmap", std::to_string(param.width), std::to_string(param.height), colour}), 0);

    // Taken only after the helper has ended, because the helper must open the clipboard itself to
    // put the bitmap. It stays held over both formats, so the raw block and the decoded frame come
    // from the same clipboard content.
    const ClipboardLock lock(nullptr);
    for (const auto& [format, name] :
         {std::pair{Native::CF_DIBV5_FORMAT, "CF_DIBV5"}, std::pair{Native::CF_DIB_FORMAT, "CF_DIB"}}) {
        SCOPED_TRACE(name);
        const ClipboardBlock block = ReadBlock(Native::DefaultNativeClipboardApi(), format);
        // Stops here without a block, before its header is described.
        ASSERT_TRUE(block.handle);
        const std::string header = DescribeHeader(block.bytes, block.globalSize);
        std::printf("screenshot %d x %d, synthesised %s: %s\n", param.width, param.height, name, header.c_str());
        // Format and size are part of the key, since a property recorded twice under one key in a
        // test keeps only the last value.
        RecordProperty(std::string(name) + "_" + std::to_string(param.width) + "x" + std::to_string(param.height),
                       header);
        EXPECT_TRUE(FrameIsFilled(ReadDibFormat(format), param.width, param.height, param.rgb)) << header;
    }
}

// At 24 bits a pixel, 4 pixels fill 12 bytes and need no padding, while 7 pixels fill 21 and are
// padded to 24, so a wrong row stride shows in the second case.
INSTANTIATE_TEST_SUITE_P(Colours, ScreenshotWineTest,
                         ::testing::Values(ScreenshotCase{4, 2, 0x123456}, ScreenshotCase{7, 3, 0xC08040},
                                           ScreenshotCase{1, 1, 0xFFFFFF}));

} // namespace
} // namespace PhotoUtilTest

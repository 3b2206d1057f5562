// The bitmap availability test against what another process put on the real
// clipboard, including the formats the system makes from it.

#include "BlockChecks.h"
#include "HelperProcess.h"
#include "RecordingClipboardApi.h"

#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"
#include "PhotoUtil/Clipboard/Native/DibReader_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::Native::ClipboardLock;
using Vexaro::PhotoUtil::Native::ReadDibFormat;
namespace Native = Vexaro::PhotoUtil::Native;

constexpr uint32_t CfBitmap = Native::CF_BITMAP_FORMAT;
constexpr uint32_t CfDib = Native::CF_DIB_FORMAT;
constexpr uint32_t CfDibV5 = Native::CF_DIBV5_FORMAT;

// One command line for the helper and the answer expected afterwards. The name becomes the test's
// parameter suffix, so it must be unique and hold letters, digits or underscores.
struct AvailabilityCase
{
    const char* name;
    std::vector<std::string> put; // helper command
    bool bitmap;                  // what the availability test must answer
};

// Puts the command word in front of the picture's arguments. The first case below asks for
// CF_DIBV5, 32 bits, compression 3, 5 x 3 pixels and patterned fourth bytes.
std::vector<std::string> PutDibWords(const DibPicture& picture)
{
    std::vector<std::string> words = {"put-dib"};
    for (const std::string& word : HelperArguments(picture)) {
        words.push_back(word);
    }
    return words;
}

const AvailabilityCase AvailabilityCases[] = {
    {"PutAsDibV5", PutDibWords({CfDibV5, 32, 3, 5, 3, AlphaBytes::Pattern}), true},
    {"PutAsDib", PutDibWords({CfDib, 24, 0, 5, 3, AlphaBytes::Pattern}), true},
    {"PutAsBitmap", {"put-bitmap", "6", "4", "336699"}, true},
    // Counted although the DIB reading will not convert it.
    {"SixteenBitDib", PutDibWords({CfDib, 16, 0, 4, 2, AlphaBytes::Pattern}), true},
    {"TextOnly", {"put-text"}, false},
    {"Empty", {"empty"}, false},
};

class BitmapAvailabilityWineTest : public ::testing::TestWithParam<AvailabilityCase>
{
};

TEST_P(BitmapAvailabilityWineTest, AllThreeBitmapFormatsOfferedWithBlocksCoveringTheirHeaders)
{
    const AvailabilityCase& param = GetParam();
    // The data outlives the helper, so the test can open the clipboard after it has exited. Any
    // other exit code stops the case, because the clipboard might still hold what an earlier one
    // put there.
    ASSERT_EQ(RunHelper(param.put), 0);

    // The order of these three matters: the lock is destroyed first, while the recorder is still
    // installed, and the recorder outlives both.
    RecordingClipboardApi api(Native::DefaultNativeClipboardApi());
    const Native::ScopedNativeClipboardApi installed(api);
    const ClipboardLock lock(nullptr);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.IsBitmapAvailable(), param.bitmap);
    if (param.bitmap) {
        // CF_DIBV5 is there whichever format was put, so CF_DIB is never asked.
        EXPECT_EQ(api.Trace(), "OpenClipboard=1 IsClipboardFormatAvailable(17)=1 GetClipboardData(17)=handle");
    } else {
        EXPECT_EQ(api.Trace(), "OpenClipboard=1 IsClipboardFormatAvailable(17)=0 IsClipboardFormatAvailable(8)=0");
    }

    // These reads bypass the recorder, but the lock still holds the clipboard open, as ReadBlock
    // needs.
    Native::NativeClipboardApi& win32 = Native::DefaultNativeClipboardApi();
    EXPECT_EQ(win32.IsClipboardFormatAvailable(CfBitmap), param.bitmap);
    for (const uint32_t format : {CfDibV5, CfDib}) {
        SCOPED_TRACE("format " + std::to_string(format));
        const ClipboardBlock block = ReadBlock(win32, format);
        EXPECT_EQ(block.available, param.bitmap);
        EXPECT_EQ(block.handle, param.bitmap);
        if (param.bitmap) {
            // Read32 gives 0 past the end, so a truncated block could describe a tiny size and
            // pass the next check.
            ASSERT_GE(block.bytes.size(), 40u);
            // Not an equality, since GlobalSize may report more than was asked for at allocation.
            EXPECT_GE(block.globalSize, DescribedSize(block.bytes)) << DescribeHeader(block.bytes, block.globalSize);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Puts, BitmapAvailabilityWineTest, ::testing::ValuesIn(AvailabilityCases),
                         [](const ::testing::TestParamInfo<AvailabilityCase>& info) { return info.param.name; });

// The format has to be CF_DIB: the helper's delayed command refuses others as bad arguments.
const DibPicture DelayedPicture = {CfDib, 24, 0, 3, 2, AlphaBytes::Pattern};

// The mode is "render" or "none". The helper expects the names of its two events between the
// command and the mode; they are not among these words.
std::vector<std::string> DelayedWords(const char* mode)
{
    std::vector<std::string> words = {"delayed", mode};
    for (const std::string& word : HelperArguments(DelayedPicture)) {
        words.push_back(word);
    }
    return words;
}

// Asking for the handle makes the owner render its data now; the block then
// reads like any other.
TEST(DelayedRenderingWineTest, TheOwnerRendersWhenAskedAndTheBitmapCounts)
{
    StayingHelper owner(DelayedWords("render"));
    ASSERT_TRUE(owner.Start());
    {
        // The inner scope closes the clipboard before Release, so the owner does not destroy its
        // window while this process still holds it.
        const ClipboardLock lock(nullptr);
        EXPECT_TRUE(lock.IsBitmapAvailable());
        EXPECT_TRUE(FrameShowsPicture(ReadDibFormat(CfDib), DelayedPicture));
        // The owner announced CF_DIB alone; the system makes this format from it.
        EXPECT_TRUE(FrameShowsPicture(ReadDibFormat(CfDibV5), DelayedPicture));
    }
    EXPECT_EQ(owner.Release(), 0);
}

// Announced, but the owner gives nothing when asked: no bitmap.
TEST(DelayedRenderingWineTest, AnOwnerThatRendersNothingGivesNoBitmap)
{
    StayingHelper owner(DelayedWords("none"));
    ASSERT_TRUE(owner.Start());
    {
        const ClipboardLock lock(nullptr);
        // The announcement is visible to the platform call, so the false answer below comes from
        // the missing data and not from a missing format.
        EXPECT_TRUE(Native::DefaultNativeClipboardApi().IsClipboardFormatAvailable(CfDib));
        EXPECT_FALSE(lock.IsBitmapAvailable());
        EXPECT_FALSE(ReadDibFormat(CfDibV5));
        EXPECT_FALSE(ReadDibFormat(CfDib));
    }
    EXPECT_EQ(owner.Release(), 0);
}

} // namespace
} // namespace PhotoUtilTest

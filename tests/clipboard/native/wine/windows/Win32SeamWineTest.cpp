// The Win32 implementation of the seam on its own, against the real clipboard:
// the block another process put comes back as it was put. (Wine hands out
// clipboard blocks as fixed memory, whose lock count stays 0, so whether the
// block is unlocked again cannot be seen here; the layer's tests count the
// GlobalUnlock calls instead.)

#include "DibPicture.h"
#include "HelperProcess.h"

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace PhotoUtilTest {
namespace {

namespace Native = Vexaro::PhotoUtil::Native;

class Win32SeamWineTest : public ::testing::TestWithParam<DibPicture>
{
};

TEST_P(Win32SeamWineTest, HandsOutTheBlockAsItWasPut)
{
    const DibPicture& picture = GetParam();
    ASSERT_TRUE(PutDib(picture));
    const std::vector<uint8_t> put = BuildDibBlock(picture);

    Native::NativeClipboardApi& api = Native::DefaultNativeClipboardApi();
    ASSERT_TRUE(api.OpenClipboard(nullptr));
    EXPECT_TRUE(api.IsClipboardFormatAvailable(picture.format));
    const Native::Handle handle = api.GetClipboardData(picture.format);
    ASSERT_NE(handle, nullptr);
    EXPECT_GE(api.GlobalSize(handle), put.size());
    const auto* block = static_cast<const uint8_t*>(api.GlobalLock(handle));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, put.data(), put.size()), 0);
    api.GlobalUnlock(handle);
    api.CloseClipboard();
    EXPECT_EQ(RunHelper({"try-open"}), 0);
}

INSTANTIATE_TEST_SUITE_P(Puts, Win32SeamWineTest,
                         ::testing::Values(DibPicture{Native::CF_DIB_FORMAT, 24, 0, 5, 3, AlphaBytes::Pattern},
                                           DibPicture{Native::CF_DIBV5_FORMAT, 32, 3, 4, -2, AlphaBytes::Pattern}));

TEST(Win32SeamHeldWineTest, OpeningFailsWhileAnotherProcessHoldsTheClipboard)
{
    StayingHelper holder({"hold"});
    ASSERT_TRUE(holder.Start());
    EXPECT_FALSE(Native::DefaultNativeClipboardApi().OpenClipboard(nullptr));
    EXPECT_EQ(holder.Release(), 0);
    ASSERT_TRUE(Native::DefaultNativeClipboardApi().OpenClipboard(nullptr));
    Native::DefaultNativeClipboardApi().CloseClipboard();
}

} // namespace
} // namespace PhotoUtilTest

// After every operation of the layer, whatever its outcome, another process can
// open the clipboard at once: the helper tries exactly once, without retrying.

#include "HelperProcess.h"

#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"
#include "PhotoUtil/Clipboard/Native/DibReader_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <framework-lite/FrameControls.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::Native::ClipboardLock;
using Vexaro::PhotoUtil::Native::ReadDibFormat;
namespace Native = Vexaro::PhotoUtil::Native;
namespace Lite = Vexaro::Lite;

constexpr int HelperOpened = 0;
constexpr int HelperNotOpened = 3;

const DibPicture Dib24 = {Native::CF_DIB_FORMAT, 24, 0, 3, 2, AlphaBytes::Pattern};
const DibPicture Dib16 = {Native::CF_DIB_FORMAT, 16, 0, 3, 2, AlphaBytes::Pattern};
const DibPicture Dib8 = {Native::CF_DIB_FORMAT, 8, 0, 3, 2, AlphaBytes::Pattern};

std::vector<std::string> Put(const DibPicture& picture)
{
    std::vector<std::string> words = {"put-dib"};
    for (const std::string& word : HelperArguments(picture)) {
        words.push_back(word);
    }
    return words;
}

void OpenAndClose()
{
    const ClipboardLock lock(nullptr);
    EXPECT_TRUE(lock.IsLocked());
}

void FindBitmap()
{
    const ClipboardLock lock(nullptr);
    EXPECT_TRUE(lock.IsBitmapAvailable());
}

void FindNoBitmap()
{
    const ClipboardLock lock(nullptr);
    EXPECT_FALSE(lock.IsBitmapAvailable());
}

void ReadBitmap()
{
    const ClipboardLock lock(nullptr);
    EXPECT_TRUE(ReadDibFormat(Native::CF_DIBV5_FORMAT));
}

void ReadRefusedBitmap()
{
    const ClipboardLock lock(nullptr);
    EXPECT_FALSE(ReadDibFormat(Native::CF_DIBV5_FORMAT));
    EXPECT_FALSE(ReadDibFormat(Native::CF_DIB_FORMAT));
}

// The synthesised CF_DIBV5 of an 8-bit bitmap is too short for its header.
void ReadShortBlock()
{
    const ClipboardLock lock(nullptr);
    EXPECT_FALSE(ReadDibFormat(Native::CF_DIBV5_FORMAT));
}

void FailToOpen()
{
    StayingHelper holder({"hold"});
    ASSERT_TRUE(holder.Start());
    EXPECT_THROW(ClipboardLock lock(nullptr), std::runtime_error);
    EXPECT_EQ(holder.Release(), 0);
}

// An exception that is not the layer's own passes through; the clipboard is
// closed on the way out all the same.
void ThrowWhileReading()
{
    const Lite::ScopedThrow failure(Lite::ThrowSite::FrameCreation, Lite::ThrownKind::NonStandard);
    try {
        const ClipboardLock lock(nullptr);
        ReadDibFormat(Native::CF_DIBV5_FORMAT);
        ADD_FAILURE() << "the framework's exception did not pass";
    } catch (const Lite::NonStandardError&) {
    }
}

struct ReleaseCase
{
    const char* name;
    std::vector<std::string> put;
    void (*operation)();
};

const ReleaseCase ReleaseCases[] = {
    {"OpenAndClose", {"empty"}, OpenAndClose},        {"BitmapFound", Put(Dib24), FindBitmap},
    {"NoBitmapFound", {"put-text"}, FindNoBitmap},    {"BitmapRead", Put(Dib24), ReadBitmap},
    {"BitmapRefused", Put(Dib16), ReadRefusedBitmap}, {"ShortBlockRefused", Put(Dib8), ReadShortBlock},
    {"OpeningFailed", {"empty"}, FailToOpen},         {"ExceptionWhileReading", Put(Dib24), ThrowWhileReading},
};

class ClipboardReleaseWineTest : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(ClipboardReleaseWineTest, AnotherProcessOpensTheClipboardAtOnceAfterwards)
{
    ASSERT_EQ(RunHelper(GetParam().put), 0);
    GetParam().operation();
    EXPECT_EQ(RunHelper({"try-open"}), HelperOpened);
}

INSTANTIATE_TEST_SUITE_P(Operations, ClipboardReleaseWineTest, ::testing::ValuesIn(ReleaseCases),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

// The check itself: while the layer holds the clipboard, the helper's single
// attempt fails.
TEST(ClipboardReleaseCheckWineTest, AnotherProcessCannotOpenWhileTheLockLives)
{
    const ClipboardLock lock(nullptr);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_EQ(RunHelper({"try-open"}), HelperNotOpened);
}

} // namespace
} // namespace PhotoUtilTest

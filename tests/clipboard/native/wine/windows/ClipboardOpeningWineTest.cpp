// Opening the real clipboard while another process holds it.

#include "HelperProcess.h"
#include "RecordingClipboardApi.h"

#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace PhotoUtilTest {
namespace {

using namespace std::chrono_literals;
using Vexaro::PhotoUtil::Native::ClipboardLock;
namespace Native = Vexaro::PhotoUtil::Native;

// Joins the calls with single spaces and no leading one, the form the traces below are compared
// in: "a b" twice gives "a b a b".
std::string Repeat(const std::string& calls, int times)
{
    std::string trace;
    for (int i = 0; i < times; ++i) {
        trace += (trace.empty() ? "" : " ") + calls;
    }
    return trace;
}

TEST(ClipboardOpeningWineTest, HeldByAnotherProcessEveryAttemptFailsThenTheNextOpeningSucceeds)
{
    // The holder is another process, so its own clipboard calls do not show up in the recorded
    // trace.
    StayingHelper holder({"hold"});
    ASSERT_TRUE(holder.Start());
    {
        RecordingClipboardApi api(Native::DefaultNativeClipboardApi());
        const Native::ScopedNativeClipboardApi installed(api);
        try {
            const ClipboardLock lock(nullptr);
            ADD_FAILURE() << "opened a clipboard that another process holds";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Cannot lock clipboard");
        }
        // Five attempts, each followed by a pause, the last one included. A failed lock adds no
        // CloseClipboard, since nothing was opened.
        EXPECT_EQ(api.Trace(), Repeat("OpenClipboard=0 Sleep(20)", 5));
        // The pauses really blocked: five of 20 ms, less a tick of clock rounding.
        EXPECT_GE(api.Slept(), 5 * 20ms - 2ms);
    }
    // Release waits for the helper to end, so the clipboard is free before the next opening.
    // Without that wait the single-attempt trace below could not be relied on.
    ASSERT_EQ(holder.Release(), 0);

    RecordingClipboardApi api(Native::DefaultNativeClipboardApi());
    const Native::ScopedNativeClipboardApi installed(api);
    {
        const ClipboardLock lock(nullptr);
        EXPECT_TRUE(lock.IsLocked());
    }
    // One attempt without a pause; the closing call comes from the lock's destructor, which is why
    // the trace is read after the inner scope.
    EXPECT_EQ(api.Trace(), "OpenClipboard=1 CloseClipboard");
}

TEST(ClipboardOpeningWineTest, LetGoDuringTheRetriesOpensAtTheThirdAttempt)
{
    StayingHelper holder({"hold"});
    ASSERT_TRUE(holder.Start());
    RecordingClipboardApi api(Native::DefaultNativeClipboardApi());
    const Native::ScopedNativeClipboardApi installed(api);
    // Stays -1 if the callback never runs, so the check for 0 below also proves that the second
    // pause was reached.
    int released = -1;
    // The holder lets go during the second pause, so the third attempt finds
    // the clipboard free whatever the timing.
    api.BeforePause(2, [&] { released = holder.Release(); });
    {
        const ClipboardLock lock(nullptr);
        EXPECT_TRUE(lock.IsLocked());
        // Read while the lock still lives, so the trace ends with the successful opening.
        EXPECT_EQ(api.Trace(), "OpenClipboard=0 Sleep(20) OpenClipboard=0 Sleep(20) OpenClipboard=1");
    }
    EXPECT_EQ(released, 0);
    // Two failed attempts and one success need exactly one close.
    EXPECT_EQ(api.Count("CloseClipboard"), 1);
}

} // namespace
} // namespace PhotoUtilTest

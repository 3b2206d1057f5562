#pragma once

#include "fake/FakeNativeClipboard.h"
#include "support/ExpectedRecords.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>

namespace PhotoUtilTest {

// A fake Windows clipboard installed for one test, with the test's log records
// captured. Whatever the test did, the layer must have closed the clipboard,
// unlocked every block it locked and used the clipboard as Windows allows.
class NativeClipboardTest : public LogCaptureTest
{
protected:
    void TearDown() override
    {
        EXPECT_FALSE(clipboard.IsOpen()) << "the clipboard was left open";
        EXPECT_EQ(clipboard.SuccessfulOpens(), clipboard.Closes());
        EXPECT_EQ(clipboard.OutstandingLocks(), 0) << "a block was left locked";
        EXPECT_THAT(clipboard.Misuses(), ::testing::IsEmpty());
    }

    ScopedFakeNativeClipboard clipboard;
};

} // namespace PhotoUtilTest

// Opening the clipboard with retries, the bitmap availability test, and what
// the two operations of the native layer do when the clipboard misbehaves.

#include "DibFrameChecks.h"
#include "NativeClipboardFixture.h"

#include "PhotoUtil/Clipboard/Native/ClipboardLock_p.h"
#include "PhotoUtil/Clipboard/Native/NativeBitmap_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace PhotoUtilTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Vexaro::PhotoUtil::Native::CF_DIB_FORMAT;
using Vexaro::PhotoUtil::Native::CF_DIBV5_FORMAT;
using Vexaro::PhotoUtil::Native::ClipboardLock;
using Vexaro::PhotoUtil::Native::HasNativeBitmap;
using Vexaro::PhotoUtil::Native::ReadNativeBitmap;

// Text formats, offered to show that a clipboard with content but no bitmap is answered with
// false.
constexpr uint32_t CfText = 1;
constexpr uint32_t CfUnicodeText = 13;

// A small uncompressed bitmap that both operations accept, so a negative answer in a test comes
// from the clipboard's behaviour and not from the block.
std::vector<uint8_t> SmallDib()
{
    return DibBlock::Info(2, 2, 24, BiRgb).Build();
}

// Both operations of the layer share the opening; each answers "something" or not.
struct Operation
{
    // Becomes part of the generated test names, so it may hold letters, digits and underscores.
    const char* name;
    std::function<bool()> run;
};

// The bitmap that is read is reduced to whether there is one, which lets the same expectations run
// against both operations.
const Operation Operations[] = {
    {"HasNativeBitmap", [] { return HasNativeBitmap(); }},
    {"ReadNativeBitmap", [] { return static_cast<bool>(ReadNativeBitmap()); }},
};

// --- Opening with retries

struct OpeningCase
{
    const char* name;
    int busyAttempts; // -1: busy for ever
    int expectedAttempts;
    // Each failed attempt is followed by one pause, including the last: a clipboard that stays
    // busy costs five pauses, not four.
    int expectedPauses;
    bool opens;
};

// The limit is five attempts. With four busy ones the fifth still succeeds after four pauses; with
// five busy ones the operation gives up, just as it does when the clipboard never becomes free.
const OpeningCase OpeningCases[] = {
    {"FreeAtOnce", 0, 1, 0, true},           {"FreeAtSecondAttempt", 1, 2, 1, true},
    {"FreeAtThirdAttempt", 2, 3, 2, true},   {"FreeAtFifthAttempt", 4, 5, 4, true},
    {"BusyForFiveAttempts", 5, 5, 5, false}, {"BusyForEver", -1, 5, 5, false},
};

// Combine pairs the six openings with the two operations, which makes twelve tests.
class ClipboardOpeningTest : public NativeClipboardTest,
                             public ::testing::WithParamInterface<std::tuple<OpeningCase, Operation>>
{
};

TEST_P(ClipboardOpeningTest, RetriesWithPausesThenAnswersOrLogs)
{
    const auto& [opening, operation] = GetParam();
    // With a readable bitmap in place the answer depends on the opening alone, so it can be
    // compared directly with opens.
    clipboard.SetBlock(CF_DIB_FORMAT, SmallDib());
    if (opening.busyAttempts < 0) {
        clipboard.SetBusyForever();
    } else {
        clipboard.SetBusyFor(opening.busyAttempts);
    }

    const bool answer = operation.run();

    EXPECT_EQ(answer, opening.opens);
    EXPECT_EQ(clipboard.CountCalls("OpenClipboard"), static_cast<std::size_t>(opening.expectedAttempts));
    // The vector holds expectedPauses entries of 20 each. FreeAtThirdAttempt, for example, expects
    // two pauses of 20 milliseconds.
    EXPECT_EQ(clipboard.SleepDurations(), std::vector<uint32_t>(opening.expectedPauses, 20u));
    // Every attempt is made for no window, and each failed one is followed by its pause.
    const std::vector<NativeCall>& calls = clipboard.Calls();
    // Up to the successful opening the calls alternate, with attempts at even places and pauses at
    // odd ones. The third attempt is therefore call 4, and its pause, if it fails, is call 5.
    for (int attempt = 0; attempt < opening.expectedAttempts; ++attempt) {
        // An ASSERT, because reading past the end of the recorded calls would be undefined.
        ASSERT_GT(calls.size(), static_cast<std::size_t>(2 * attempt));
        EXPECT_EQ(calls[2 * attempt], (NativeCall{"OpenClipboard", "null"}));
        if (attempt < opening.expectedPauses) {
            EXPECT_EQ(calls[2 * attempt + 1], (NativeCall{"Sleep", "20"}));
        }
    }
    if (opening.opens) {
        EXPECT_EQ(clipboard.SuccessfulOpens(), 1);
        EXPECT_EQ(clipboard.Closes(), 1);
        // Closing has to be the last call, so nothing touches the clipboard after it has been
        // handed back.
        EXPECT_EQ(calls.back(), (NativeCall{"CloseClipboard", ""}));
        EXPECT_THAT(Records(), IsEmpty());
    } else {
        // Nothing was opened, so nothing is closed and nothing else is asked.
        EXPECT_EQ(clipboard.Closes(), 0);
        // Five attempts and five pauses make the ten calls.
        EXPECT_EQ(calls.size(), 10u);
        // One record for the whole operation, not one for each failed attempt.
        EXPECT_THAT(Records(), ElementsAre(Expected::ClipboardAccess("Cannot lock clipboard")));
    }
}

INSTANTIATE_TEST_SUITE_P(Native, ClipboardOpeningTest,
                         ::testing::Combine(::testing::ValuesIn(OpeningCases), ::testing::ValuesIn(Operations)),
                         [](const auto& info) {
                             // Joins the two names, as in FreeAtOnce_HasNativeBitmap, so a failure
                             // tells both the opening and the operation.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class ClipboardLockTest : public NativeClipboardTest
{
};

TEST_F(ClipboardLockTest, ThrowsCannotLockClipboardAndClosesNothingWhenEveryAttemptFails)
{
    clipboard.SetBusyForever();
    try {
        // A constructor that throws leaves no object behind, so no destructor runs and the
        // clipboard, which was never opened, is not closed.
        ClipboardLock lock(nullptr);
        ADD_FAILURE() << "the lock was created";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot lock clipboard");
    }
    EXPECT_EQ(clipboard.CountCalls("OpenClipboard"), 5u);
    // Five pauses of 20 milliseconds, which is how long a caller is blocked at most by the pauses
    // of one failed lock.
    EXPECT_EQ(clipboard.SleptMilliseconds(), 100u);
    EXPECT_EQ(clipboard.CountCalls("CloseClipboard"), 0u);
    // The lock writes no record itself: logging belongs to the operations.
    EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(ClipboardLockTest, OpensForTheGivenOwnerAndClosesExactlyOnceWhenDestroyed)
{
    // Its address serves as the owner handle. The fake shows just whether there was one, as
    // "window" or "null", so the type behind the pointer does not matter.
    int ownerWindow = 0;
    {
        ClipboardLock lock(&ownerWindow);
        // Checked inside the scope, to show that the clipboard stays open for the whole life of
        // the lock and is not closed by the constructor.
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(clipboard.IsOpen());
        EXPECT_EQ(clipboard.Closes(), 0);
    }
    // The complete list of calls, so a second close or a needless pause would fail here.
    EXPECT_THAT(clipboard.Calls(),
                ElementsAre(NativeCall{"OpenClipboard", "window"}, NativeCall{"CloseClipboard", ""}));
}

TEST_F(ClipboardLockTest, ClosesWhenAnExceptionLeavesItsScope)
{
    // Unwinding destroys the lock before the exception reaches the macro. Without that, an
    // allocation failure during a read would leave the clipboard open and block other programs.
    EXPECT_THROW(
        {
            ClipboardLock lock(nullptr);
            throw std::bad_alloc();
        },
        std::bad_alloc);
    EXPECT_EQ(clipboard.Closes(), 1);
}

TEST_F(ClipboardLockTest, ClosesThroughTheClipboardThatOpenedIt)
{
    FakeNativeClipboard other;
    {
        ClipboardLock lock(nullptr);
        Vexaro::PhotoUtil::Native::ScopedNativeClipboardApi replaced(other);
    }
    EXPECT_EQ(clipboard.Closes(), 1);
    EXPECT_THAT(other.Calls(), IsEmpty());
}

// --- The bitmap availability test

struct AvailabilityCase
{
    const char* name;
    // Fills the fake clipboard before the question is asked.
    std::function<void(FakeNativeClipboard&)> offer;
    bool available;
    bool dibAsked; // whether CF_DIB's data was asked for
};

// CF_DIBV5 is tried first and CF_DIB is asked for its data when the first gives no handle. That is
// why dibAsked is false in the rows where CF_DIBV5 holds a block. An announced format counts only
// if its data can be obtained.
const AvailabilityCase AvailabilityCases[] = {
    {"OnlyDib", [](FakeNativeClipboard& c) { c.SetBlock(CF_DIB_FORMAT, SmallDib()); }, true, true},
    {"OnlyDibV5", [](FakeNativeClipboard& c) { c.SetBlock(CF_DIBV5_FORMAT, SmallDib()); }, true, false},
    {"Both",
     [](FakeNativeClipboard& c) {
         // The first handle settles the answer, so the data of CF_DIB is not requested although it
         // is there.
         c.SetBlock(CF_DIBV5_FORMAT, SmallDib());
         c.SetBlock(CF_DIB_FORMAT, SmallDib());
     },
     true, false},
    {"DibAnnouncedWithoutData", [](FakeNativeClipboard& c) { c.AnnounceWithoutData(CF_DIB_FORMAT); }, false, true},
    {"DibV5AnnouncedWithoutDataBesideDib",
     [](FakeNativeClipboard& c) {
         // The announcement is true but no handle follows, so the search has to go on to CF_DIB
         // and finds its answer there.
         c.AnnounceWithoutData(CF_DIBV5_FORMAT);
         c.SetBlock(CF_DIB_FORMAT, SmallDib());
     },
     true, true},
    {"BothAnnouncedWithoutData",
     [](FakeNativeClipboard& c) {
         c.AnnounceWithoutData(CF_DIBV5_FORMAT);
         c.AnnounceWithoutData(CF_DIB_FORMAT);
     },
     false, true},
    // The handle is never locked, so a block that cannot be locked still counts.
    {"DibThatCannotBeLocked",
     [](FakeNativeClipboard& c) {
         c.SetBlock(CF_DIB_FORMAT, SmallDib());
         c.FailLock(CF_DIB_FORMAT);
     },
     true, true},
    // Neither is the header read: a bitmap the conversion refuses still counts.
    {"SixteenBitDib",
     [](FakeNativeClipboard& c) { c.SetBlock(CF_DIB_FORMAT, DibBlock::Info(2, 2, 16, BiRgb).Build()); }, true, true},
    {"RunLengthEncodedDibV5",
     [](FakeNativeClipboard& c) { c.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(2, 2, 8, BiRle8).Build()); }, true, false},
    {"EmptyDibBlock", [](FakeNativeClipboard& c) { c.SetBlock(CF_DIB_FORMAT, {}); }, true, true},
    {"OnlyText",
     [](FakeNativeClipboard& c) {
         // The same word as single bytes and as two-byte units, each with its terminator. Both are
         // real content, and neither is a bitmap.
         c.SetBlock(CfText, {'h', 'i', 0});
         c.SetBlock(CfUnicodeText, {'h', 0, 'i', 0, 0, 0});
     },
     false, false},
    {"Nothing", [](FakeNativeClipboard&) {}, false, false},
};

class BitmapAvailabilityTest : public NativeClipboardTest, public ::testing::WithParamInterface<AvailabilityCase>
{
};

// A positive answer promises a handle, not a bitmap that can be converted. Reading the block to
// find out more would make a mere question as costly as a paste.
TEST_P(BitmapAvailabilityTest, AnswersFromTheHandlesOnly)
{
    GetParam().offer(clipboard);

    EXPECT_EQ(HasNativeBitmap(), GetParam().available);

    // Asked in each case, even on an empty clipboard, because CF_DIBV5 comes first.
    EXPECT_TRUE(clipboard.WasAsked("IsClipboardFormatAvailable", CF_DIBV5_FORMAT));
    EXPECT_EQ(clipboard.WasAsked("GetClipboardData", CF_DIB_FORMAT), GetParam().dibAsked);
    // Neither the content nor the size of a block is looked at, which is why the empty and the
    // unsupported blocks of the table still count.
    EXPECT_EQ(clipboard.CountCalls("GlobalLock"), 0u);
    EXPECT_EQ(clipboard.CountCalls("GlobalSize"), 0u);
    EXPECT_EQ(clipboard.CountCalls("Sleep"), 0u);
    // The clipboard is closed once whether the answer is yes or no.
    EXPECT_EQ(clipboard.Closes(), 1);
    EXPECT_THAT(Records(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Native, BitmapAvailabilityTest, ::testing::ValuesIn(AvailabilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BitmapAvailabilitySequenceTest : public NativeClipboardTest
{
};

// Both formats are present, but the recorded calls contain 17, which is CF_DIBV5, and no 8, which
// is CF_DIB. Asking for the second one would be wasted work and could make the owner render it.
TEST_F(BitmapAvailabilitySequenceTest, AsksForDibV5FirstAndStopsAtTheFirstHandle)
{
    clipboard.SetBlock(CF_DIBV5_FORMAT, SmallDib());
    clipboard.SetBlock(CF_DIB_FORMAT, SmallDib());
    ASSERT_TRUE(HasNativeBitmap());
    EXPECT_THAT(clipboard.Calls(),
                ElementsAre(NativeCall{"OpenClipboard", "null"}, NativeCall{"IsClipboardFormatAvailable", "17"},
                            NativeCall{"GetClipboardData", "17"}, NativeCall{"CloseClipboard", ""}));
}

// The data of 17 is requested and comes back empty, and then 8 is tested and requested. Both
// happen within one opening, so no other program can change the content between the two questions.
TEST_F(BitmapAvailabilitySequenceTest, FallsBackToDibWhenDibV5YieldsNothing)
{
    clipboard.AnnounceWithoutData(CF_DIBV5_FORMAT);
    clipboard.SetBlock(CF_DIB_FORMAT, SmallDib());
    ASSERT_TRUE(HasNativeBitmap());
    EXPECT_THAT(clipboard.Calls(),
                ElementsAre(NativeCall{"OpenClipboard", "null"}, NativeCall{"IsClipboardFormatAvailable", "17"},
                            NativeCall{"GetClipboardData", "17"}, NativeCall{"IsClipboardFormatAvailable", "8"},
                            NativeCall{"GetClipboardData", "8"}, NativeCall{"CloseClipboard", ""}));
}

// Nothing is remembered between calls. The content goes from a bitmap to none and back to one, and
// the answers follow it, at the price of one opening and one closing each.
TEST_F(BitmapAvailabilitySequenceTest, EveryCallOpensTestsAndClosesAnew)
{
    clipboard.SetBlock(CF_DIB_FORMAT, SmallDib());
    EXPECT_TRUE(HasNativeBitmap());
    clipboard.RemoveAllFormats();
    EXPECT_FALSE(HasNativeBitmap());
    clipboard.SetBlock(CF_DIBV5_FORMAT, SmallDib());
    EXPECT_TRUE(HasNativeBitmap());
    EXPECT_EQ(clipboard.SuccessfulOpens(), 3);
    EXPECT_EQ(clipboard.Closes(), 3);
}

// --- Exceptions raised inside the layer

struct RaisedCase
{
    const char* name;
    const char* call; // the platform call that throws
    // Makes the exception as an exception_ptr, which can hold values of unrelated types, among
    // them the plain int 42, and keeps the dynamic type of a derived error.
    std::function<std::exception_ptr()> error;
    bool caught; // a std::runtime_error, or derived from it
    // The text expected in the log record. It stays empty where the exception passes through,
    // since nothing is logged then.
    std::string reason;
};

// range_error derives from runtime_error and is caught with it. logic_error and bad_alloc derive
// from std::exception but not from runtime_error, and 42 from no class at all; these three must
// reach the caller.
const RaisedCase RaisedCases[] = {
    {"RuntimeErrorWhileTesting", "IsClipboardFormatAvailable",
     [] { return std::make_exception_ptr(std::runtime_error("Access is denied")); }, true, "Access is denied"},
    {"DerivedRuntimeErrorWhileAskingForData", "GetClipboardData",
     [] { return std::make_exception_ptr(std::range_error("Handle out of range")); }, true, "Handle out of range"},
    {"RuntimeErrorWhileOpening", "OpenClipboard",
     [] { return std::make_exception_ptr(std::runtime_error("No desktop")); }, true, "No desktop"},
    {"LogicErrorWhileTesting", "IsClipboardFormatAvailable",
     [] { return std::make_exception_ptr(std::logic_error("Broken")); }, false, ""},
    {"AllocationFailureWhileAskingForData", "GetClipboardData",
     [] { return std::make_exception_ptr(std::bad_alloc()); }, false, ""},
    {"NonStandardExceptionWhileTesting", "IsClipboardFormatAvailable", [] { return std::make_exception_ptr(42); },
     false, ""},
};

class RaisedInsideTest : public NativeClipboardTest,
                         public ::testing::WithParamInterface<std::tuple<RaisedCase, Operation>>
{
};

TEST_P(RaisedInsideTest, OnlyRuntimeErrorsAreCaughtAndTheClipboardIsClosedEitherWay)
{
    const auto& [raised, operation] = GetParam();
    // Without an available format the operations would not get as far as GetClipboardData, and the
    // cases that throw there would never raise their error.
    clipboard.SetBlock(CF_DIB_FORMAT, SmallDib());
    clipboard.ThrowOnNext(raised.call, raised.error());

    if (raised.caught) {
        // A caught error looks to the caller like a clipboard without a bitmap; the reason is
        // found in the log alone.
        EXPECT_FALSE(operation.run());
        EXPECT_THAT(Records(), ElementsAre(Expected::ClipboardAccess(raised.reason)));
    } else {
        // Accepts whatever type is thrown, because the int is not a std::exception.
        EXPECT_ANY_THROW(operation.run());
        EXPECT_THAT(Records(), IsEmpty());
    }
    // Closed by the lock if it was opened; TearDown checks it is not left open.
    EXPECT_EQ(clipboard.Closes(), clipboard.SuccessfulOpens());
}

INSTANTIATE_TEST_SUITE_P(Native, RaisedInsideTest,
                         ::testing::Combine(::testing::ValuesIn(RaisedCases), ::testing::ValuesIn(Operations)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// --- The error record

class ClipboardErrorRecordTest : public LogCaptureTest
{
};

// Two calls give two records. The second error is of a derived type and has an empty message, and
// it is still logged, with nothing as its reason.
TEST_F(ClipboardErrorRecordTest, IsOneErrorWithTheReasonAppended)
{
    Vexaro::PhotoUtil::Native::LogClipboardError(std::runtime_error("Cannot lock clipboard"));
    Vexaro::PhotoUtil::Native::LogClipboardError(std::overflow_error(""));
    EXPECT_THAT(Records(),
                ElementsAre(Expected::ClipboardAccess("Cannot lock clipboard"), Expected::ClipboardAccess("")));
}

// --- Where there is no Windows clipboard

class NoNativeClipboardTest : public LogCaptureTest
{
};

TEST_F(NoNativeClipboardTest, OpensAtOnceAndOffersNothing)
{
    // Puts the empty clipboard in place until the end of the test, so the test runs the same way
    // on Windows as elsewhere.
    Vexaro::PhotoUtil::Native::ScopedNativeClipboardApi none(Vexaro::PhotoUtil::Native::NoNativeClipboardApi());
    EXPECT_FALSE(HasNativeBitmap());
    EXPECT_FALSE(ReadNativeBitmap());
    {
        // The lock succeeds even without a clipboard behind it. The absence is thus reported as no
        // bitmap, without retries, exceptions or log records.
        ClipboardLock lock(nullptr);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(lock.IsBitmapAvailable());
    }
    EXPECT_THAT(Records(), IsEmpty());
}

#ifndef _WIN32
TEST_F(NoNativeClipboardTest, IsTheDefaultWhereThereIsNoWindowsClipboard)
{
    using namespace Vexaro::PhotoUtil::Native;
    // The addresses are compared, so the default must be the very same object and not merely one
    // that behaves alike.
    EXPECT_EQ(&DefaultNativeClipboardApi(), &NoNativeClipboardApi());
    EXPECT_EQ(&CurrentNativeClipboardApi(), &NoNativeClipboardApi());
    EXPECT_FALSE(HasNativeBitmap());
    EXPECT_THAT(Records(), IsEmpty());
}
#endif

// Each scope restores what was current when it began, not the default, so scopes must end in the
// reverse order of their beginning, as nested blocks do.
TEST(ScopedNativeClipboardApiTest, NestsAndPutsThePreviousBack)
{
    using namespace Vexaro::PhotoUtil::Native;
    // Remembers whatever is current at the start, so the test does not depend on which clipboard
    // that is.
    NativeClipboardApi& before = CurrentNativeClipboardApi();
    FakeNativeClipboard outer;
    FakeNativeClipboard inner;
    {
        ScopedNativeClipboardApi first(outer);
        EXPECT_EQ(&CurrentNativeClipboardApi(), &outer);
        {
            ScopedNativeClipboardApi second(inner);
            EXPECT_EQ(&CurrentNativeClipboardApi(), &inner);
        }
        EXPECT_EQ(&CurrentNativeClipboardApi(), &outer);
    }
    EXPECT_EQ(&CurrentNativeClipboardApi(), &before);
}

} // namespace
} // namespace PhotoUtilTest

// Bitmaps measured against the clipboard decode budget: a well-formed bitmap
// over it is refused before any frame is made, with exactly one WARNING record
// per read however many formats are refused, and CF_DIB is still tried.

#include "DibFrameChecks.h"
#include "NativeClipboardFixture.h"
#include "support/ScopedDecodeBudget.h"

#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"
#include "PhotoUtil/Clipboard/Native/NativeBitmap_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <framework-lite/FrameControls.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace PhotoUtilTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vexaro::PhotoUtil::Native::CF_DIB_FORMAT;
using Vexaro::PhotoUtil::Native::CF_DIBV5_FORMAT;
using Vexaro::PhotoUtil::Native::ReadNativeBitmap;

using Frame = boost::intrusive_ptr<Vexaro::Proc::IDataVideo>;

// The top of the uint64_t range, as a budget that a bitmap of 6 pixels cannot come near.
constexpr uint64_t Unlimited = std::numeric_limits<uint64_t>::max();

// Which of the offered blocks the frame must match. `Nothing` means a refusal, and the test then
// also forbids any frame creation during the read.
enum class Source
{
    Nothing,
    DibV5,
    Dib,
};

// One row of the table. The blocks come from functions, so they are built inside the running test,
// and an empty optional leaves that format off the clipboard.
struct BudgetCase
{
    const char* name;
    // Counted in pixels, and the limit itself is allowed: 3 x 2 = 6 passes under a budget of 6 and
    // is refused under 5.
    uint64_t budget;
    std::function<std::optional<DibBlock>()> dibV5;
    std::function<std::optional<DibBlock>()> dib;
    // The format named here must also be offered by the same row, because the test dereferences
    // its block.
    Source frameFrom;
    // Empty means that the read must leave no record at all, not merely no record about the size.
    std::optional<LogRecord> warning;
};

std::optional<DibBlock> None()
{
    return std::nullopt;
}

// A negative height stores the rows top-down. The size in the expected warning stays positive, so
// -2 is told as 2.
std::optional<DibBlock> Rgb24(int32_t width, int32_t height)
{
    return DibBlock::Info(width, height, 24, BiRgb);
}

std::optional<DibBlock> V5Rgb32(int32_t width, int32_t height)
{
    return DibBlock::V5(width, height, 32, BiRgb);
}

// Budgets sit right at the pixel count or one below it, so an off-by-one in the comparison changes
// the outcome. Where both formats are offered, their sizes differ (8 pixels against 6, or 81),
// which shows whose size a record tells.
const BudgetCase BudgetCases[] = {
    {"DibOverBudget", 5, None, [] { return Rgb24(3, 2); }, Source::Nothing, Expected::PictureTooLarge(3, 2, 5)},
    {"DibExactlyTheBudget", 6, None, [] { return Rgb24(3, 2); }, Source::Dib, std::nullopt},
    {"TopDownMeasuredByItsRows", 5, None, [] { return Rgb24(3, -2); }, Source::Nothing,
     Expected::PictureTooLarge(3, 2, 5)},
    {"OnePixelOverANoughtBudget", 0, None, [] { return Rgb24(1, 1); }, Source::Nothing,
     Expected::PictureTooLarge(1, 1, 0)},
    {"WideOverTall", 299, None, [] { return Rgb24(300, 1); }, Source::Nothing, Expected::PictureTooLarge(300, 1, 299)},
    {"UnlimitedBudget", Unlimited, None, [] { return Rgb24(3, 2); }, Source::Dib, std::nullopt},
    {"DibV5OverBudget", 7, [] { return V5Rgb32(4, 2); }, None, Source::Nothing, Expected::PictureTooLarge(4, 2, 7)},
    // Both refused for size: one record, naming the first.
    {"BothOverBudget", 5, [] { return V5Rgb32(4, 2); }, [] { return Rgb24(3, 2); }, Source::Nothing,
     Expected::PictureTooLarge(4, 2, 5)},
    // CF_DIB is tried after CF_DIBV5 is refused for size; the refusal is still told.
    {"DibV5OverBudgetDibWithin", 6, [] { return V5Rgb32(4, 2); }, [] { return Rgb24(3, 2); }, Source::Dib,
     Expected::PictureTooLarge(4, 2, 6)},
    {"DibV5WithinDibNotRead", 8, [] { return V5Rgb32(4, 2); }, [] { return Rgb24(9, 9); }, Source::DibV5, std::nullopt},
    // A CF_DIBV5 refused for its layout says nothing; CF_DIB's size is told.
    {"DibV5UnreadableDibOverBudget", 5, [] { return std::optional<DibBlock>(DibBlock::V5(4, 2, 16, BiRgb)); },
     [] { return Rgb24(3, 2); }, Source::Nothing, Expected::PictureTooLarge(3, 2, 5)},
    {"ColourTableBitmapOverBudget", 5, None,
     [] {
         // All four named entries are stored, 16 bytes ahead of the rows, so the block is well
         // formed and its 6 pixels are what gets it refused.
         return std::optional<DibBlock>(DibBlock::Info(3, 2, 32, BiRgb).ColoursUsed(4).Palette({1, 2, 3, 4}));
     },
     Source::Nothing, Expected::PictureTooLarge(3, 2, 5)},
    // A header claiming more rows than its block holds is broken, not too large.
    {"ClaimedSizeOfABrokenBlockIsNotTold", 5, None,
     [] { return std::optional<DibBlock>(DibBlock::Info(3, 2, 24, BiRgb).OverwriteU32(8, 1000)); }, Source::Nothing,
     std::nullopt},
    {"PixelFormatRefusedBeforeTheSize", 5, None,
     [] { return std::optional<DibBlock>(DibBlock::Info(3, 2, 8, BiRle8)); }, Source::Nothing, std::nullopt},
};

class DibDecodeBudgetTest : public NativeClipboardTest, public ::testing::WithParamInterface<BudgetCase>
{
};

TEST_P(DibDecodeBudgetTest, RefusesOverTheBudgetWithOneWarning)
{
    const BudgetCase& c = GetParam();
    // Has to stay in scope across the read, as the budget applies while this object lives.
    const ScopedDecodeBudget budget(c.budget);
    const std::optional<DibBlock> dibV5 = c.dibV5();
    const std::optional<DibBlock> dib = c.dib();
    if (dibV5) {
        clipboard.SetBlock(CF_DIBV5_FORMAT, dibV5->Build());
    }
    if (dib) {
        clipboard.SetBlock(CF_DIB_FORMAT, dib->Build());
    }

    // Declared out here because the scope that forbids frame creation ends with its branch, while
    // the frame is needed by both.
    Frame frame;
    if (c.frameFrom == Source::Nothing) {
        // Any frame creation would throw through the read and fail the test.
        const Vexaro::Lite::ScopedThrow noFrame(Vexaro::Lite::ThrowSite::FrameCreation,
                                                Vexaro::Lite::ThrownKind::NonStandard, "a frame was asked for");
        frame = ReadNativeBitmap();
        EXPECT_FALSE(frame);
    } else {
        frame = ReadNativeBitmap();
        // An optional is dereferenced without a check, relying on the table to offer the block it
        // names in `frameFrom`.
        const DibBlock& expected = c.frameFrom == Source::DibV5 ? *dibV5 : *dib;
        // The frame's own format is passed as the expected one, so this compares geometry and
        // bytes but not the choice of format. A null frame fails with "no frame" before the format
        // is looked at.
        EXPECT_TRUE(FrameHoldsRows(frame, expected, frame ? frame->GetPixFmt() : Vexaro::PIX_FMT_NONE));
    }
    if (c.warning) {
        EXPECT_THAT(Records(), ElementsAre(*c.warning));
    } else {
        // For DibV5WithinDibNotRead this also proves that CF_DIB was left alone: its 9 x 9 = 81
        // pixels are over the budget of 8 and would have left a record.
        EXPECT_THAT(Records(), IsEmpty());
    }
    // Whatever was refused, the read tried CF_DIB after a CF_DIBV5 without a frame.
    if (dibV5 && dib && c.frameFrom != Source::DibV5) {
        EXPECT_TRUE(clipboard.WasAsked("GlobalLock", CF_DIB_FORMAT));
    }
}

INSTANTIATE_TEST_SUITE_P(Native, DibDecodeBudgetTest, ::testing::ValuesIn(BudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DibBudgetReadTest : public NativeClipboardTest
{
};

// Both formats are over the budget (8 and 6 pixels against 5), yet each read names the first
// alone. The second read must repeat the record, so nothing may be remembered between reads to
// silence it.
TEST_F(DibBudgetReadTest, EveryReadTellsItsOwnRefusal)
{
    const ScopedDecodeBudget budget(5);
    clipboard.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(4, 2, 32, BiRgb).Build());
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(3, 2, 24, BiRgb).Build());
    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_THAT(Records(), ElementsAre(Expected::PictureTooLarge(4, 2, 5), Expected::PictureTooLarge(4, 2, 5)));
}

// The refusal is written when it happens: a failure of the later format does
// not lose it.
TEST_F(DibBudgetReadTest, TheRefusalIsWrittenBeforeTheNextFormatFails)
{
    // Six lies between the two sizes: the 8-pixel CF_DIBV5 is refused, while the 6-pixel CF_DIB
    // gets as far as asking for a frame, where the throw waits.
    const ScopedDecodeBudget budget(6);
    clipboard.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(4, 2, 32, BiRgb).Build());
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(3, 2, 24, BiRgb).Build());
    // A standard exception is turned into an access record by the read, unlike the non-standard
    // kind used above, which escapes it.
    const Vexaro::Lite::ScopedThrow failing(Vexaro::Lite::ThrowSite::FrameCreation,
                                            Vexaro::Lite::ThrownKind::StdException, "Out of frames");
    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_THAT(Records(), ElementsAre(Expected::PictureTooLarge(4, 2, 6), Expected::ClipboardAccess("Out of frames")));
}

TEST_F(DibBudgetReadTest, TheProbeDecodesNothingAndSaysNothing)
{
    // Six pixels are far over this budget, so a probe that measured the bitmap would answer false
    // or leave a record.
    const ScopedDecodeBudget budget(1);
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(3, 2, 24, BiRgb).Build());
    EXPECT_TRUE(Vexaro::PhotoUtil::Native::HasNativeBitmap());
    EXPECT_THAT(Records(), IsEmpty());
}

TEST(DibOverBudgetTest, ConversionHandsBackTheRefusedSizeAndResetsItOtherwise)
{
    // Against 6 pixels, `large` has 8 and `small` exactly 6. `broken` claims 4 x 1000 but stores
    // two rows, so it fails on its layout.
    const ScopedDecodeBudget budget(6);
    const std::vector<uint8_t> large = DibBlock::Info(4, -2, 24, BiRgb).Build();
    const std::vector<uint8_t> small = DibBlock::Info(3, 2, 24, BiRgb).Build();
    const std::vector<uint8_t> broken = DibBlock::Info(4, 2, 24, BiRgb).OverwriteU32(8, 1000).Build();
    using Vexaro::PhotoUtil::Native::ConvertDibBlock;
    using Vexaro::PhotoUtil::Native::DibOverBudget;

    // One variable serves all the calls, so a value left over from an earlier call would be
    // noticed.
    std::optional<DibOverBudget> overBudget;
    EXPECT_FALSE(ConvertDibBlock(large.data(), large.size(), &overBudget));
    // Stops the test here if no size came back, since the next lines dereference it.
    ASSERT_TRUE(overBudget);
    EXPECT_EQ(overBudget->width, 4);
    // The block was stored with height -2, and the row count comes back without the sign.
    EXPECT_EQ(overBudget->rows, 2);

    EXPECT_TRUE(ConvertDibBlock(small.data(), small.size(), &overBudget));
    EXPECT_FALSE(overBudget);

    // The call before left it empty, so it is filled by hand; otherwise a reset could not be told
    // from a value never touched.
    overBudget = DibOverBudget{1, 1};
    EXPECT_FALSE(ConvertDibBlock(broken.data(), broken.size(), &overBudget));
    EXPECT_FALSE(overBudget);

    // Without anywhere to report to, the refusal is the same.
    EXPECT_FALSE(ConvertDibBlock(large.data(), large.size()));
}

} // namespace
} // namespace PhotoUtilTest

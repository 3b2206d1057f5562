// Bitmaps read from the clipboard into frames: the order of the two formats,
// where the rows begin, row order and padding, palettes, the fourth byte of
// 32-bit pixels, the framework's limits and its exceptions.

#include "DibFrameChecks.h"
#include "NativeClipboardFixture.h"

#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"
#include "PhotoUtil/Clipboard/Native/NativeBitmap_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <framework-lite/FrameControls.h>
#include <framework/CoreManager.h>
#include <framework/Exception.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace PhotoUtilTest {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Vexaro::PixFmt;
using Vexaro::PhotoUtil::Native::CF_DIB_FORMAT;
using Vexaro::PhotoUtil::Native::CF_DIBV5_FORMAT;
using Vexaro::PhotoUtil::Native::ReadNativeBitmap;

constexpr PixFmt Rgb24 = Vexaro::PIX_FMT_RGB24;
constexpr PixFmt Bgr24 = Vexaro::PIX_FMT_BGR24;
constexpr PixFmt Pal8 = Vexaro::PIX_FMT_PAL8;
constexpr PixFmt Rgba = Vexaro::PIX_FMT_RGBA;
constexpr PixFmt Bgra = Vexaro::PIX_FMT_BGRA;

using Frame = boost::intrusive_ptr<Vexaro::Proc::IDataVideo>;

// A colour table of a true-colour bitmap: entries unlike any pixel byte the
// builder writes, so rows read from inside the table show.
const std::vector<uint32_t> ColourTable = {0xC0C1C2C3, 0xC4C5C6C7, 0xC8C9CACB, 0xCCCDCECF};

// A frame as the factory makes it, before anything is copied into it.
Frame FreshFrame(PixFmt format, int32_t width, int32_t height)
{
    // The factory of the process-wide CoreManager is used, so a test that needs a fresh frame has
    // to call this outside any scope that restricts formats or makes frame creation throw.
    return Vexaro::Core::CoreManager::Instance().GetDataVideoFFFactory()->CreateFrame(
        format, Vexaro::Conf::FrameInfo{width, height, 1, 1});
}

// Whether every byte of every frame row past the first `rowLength` is as a
// fresh frame holds it: the copy writes pixel bytes only, never padding.
::testing::AssertionResult RowEndsUntouched(const Frame& frame, std::size_t rowLength)
{
    // The fresh frame has the same format and size, so its rows can be compared byte by byte. The
    // comparison relies on the factory filling the unused row ends of two equal frames alike.
    const Frame fresh = FreshFrame(frame->GetPixFmt(), frame->GetFrameInfo().width, frame->GetFrameInfo().height);
    const auto plane = static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(0);
    const auto freshPlane = static_cast<const Vexaro::Proc::IDataVideo&>(*fresh).GetPlane(0);
    // A stride can be negative when rows run upwards in memory. The sign is dropped before the
    // cast, because -16 turned into a size_t would be a huge number and the inner loop would run
    // far past the row.
    const auto stride = static_cast<std::size_t>(plane.GetStride() < 0 ? -plane.GetStride() : plane.GetStride());
    // A frame without spare bytes fails here instead of passing without a single comparison. A
    // stride equal to `rowLength` counts as no room too.
    if (stride <= rowLength) {
        return ::testing::AssertionFailure() << "the frame's rows have no room past " << rowLength << " bytes";
    }
    for (int32_t row = 0; row < plane.GetRows(); ++row) {
        // For a 24-bit picture one pixel wide `rowLength` is 3, so the bytes from index 3 up to
        // the stride are compared. The first byte that differs ends the check and is named in the
        // message.
        for (std::size_t j = rowLength; j < stride; ++j) {
            if (plane.GetOffsetPtr(0, row)[j] != freshPlane.GetOffsetPtr(0, row)[j]) {
                return ::testing::AssertionFailure() << "row " << row << " byte " << j << " was written";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The fake clipboard and the log records come from the base fixture. This class adds no state and
// only gives the tests below a suite of their own.
class DibReadingTest : public NativeClipboardTest
{
};

// --- Which format is read

TEST_F(DibReadingTest, PrefersDibV5AndNeverAsksForDibWhenItConverts)
{
    // The two blocks differ in bit count, so the format of the frame alone tells which was read:
    // 32 bits give BGRA, 24 bits would give BGR24.
    const DibBlock v5 = DibBlock::V5(3, 2, 32, BiRgb);
    clipboard.SetBlock(CF_DIBV5_FORMAT, v5.Build());
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(3, 2, 24, BiRgb).Build());

    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), v5, Vexaro::PIX_FMT_BGRA));
    // Even the question whether CF_DIB is available must not be put once the first format has
    // converted. One lock and one unlock confirm that a single block was touched.
    EXPECT_FALSE(clipboard.WasAsked("IsClipboardFormatAvailable", CF_DIB_FORMAT));
    EXPECT_FALSE(clipboard.WasAsked("GetClipboardData", CF_DIB_FORMAT));
    EXPECT_EQ(clipboard.CountCalls("GlobalLock"), 1u);
    EXPECT_EQ(clipboard.CountCalls("GlobalUnlock"), 1u);
}

TEST_F(DibReadingTest, ReadsTheBlockInPlaceWhileLockedThenUnlocksBeforeClosing)
{
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(2, 2, 24, BiRgb).Build());
    ASSERT_TRUE(ReadNativeBitmap());
    const std::vector<std::string> names = clipboard.CallNames();
    // Only the last six calls are compared, which leaves out opening the clipboard and asking for
    // CF_DIBV5. The subtraction needs at least six recorded calls; the successful read asserted
    // above makes them. GlobalSize has to come between lock and unlock, since the size bounds what
    // may be read from the locked block.
    const std::vector<std::string> tail(names.end() - 6, names.end());
    EXPECT_THAT(tail, ElementsAreArray({"IsClipboardFormatAvailable", "GetClipboardData", "GlobalLock", "GlobalSize",
                                        "GlobalUnlock", "CloseClipboard"}));
}

// One way to make the CF_DIBV5 entry unusable. The function acts on the fake clipboard and leaves
// CF_DIB alone, so the same case serves with and without a second format to fall back on.
struct FallbackCase
{
    const char* name;
    std::function<void(FakeNativeClipboard&)> spoilDibV5;
};

// Each case must lead to a refusal of CF_DIBV5 alone, at different stages: an unsupported format,
// no data, no lock, a bad header, missing rows, bad masks or a bad profile position.
const FallbackCase FallbackCases[] = {
    {"SixteenBits", [](FakeNativeClipboard& c) { c.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(3, 2, 16, BiRgb).Build()); }},
    {"RunLength", [](FakeNativeClipboard& c) { c.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(3, 2, 8, BiRle8).Build()); }},
    {"AnnouncedWithoutData", [](FakeNativeClipboard& c) { c.AnnounceWithoutData(CF_DIBV5_FORMAT); }},
    {"LockFails",
     [](FakeNativeClipboard& c) {
         // The block itself is a valid 32-bit bitmap that would convert, so the failing lock is
         // the only reason for the refusal.
         c.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(3, 2, 32, BiRgb).Build());
         c.FailLock(CF_DIBV5_FORMAT);
     }},
    {"HeaderTooShortForItsMasks",
     [](FakeNativeClipboard& c) {
         // The masks start at byte 40, so a 48-byte header ends after red and green, and blue
         // would need bytes 48 to 51. The shortest header that holds all three is 52 bytes long.
         c.SetBlock(
             CF_DIBV5_FORMAT,
             DibBlock::WithHeader(48, 3, 2, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0).Build());
     }},
    {"HeaderBelow40Bytes",
     [](FakeNativeClipboard& c) { c.SetBlock(CF_DIBV5_FORMAT, DibBlock::WithHeader(12, 3, 2, 24, BiRgb).Build()); }},
    {"RowsCut",
     [](FakeNativeClipboard& c) {
         // A row has 9 pixel bytes and 3 of padding, so the two rows take 24 bytes. Cutting 5
         // leaves 19, and the second row keeps only 7 of its 9 pixel bytes. A cut of up to 3 would
         // have taken padding alone.
         std::vector<uint8_t> bytes = DibBlock::V5(3, 2, 24, BiRgb).Build();
         bytes.resize(bytes.size() - 5);
         c.SetBlock(CF_DIBV5_FORMAT, bytes);
     }},
    // A colour table does not make a 16-bit bitmap readable.
    {"SixteenBitsWithColourTable",
     [](FakeNativeClipboard& c) {
         c.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(3, 2, 16, BiRgb).ColoursUsed(4).Palette(ColourTable).Build());
     }},
    // Masks that describe no pixel: red and green sharing a bit; a 5-5-5 red
    // with a gap; a colour profile the header places inside itself.
    {"MasksOverlapping",
     [](FakeNativeClipboard& c) {
         // Red is 0x00FF0000 and green 0x0001FF00, so both claim bit 16.
         c.SetBlock(CF_DIBV5_FORMAT,
                    DibBlock::V5(3, 2, 32, BiBitFields).HeaderMasks(RedMask, 0x0001FF00, BlueMask, 0).Build());
     }},
    {"SixteenBitsMaskWithAGap",
     [](FakeNativeClipboard& c) {
         // 0x6C00 sets bits 10, 11, 13 and 14 and leaves out bit 12. Green and blue are the usual
         // 5-bit masks, so red alone causes the refusal.
         c.SetBlock(CF_DIBV5_FORMAT,
                    DibBlock::V5(3, 2, 16, BiBitFields).HeaderMasks(0x6C00, 0x03E0, 0x001F, 0).Build());
     }},
    {"ProfileInsideTheHeader",
     [](FakeNativeClipboard& c) {
         // Byte 112 of a version-5 header holds the offset of the profile, counted from the start
         // of the header. An offset of 64 lies within the 124 bytes of the header, where no
         // profile can begin.
         c.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(3, 2, 24, BiRgb)
                                         .EmbeddedProfile(std::vector<uint8_t>(16, 0x5A))
                                         .OverwriteU32(112, 64)
                                         .Build());
     }},
};

// Runs every fallback case twice, once with a readable CF_DIB beside the spoilt block and once
// without.
class DibFallbackTest : public NativeClipboardTest, public ::testing::WithParamInterface<FallbackCase>
{
};

// A refusal is an ordinary outcome and not an error: the read goes on to CF_DIB and nothing is
// logged.
TEST_P(DibFallbackTest, ARefusedDibV5SendsTheReadOnToDib)
{
    GetParam().spoilDibV5(clipboard);
    const DibBlock dib = DibBlock::Info(3, 2, 24, BiRgb);
    clipboard.SetBlock(CF_DIB_FORMAT, dib.Build());

    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), dib, Vexaro::PIX_FMT_BGR24));
    EXPECT_THAT(Records(), IsEmpty());
}

// Several spoilt blocks have the same 3 x 2 size and 24 bits as the CF_DIB block of the test
// above, so a frame wrongly made from them could resemble the right one. With no other format
// present, any frame at all shows that the spoilt block was accepted.
TEST_P(DibFallbackTest, ARefusedDibV5AloneGivesNothing)
{
    GetParam().spoilDibV5(clipboard);
    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_THAT(Records(), IsEmpty());
}

// The case names become part of the test names, so each must be unique within its table and
// consist of letters and digits only. The other tables below are named in the same way.
INSTANTIATE_TEST_SUITE_P(Native, DibFallbackTest, ::testing::ValuesIn(FallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// CF_DIB is announced but yields no data, and CF_DIBV5 is absent. Without a handle there is
// nothing to lock, and the empty result is not logged as an error.
TEST_F(DibReadingTest, NothingToReadGivesAnEmptyFrameWithoutLockingAnything)
{
    clipboard.AnnounceWithoutData(CF_DIB_FORMAT);
    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_EQ(clipboard.CountCalls("GlobalLock"), 0u);
    EXPECT_THAT(Records(), IsEmpty());
}

// --- Where the rows begin

struct LayoutCase
{
    const char* name;
    uint32_t format;
    DibBlock block;
    PixFmt expected;
    std::size_t rowsOffset; // checked against the block, so a wrong case shows
};

// The first pixel bytes of a 32-bit row: the three masks exactly, and all but
// one byte of them.
const std::vector<uint8_t> TheMasks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
// The ninth byte is 0xFE where the masks have 0xFF, so a comparison that stopped after the red and
// green masks would wrongly take this for a repeat.
const std::vector<uint8_t> NearlyTheMasks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFE, 0};

// A colour profile after the rows: bytes that show if read as pixels. A linked
// profile is a file name.
const std::vector<uint8_t> Profile(32, 0xA5);
const std::string LinkedProfileName = "C:\\Windows\\System32\\spool\\drivers\\color\\sRGB.icm";

// Takes the block by value and returns the changed copy. The 12 bytes fill the first three 32-bit
// pixels of stored row 0, so the picture must be at least three pixels wide.
DibBlock WithPixelsLikeTheMasks(DibBlock block)
{
    return block.PixelBytes(0, 0, TheMasks);
}

// At 4 x 3 the rows take 48 bytes, from 124 to 172. Skipping 12 bytes as repeated masks would need
// room up to 184. A 32-byte profile after the rows makes the block 204 bytes long, so the block
// size alone would allow the skip; only the start of the profile at 172 rules it out.
DibBlock V5WithAlpha(int32_t width, int32_t height)
{
    return DibBlock::V5(width, height, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask);
}

// The offsets add up from the parts before the rows: a header of 40, 52, 108 or 124 bytes, 12
// bytes for masks that follow it, and 4 bytes for each colour table entry. A 40-byte header with
// masks and four entries gives 40 + 12 + 16 = 68; a version-5 header with repeated masks and four
// entries gives 124 + 12 + 16 = 152. Two palette entries after a version-5 header give 132.
const LayoutCase LayoutCases[] = {
    {"InfoBitFields24MasksFollow", CF_DIB_FORMAT,
     DibBlock::Info(5, 3, 24, BiBitFields).MasksAfterHeader(RedMask, GreenMask, BlueMask), Bgr24, 52},
    {"InfoBitFields32RedFirst", CF_DIB_FORMAT,
     DibBlock::Info(5, 3, 32, BiBitFields).MasksAfterHeader(BlueMask, GreenMask, RedMask), Rgba, 52},
    {"InfoHeaderInDibV5MasksFollow", CF_DIBV5_FORMAT,
     DibBlock::Info(5, 3, 32, BiBitFields).MasksAfterHeader(RedMask, GreenMask, BlueMask), Bgra, 52},
    {"InfoRgb24RowsAfterHeader", CF_DIB_FORMAT, DibBlock::Info(5, 3, 24, BiRgb), Bgr24, 40},
    {"V5Rgb32RowsAfterHeader", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 32, BiRgb).HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask), Bgra, 124},
    {"V5AlphaMaskRowsAfterHeader", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask), Bgra, 124},
    {"V5NoAlphaMaskRowsAfterHeader", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0), Bgra, 124},
    {"V5AlphaMaskMasksRepeated", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 32, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask)
         .MasksAfterHeader(RedMask, GreenMask, BlueMask),
     Bgra, 136},
    {"V5NoAlphaMaskMasksRepeated", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 32, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
         .MasksAfterHeader(RedMask, GreenMask, BlueMask),
     Bgra, 136},
    {"V5RedFirstMasksRepeated", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 24, BiBitFields)
         .HeaderMasks(BlueMask, GreenMask, RedMask, 0)
         .MasksAfterHeader(BlueMask, GreenMask, RedMask),
     Rgb24, 136},
    // A near repeat is pixel data, even with room for the rows behind it.
    {"V5MasksNotQuiteRepeated", CF_DIBV5_FORMAT,
     DibBlock::V5(4, 3, 32, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
         .TrailingBytes(12)
         .FourthBytes(0x80)
         .PixelBytes(0, 0, NearlyTheMasks),
     Bgra, 124},
    // The first pixels repeat the masks exactly, but the block has no room for
    // the rows after them: they are pixels.
    {"V5PixelsThatLookLikeMasks", CF_DIBV5_FORMAT,
     DibBlock::V5(4, 3, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0).PixelBytes(0, 0, TheMasks), Bgra,
     124},
    {"V4HeaderMasksRepeated", CF_DIBV5_FORMAT,
     DibBlock::WithHeader(108, 5, 3, 32, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
         .MasksAfterHeader(RedMask, GreenMask, BlueMask),
     Bgra, 120},
    {"V5HeaderInDibMasksRepeated", CF_DIB_FORMAT,
     DibBlock::V5(5, 3, 24, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
         .MasksAfterHeader(RedMask, GreenMask, BlueMask),
     Bgr24, 136},
    {"V5HeaderInDibRowsAfterHeader", CF_DIB_FORMAT,
     DibBlock::V5(5, 3, 24, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0), Bgr24, 124},
    {"ShortestHeaderWithItsOwnMasks", CF_DIBV5_FORMAT,
     DibBlock::WithHeader(52, 5, 3, 24, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0), Bgr24, 52},
    {"V5RowsFollowTrailingSpace", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 24, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0).TrailingBytes(64), Bgr24, 124},
    // True-colour bitmaps with a colour table: the rows follow the table, which
    // follows the header or the masks the layout finds after it.
    {"InfoRgb24ColourTable", CF_DIB_FORMAT, DibBlock::Info(5, 3, 24, BiRgb).ColoursUsed(4).Palette(ColourTable), Bgr24,
     56},
    {"InfoRgb24ColourTableTopDown", CF_DIB_FORMAT, DibBlock::Info(5, -3, 24, BiRgb).ColoursUsed(4).Palette(ColourTable),
     Bgr24, 56},
    {"InfoRgb32ColourTable", CF_DIB_FORMAT, DibBlock::Info(5, 3, 32, BiRgb).ColoursUsed(4).Palette(ColourTable), Bgra,
     56},
    {"InfoRgb24OneColour", CF_DIB_FORMAT, DibBlock::Info(5, 3, 24, BiRgb).ColoursUsed(1).Palette({ColourTable[0]}),
     Bgr24, 44},
    {"InfoBitFields32MasksThenColourTable", CF_DIB_FORMAT,
     DibBlock::Info(5, 3, 32, BiBitFields)
         .MasksAfterHeader(RedMask, GreenMask, BlueMask)
         .ColoursUsed(4)
         .Palette(ColourTable),
     Bgra, 68},
    {"InfoBitFields24RedFirstMasksThenColourTable", CF_DIB_FORMAT,
     DibBlock::Info(5, 3, 24, BiBitFields)
         .MasksAfterHeader(BlueMask, GreenMask, RedMask)
         .ColoursUsed(4)
         .Palette(ColourTable),
     Rgb24, 68},
    {"V5Rgb32ColourTable", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 32, BiRgb)
         .HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask)
         .ColoursUsed(4)
         .Palette(ColourTable),
     Bgra, 140},
    {"V5BitFieldsColourTableAfterHeader", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 32, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
         .ColoursUsed(4)
         .Palette(ColourTable),
     Bgra, 140},
    {"V5BitFieldsMasksRepeatedThenColourTable", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 24, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
         .MasksAfterHeader(RedMask, GreenMask, BlueMask)
         .ColoursUsed(4)
         .Palette(ColourTable),
     Bgr24, 152},
    {"V5HeaderInDibColourTable", CF_DIB_FORMAT, DibBlock::V5(5, 3, 24, BiRgb).ColoursUsed(4).Palette(ColourTable),
     Bgr24, 140},
    // Masks only count for bit fields; a palette sits right after the header.
    {"PaletteAfterV5Header", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 8, BiBitFields).ColoursUsed(2).Palette({0x00112233, 0x00445566}), Pal8, 132},
    // A colour profile after the rows bounds them: the first pixels equal the
    // masks, and the profile would leave room for the rows after them, but
    // before the profile there is none. The same whether the profile is
    // embedded or linked, and for masks that are repeated.
    {"V5ProfileAfterPixelsThatLookLikeMasks", CF_DIBV5_FORMAT,
     WithPixelsLikeTheMasks(V5WithAlpha(4, 3)).EmbeddedProfile(Profile), Bgra, 124},
    {"V5LinkedProfileAfterPixelsThatLookLikeMasks", CF_DIBV5_FORMAT,
     WithPixelsLikeTheMasks(V5WithAlpha(4, 3)).LinkedProfile(LinkedProfileName), Bgra, 124},
    {"V5ProfileAfterRepeatedMasks", CF_DIBV5_FORMAT,
     V5WithAlpha(4, 3).MasksAfterHeader(RedMask, GreenMask, BlueMask).EmbeddedProfile(Profile), Bgra, 136},
    {"V5ProfileAfterAGap", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 24, BiBitFields)
         .HeaderMasks(RedMask, GreenMask, BlueMask, 0)
         .TrailingBytes(12)
         .EmbeddedProfile(Profile),
     Bgr24, 124},
    {"V5ProfileAfterPaletteRows", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 8, BiRgb).ColoursUsed(2).Palette({0x00112233, 0x00445566}).EmbeddedProfile(Profile), Pal8, 132},
    {"V5ProfileInDib", CF_DIB_FORMAT, WithPixelsLikeTheMasks(V5WithAlpha(4, 3)).EmbeddedProfile(Profile), Bgra, 124},
    // The profile fields count only for a header that embeds or links one, of
    // some bytes.
    {"V5ProfileFieldsOfAnSrgbHeader", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 24, BiRgb).OverwriteU32(112, 1).OverwriteU32(116, 0xFFFFFFFF), Bgr24, 124},
    {"V5EmbeddedProfileOfNoBytes", CF_DIBV5_FORMAT,
     DibBlock::V5(5, 3, 24, BiRgb).OverwriteU32(56, 0x4D424544).OverwriteU32(112, 7), Bgr24, 124},
};

// Runs each layout through a whole read from the clipboard, so both the search for the rows and
// the copying are covered.
class DibLayoutTest : public NativeClipboardTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(DibLayoutTest, RowsAreCopiedFromWhereTheyBegin)
{
    const DibBlock& block = GetParam().block;
    // This checks the case and not the reader: if the builder laid the block out differently, the
    // comparison below would test another layout than the case describes.
    ASSERT_EQ(block.RowsOffset(), GetParam().rowsOffset);
    clipboard.SetBlock(GetParam().format, block.Build());

    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), block, GetParam().expected));
    EXPECT_THAT(Records(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Native, DibLayoutTest, ::testing::ValuesIn(LayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What the system and Qt put on the clipboard

// Seen under Wine after a screenshot was placed as CF_BITMAP: 4 x 2 pixels, every
// fourth byte 0.
DibBlock SynthesisedDibV5()
{
    // The alpha mask is 0 and the masks are not repeated after the header, unlike in the Qt
    // picture further down.
    return DibBlock::V5(4, 2, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0).FourthBytes(0);
}

DibBlock SynthesisedDib()
{
    // Has the size, masks and fourth bytes of the version-5 block above, so the two can stand in
    // for each other when frames are compared.
    return DibBlock::Info(4, 2, 32, BiBitFields).MasksAfterHeader(RedMask, GreenMask, BlueMask).FourthBytes(0);
}

TEST_F(DibReadingTest, SynthesisedScreenshotDibV5IsReadFromRightAfterItsHeaderAndOpaque)
{
    const DibBlock block = SynthesisedDibV5();
    // 124 bytes of header and two rows of 16 bytes make 156, which leaves no room for a second set
    // of masks.
    ASSERT_EQ(block.Build().size(), 156u);
    clipboard.SetBlock(CF_DIBV5_FORMAT, block.Build());
    // The last argument makes the check expect 255 in every fourth byte where the block stores 0.
    // A frame with the stored zeros would be fully transparent.
    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), block, Vexaro::PIX_FMT_BGRA, true));
}

TEST_F(DibReadingTest, SynthesisedScreenshotDibIsReadFromAfterItsMasksAndOpaque)
{
    const DibBlock block = SynthesisedDib();
    // 40 bytes of header, 12 of masks and two rows of 16 bytes make 84.
    ASSERT_EQ(block.Build().size(), 84u);
    clipboard.SetBlock(CF_DIB_FORMAT, block.Build());
    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), block, Vexaro::PIX_FMT_BGRA, true));
}

TEST_F(DibReadingTest, SynthesisedScreenshotPairGivesTheSamePixels)
{
    clipboard.SetBlock(CF_DIBV5_FORMAT, SynthesisedDibV5().Build());
    clipboard.SetBlock(CF_DIB_FORMAT, SynthesisedDib().Build());
    const Frame fromV5 = ReadNativeBitmap();
    // While CF_DIBV5 is present it is preferred, so it has to go before the second read can reach
    // CF_DIB.
    clipboard.RemoveFormat(CF_DIBV5_FORMAT);
    const Frame fromDib = ReadNativeBitmap();
    // Each frame is compared with the block it was not read from. Both checks pass only if the two
    // formats give the same pixels, although their rows begin at 124 and at 52.
    EXPECT_TRUE(FrameHoldsRows(fromV5, SynthesisedDib(), Vexaro::PIX_FMT_BGRA, true));
    EXPECT_TRUE(FrameHoldsRows(fromDib, SynthesisedDibV5(), Vexaro::PIX_FMT_BGRA, true));
}

TEST_F(DibReadingTest, QtPictureWithAlphaIsReadFromAfterItsRepeatedMasksAndKeepsItsAlpha)
{
    DibBlock block = DibBlock::V5(4, 3, 32, BiBitFields)
                         .HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask)
                         .MasksAfterHeader(RedMask, GreenMask, BlueMask)
                         .FourthBytes(0x00);
    // Bytes 7 and 3 are the fourth bytes of the second and the first pixel in their rows. These
    // two values keep the alpha from being all zero, which would make the picture opaque; the
    // zeros around them must then stay transparent.
    block.SetPixelByte(1, 7, 0x80).SetPixelByte(2, 3, 0xFF);
    clipboard.SetBlock(CF_DIBV5_FORMAT, block.Build());
    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), block, Vexaro::PIX_FMT_BGRA));
}

// --- Rows: order, padding, width

struct RowsCase
{
    const char* name;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    PixFmt expected;
};

// Stored rows are padded to a multiple of 4 bytes, and the widths are picked by the padding they
// give: one 24-bit pixel takes 3 bytes and 1 of padding, two take 6 and 2, six take 18 and 2, and
// 333 take 999 and 1. An 8-bit row of one pixel has 3 bytes of padding. Rows of 32 bits have none.
const RowsCase RowsCases[] = {
    {"OnePixelWide24BottomUp", 1, 4, 24, Vexaro::PIX_FMT_BGR24},
    {"OnePixelWide24TopDown", 1, -4, 24, Vexaro::PIX_FMT_BGR24},
    {"OnePixelWide8", 1, 3, 8, Vexaro::PIX_FMT_PAL8},
    {"OnePixelWide32", 1, 3, 32, Vexaro::PIX_FMT_BGRA},
    {"TwoPixelsWide24", 2, 3, 24, Vexaro::PIX_FMT_BGR24},
    {"ThreePixelsWide8", 3, -3, 8, Vexaro::PIX_FMT_PAL8},
    {"FivePixelsWide24", 5, 3, 24, Vexaro::PIX_FMT_BGR24},
    {"ThreeRowsBottomUp32", 7, 3, 32, Vexaro::PIX_FMT_BGRA},
    {"ThreeRowsTopDown32", 7, -3, 32, Vexaro::PIX_FMT_BGRA},
    {"OneRow", 6, 1, 24, Vexaro::PIX_FMT_BGR24},
    {"OneRowTopDown", 6, -1, 24, Vexaro::PIX_FMT_BGR24},
    {"Wide", 333, 2, 24, Vexaro::PIX_FMT_BGR24},
};

// Uses 40-byte headers without bit fields, so that width, height and bit count are all that
// varies.
class DibRowsTest : public NativeClipboardTest, public ::testing::WithParamInterface<RowsCase>
{
};

TEST_P(DibRowsTest, EachStoredRowLandsInItsFrameRowWithoutItsPadding)
{
    const RowsCase& c = GetParam();
    DibBlock block = DibBlock::Info(c.width, c.height, c.bitCount, BiRgb);
    if (c.bitCount == 8) {
        // The header names no number of colours, which for 8 bits means a full table of 256
        // entries. With fewer the rows would not begin where the reader looks for them.
        block.Palette(std::vector<uint32_t>(256, 0xFF000000));
    }
    clipboard.SetBlock(CF_DIB_FORMAT, block.Build());

    const Frame frame = ReadNativeBitmap();

    // This must stop the test on failure, because the check of the row ends reads through the
    // frame pointer.
    ASSERT_TRUE(FrameHoldsRows(frame, block, c.expected));
    // Without padding in the block there is nothing that could be copied by mistake, and the frame
    // need not have spare bytes at its row ends, which the helper would report as a failure.
    if (block.StoredStride() != block.RowLength()) {
        EXPECT_TRUE(RowEndsUntouched(frame, block.RowLength()));
    }
}

INSTANTIATE_TEST_SUITE_P(Native, DibRowsTest, ::testing::ValuesIn(RowsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DibReadingTest, PositiveHeightPutsTheFirstStoredRowLastAndNegativeFirst)
{
    // The second round replaces the block of the first under the same format.
    for (const int32_t height : {3, -3}) {
        SCOPED_TRACE(height);
        const DibBlock block = DibBlock::Info(2, height, 24, BiRgb);
        clipboard.SetBlock(CF_DIB_FORMAT, block.Build());
        const Frame frame = ReadNativeBitmap();
        ASSERT_TRUE(frame);
        // The sign of the height gives only the row order; the frame reports 3 in both rounds.
        EXPECT_EQ(frame->GetFrameInfo().height, 3);
        const auto plane = static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(0);
        // With a positive height the first stored row is the bottom one, which is row 2 of 3 in
        // the frame. With a negative height it is row 0.
        const uint8_t* firstStoredRowInFrame = plane.GetOffsetPtr(0, height > 0 ? 2 : 0);
        // Two pixels of 3 bytes are compared. The 2 bytes of padding that end the stored row are
        // left out, as they do not belong to the frame.
        EXPECT_EQ(std::memcmp(firstStoredRowInFrame, block.StoredRow(0).data(), 6), 0);
    }
}

// --- Palettes

std::vector<uint32_t> Entries(std::size_t count, uint32_t reserved)
{
    std::vector<uint32_t> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The mask keeps the colour from running into the reserved byte. Entry 1 is 0x0B0D0F, but
        // for entry 255 the sum is 0x010B0C09, and without the mask its top byte would set a
        // reserved byte that the case wants to be 0.
        entries[i] = reserved << 24 | (static_cast<uint32_t>(i * 0x010203 + 0x0A0B0C) & 0x00FFFFFF);
    }
    return entries;
}

// `coloursUsed` is what the header states, `stored` the table that follows it. A count of 0 stands
// for all 256 entries, so `stored` must then hold 256.
struct PaletteCase
{
    const char* name;
    uint32_t coloursUsed;
    std::vector<uint32_t> stored;
    bool madeOpaque;
};

std::vector<uint32_t> WithOneReserved(std::vector<uint32_t> entries, std::size_t at, uint8_t value)
{
    // The value is combined by OR, so it arrives unchanged only where the reserved byte was 0
    // before. An index past the end throws instead of writing outside the table.
    entries.at(at) |= static_cast<uint32_t>(value) << 24;
    return entries;
}

// One reserved byte decides for the whole palette: 0x01 in entry 9, or a value in the very last
// entry, is enough to keep the zeros of all others.
const PaletteCase PaletteCases[] = {
    {"SixteenEntriesReservedZero", 16, Entries(16, 0), true},
    {"SixteenEntriesOneReservedSet", 16, WithOneReserved(Entries(16, 0), 9, 0x01), false},
    {"AllEntriesByDefaultReservedZero", 0, Entries(256, 0), true},
    {"AllEntriesByDefaultLastReservedSet", 0, WithOneReserved(Entries(256, 0), 255, 0x40), false},
    {"AllEntriesAllReservedSet", 256, Entries(256, 0x7F), false},
    {"OneEntryReservedZero", 1, Entries(1, 0), true},
    {"TwoHundredFiftySixCounted", 256, Entries(256, 0), true},
};

class DibPaletteTest : public NativeClipboardTest, public ::testing::WithParamInterface<PaletteCase>
{
};

TEST_P(DibPaletteTest, EntriesAreCopiedAndOpaqueOnlyWhenNoReservedByteIsSet)
{
    const PaletteCase& c = GetParam();
    const DibBlock block = DibBlock::Info(3, 2, 8, BiRgb).ColoursUsed(c.coloursUsed).Palette(c.stored);
    // The rows begin right after the table: at 104 for 16 entries and at 1064 for 256.
    ASSERT_EQ(block.RowsOffset(), 40 + 4 * c.stored.size());
    clipboard.SetBlock(CF_DIB_FORMAT, block.Build());

    const Frame frame = ReadNativeBitmap();

    ASSERT_TRUE(FrameHoldsRows(frame, block, Vexaro::PIX_FMT_PAL8));
    std::vector<uint32_t> expected = c.stored;
    if (c.madeOpaque) {
        for (uint32_t& entry : expected) {
            // The cases that reach this have only zero reserved bytes, so each becomes 255 and the
            // colours stay.
            entry |= 0xFF000000;
        }
    }
    // Entries past the stored ones stay as the new frame holds them.
    const std::vector<uint32_t> fresh = FramePalette(FreshFrame(Vexaro::PIX_FMT_PAL8, 3, 2), 256);
    // With 16 stored entries the other 240 are taken from a fresh frame; with 256 nothing is
    // added. The start is computed from the size of `expected` before it grows, and `fresh` is a
    // separate vector, so its iterators stay valid.
    expected.insert(expected.end(), fresh.begin() + expected.size(), fresh.end());
    // All 256 entries are compared, so writing past the stored ones would show as well as a wrong
    // copy.
    EXPECT_EQ(FramePalette(frame, 256), expected);
}

INSTANTIATE_TEST_SUITE_P(Native, DibPaletteTest, ::testing::ValuesIn(PaletteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MakePaletteOpaqueTest, TouchesOnlyTheGivenEntries)
{
    uint8_t entries[3 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    // The count is in entries and not in bytes: two entries cover the first 8 bytes, and the third
    // keeps its 0.
    Vexaro::PhotoUtil::Native::MakePaletteOpaque(entries, 2);
    EXPECT_THAT(entries, ElementsAreArray({1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0}));
}

TEST(MakePaletteOpaqueTest, LeavesAPaletteWithAnyReservedByteExactlyAsItIs)
{
    // Only the last entry has a non-zero fourth byte, so all entries must be looked at before the
    // first is changed.
    uint8_t entries[3 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 1};
    Vexaro::PhotoUtil::Native::MakePaletteOpaque(entries, 3);
    EXPECT_THAT(entries, ElementsAreArray({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 1}));
}

TEST(MakePaletteOpaqueTest, DoesNothingWithoutEntries)
{
    uint8_t entries[4] = {1, 2, 3, 0};
    // The entry has a fourth byte of 0 and would be changed if the count were ignored.
    Vexaro::PhotoUtil::Native::MakePaletteOpaque(entries, 0);
    EXPECT_THAT(entries, ElementsAreArray({1, 2, 3, 0}));
}

// --- The fourth byte of 32-bit pixels

struct FourthByteCase
{
    const char* name;
    DibBlock block;
    uint32_t format;
    bool madeOpaque;
};

// The positions count bytes within a stored row. In a row of five pixels byte 19 is the fourth
// byte of the last one; in a row of three, byte 11 belongs to the odd last pixel and byte 7 to the
// second pixel of the first 8 bytes. The values are small on purpose, since any bit that is set
// must count.
const FourthByteCase FourthByteCases[] = {
    {"RgbAllZero", DibBlock::Info(5, 3, 32, BiRgb).FourthBytes(0), CF_DIB_FORMAT, true},
    {"RgbAllZeroTopDown", DibBlock::Info(5, -3, 32, BiRgb).FourthBytes(0), CF_DIB_FORMAT, true},
    {"BitFieldsNoAlphaMaskAllZero",
     DibBlock::V5(6, 2, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, 0).FourthBytes(0), CF_DIBV5_FORMAT,
     true},
    {"RedFirstAllZero",
     DibBlock::Info(3, 2, 32, BiBitFields).MasksAfterHeader(BlueMask, GreenMask, RedMask).FourthBytes(0), CF_DIB_FORMAT,
     true},
    {"OnePixelAllZero", DibBlock::Info(1, 1, 32, BiRgb).FourthBytes(0), CF_DIB_FORMAT, true},
    {"RgbAllOpaque", DibBlock::Info(5, 3, 32, BiRgb).FourthBytes(0xFF), CF_DIB_FORMAT, false},
    {"RgbVarying", DibBlock::Info(5, 3, 32, BiRgb), CF_DIB_FORMAT, false},
    // A single non-zero fourth byte keeps every byte, wherever it sits: in the
    // first row, in the last pixel of the last row, in a pixel that the scan
    // reads alone at the end of an odd row.
    {"OneSetInFirstPixel", DibBlock::Info(5, 3, 32, BiRgb).FourthBytes(0).SetPixelByte(0, 3, 0x01), CF_DIB_FORMAT,
     false},
    {"OneSetInLastPixel", DibBlock::Info(5, 3, 32, BiRgb).FourthBytes(0).SetPixelByte(2, 19, 0x01), CF_DIB_FORMAT,
     false},
    {"OneSetInOddRowTail", DibBlock::Info(3, 2, 32, BiRgb).FourthBytes(0).SetPixelByte(1, 11, 0x10), CF_DIB_FORMAT,
     false},
    {"OneSetInSecondPixelOfAWord", DibBlock::Info(3, 2, 32, BiRgb).FourthBytes(0).SetPixelByte(1, 7, 0x10),
     CF_DIB_FORMAT, false},
    {"OneSetInOnlyPixel", DibBlock::Info(1, 1, 32, BiRgb).FourthBytes(0x02), CF_DIB_FORMAT, false},
    {"AlphaMaskAllZeroStillOpaque",
     DibBlock::V5(4, 2, 32, BiBitFields).HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask).FourthBytes(0),
     CF_DIBV5_FORMAT, true},
};

class DibFourthByteTest : public NativeClipboardTest, public ::testing::WithParamInterface<FourthByteCase>
{
};

TEST_P(DibFourthByteTest, AllZeroBecomesOpaqueAnyOtherIsKeptExactly)
{
    const DibBlock& block = GetParam().block;
    clipboard.SetBlock(GetParam().format, block.Build());
    const Frame frame = ReadNativeBitmap();
    // The frame is used in the next line to name its own format, so an empty one has to end the
    // test here.
    ASSERT_TRUE(frame);
    // The format is taken from the frame because only the fourth bytes and the rows matter here;
    // which format is chosen is not checked by this test.
    EXPECT_TRUE(FrameHoldsRows(frame, block, frame->GetPixFmt(), GetParam().madeOpaque));
}

INSTANTIATE_TEST_SUITE_P(Native, DibFourthByteTest, ::testing::ValuesIn(FourthByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The framework's limits and exceptions

TEST_F(DibReadingTest, AFactoryWithoutTheFormatRefusesEachFormatInTurn)
{
    // RGBA is the one left out of the formats used here, and both blocks below have red-first
    // masks at 32 bits, which call for exactly that format.
    const Vexaro::Lite::ScopedSupportedPixFmts restricted(
        {Vexaro::PIX_FMT_RGB24, Vexaro::PIX_FMT_BGR24, Vexaro::PIX_FMT_PAL8, Vexaro::PIX_FMT_BGRA});
    clipboard.SetBlock(CF_DIBV5_FORMAT,
                       DibBlock::V5(3, 2, 32, BiBitFields).HeaderMasks(BlueMask, GreenMask, RedMask, 0).Build());
    clipboard.SetBlock(CF_DIB_FORMAT,
                       DibBlock::Info(3, 2, 32, BiBitFields).MasksAfterHeader(BlueMask, GreenMask, RedMask).Build());

    EXPECT_FALSE(ReadNativeBitmap());
    // Both blocks were locked, so the missing format came out only after their headers could be
    // read. Each lock must still be matched by an unlock, and the refusals are not logged.
    EXPECT_TRUE(clipboard.WasAsked("GlobalLock", CF_DIBV5_FORMAT));
    EXPECT_TRUE(clipboard.WasAsked("GlobalLock", CF_DIB_FORMAT));
    EXPECT_EQ(clipboard.CountCalls("GlobalUnlock"), 2u);
    EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(DibReadingTest, AFactoryWithoutTheFormatStillServesTheOtherFormat)
{
    // The 32-bit block needs BGRA and is refused, while the 24-bit one needs only the format that
    // is left.
    const Vexaro::Lite::ScopedSupportedPixFmts restricted({Vexaro::PIX_FMT_BGR24});
    clipboard.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(3, 2, 32, BiRgb).Build());
    const DibBlock dib = DibBlock::Info(3, 2, 24, BiRgb);
    clipboard.SetBlock(CF_DIB_FORMAT, dib.Build());
    EXPECT_TRUE(FrameHoldsRows(ReadNativeBitmap(), dib, Vexaro::PIX_FMT_BGR24));
}

struct ThrownCase
{
    const char* name;
    Vexaro::Lite::ThrownKind kind;
    // EXPECT_THROW needs the exception type when it is compiled, so a table cannot hold the type
    // as a value; each case brings a function with its own check.
    std::function<void()> expectThrown; // runs the read and checks what comes out
};

const ThrownCase ThrownCases[] = {
    {"FrameworkException", Vexaro::Lite::ThrownKind::FrameworkWithDescription,
     [] { EXPECT_THROW(ReadNativeBitmap(), Vexaro::Exception); }},
    {"FrameworkExceptionWithoutDescription", Vexaro::Lite::ThrownKind::FrameworkWithoutDescription,
     [] { EXPECT_THROW(ReadNativeBitmap(), Vexaro::Exception); }},
    {"NonStandard", Vexaro::Lite::ThrownKind::NonStandard,
     [] { EXPECT_THROW(ReadNativeBitmap(), Vexaro::Lite::NonStandardError); }},
};

// Covers exceptions that the read does not turn into an empty frame but lets through to its
// caller.
class DibFrameworkThrowsTest : public NativeClipboardTest, public ::testing::WithParamInterface<ThrownCase>
{
};

TEST_P(DibFrameworkThrowsTest, PassesOutAfterTheBlockIsUnlockedAndTheClipboardClosed)
{
    // Both formats are readable, so a read that carried on after the exception would lock CF_DIB
    // and be noticed below.
    clipboard.SetBlock(CF_DIBV5_FORMAT, DibBlock::V5(3, 2, 24, BiRgb).Build());
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(3, 2, 24, BiRgb).Build());
    // The object has to stay alive while the read runs, which is why it is named and not a
    // temporary.
    const Vexaro::Lite::ScopedThrow failing(Vexaro::Lite::ThrowSite::FrameCreation, GetParam().kind);

    GetParam().expectThrown();

    // The exception leaves through the code that holds the lock and the open clipboard, and both
    // must be released exactly once on the way out.
    EXPECT_EQ(clipboard.Closes(), 1);
    EXPECT_EQ(clipboard.CountCalls("GlobalUnlock"), 1u);
    // The exception ended the read: the second format was not tried.
    EXPECT_FALSE(clipboard.WasAsked("GlobalLock", CF_DIB_FORMAT));
    EXPECT_THAT(Records(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Native, DibFrameworkThrowsTest, ::testing::ValuesIn(ThrownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the exceptions in the table above, a standard exception does not reach the caller: it
// becomes one log record with its text and an empty frame.
TEST_F(DibReadingTest, ARuntimeErrorFromTheFrameworkIsLoggedAndGivesNothing)
{
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(3, 2, 24, BiRgb).Build());
    const Vexaro::Lite::ScopedThrow failing(Vexaro::Lite::ThrowSite::FrameCreation,
                                            Vexaro::Lite::ThrownKind::StdException, "Out of frames");
    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_THAT(Records(), ::testing::ElementsAre(Expected::ClipboardAccess("Out of frames")));
    EXPECT_EQ(clipboard.CountCalls("GlobalUnlock"), 1u);
}

TEST_F(DibReadingTest, ARuntimeErrorWhileTheBlockIsLockedIsLoggedAfterItIsUnlocked)
{
    clipboard.SetBlock(CF_DIB_FORMAT, DibBlock::Info(3, 2, 24, BiRgb).Build());
    // GlobalSize is called after GlobalLock has succeeded, so the error arises while the block is
    // held. Skipping the unlock on this path would leave the count below at 0.
    clipboard.ThrowOnNext("GlobalSize", std::make_exception_ptr(std::runtime_error("Invalid handle")));
    EXPECT_FALSE(ReadNativeBitmap());
    EXPECT_THAT(Records(), ::testing::ElementsAre(Expected::ClipboardAccess("Invalid handle")));
    EXPECT_EQ(clipboard.CountCalls("GlobalUnlock"), 1u);
}

// Frames belong to the caller alone and outlive the read.
TEST_F(DibReadingTest, TheFrameOutlivesTheClipboardBlock)
{
    const DibBlock block = DibBlock::Info(4, 2, 24, BiRgb);
    clipboard.SetBlock(CF_DIB_FORMAT, block.Build());
    const Frame frame = ReadNativeBitmap();
    // The block is gone from the clipboard before the frame is looked at, so a frame that still
    // pointed into it would fail the comparison. The expected bytes come from the builder, which
    // is independent of the clipboard.
    clipboard.RemoveAllFormats();
    EXPECT_TRUE(FrameHoldsRows(frame, block, Vexaro::PIX_FMT_BGR24));
}

} // namespace
} // namespace PhotoUtilTest

// The choice of pixel format from a bitmap header, every row of the table, both
// on the parsed header and through a whole read from the clipboard: the byte
// layouts the frame formats share are copied, any other valid set of bit-field
// masks is read into BGRA channel by channel, and invalid masks are refused.

#include "DibFrameChecks.h"
#include "NativeClipboardFixture.h"

#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"
#include "PhotoUtil/Clipboard/Native/NativeBitmap_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace PhotoUtilTest {
namespace {

using Vexaro::PixFmt;
using Vexaro::PhotoUtil::Native::CF_DIB_FORMAT;
using Vexaro::PhotoUtil::Native::CF_DIBV5_FORMAT;
using Vexaro::PhotoUtil::Native::ChooseDibPixelFormat;
using Vexaro::PhotoUtil::Native::ParseDibHeader;
using Vexaro::PhotoUtil::Native::ReadNativeBitmap;

constexpr PixFmt None = Vexaro::PIX_FMT_NONE;
constexpr PixFmt Rgb24 = Vexaro::PIX_FMT_RGB24;
constexpr PixFmt Bgr24 = Vexaro::PIX_FMT_BGR24;
constexpr PixFmt Pal8 = Vexaro::PIX_FMT_PAL8;
constexpr PixFmt Rgba = Vexaro::PIX_FMT_RGBA;
constexpr PixFmt Bgra = Vexaro::PIX_FMT_BGRA;

// The masks of a bit-field bitmap: red, green, blue and alpha. A 40-byte header
// is followed by the first three; a version-5 header holds all four.
using Masks = std::array<uint32_t, 4>;

struct FormatCase
{
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    Masks masks; // in a version-5 header always; after a 40-byte one for bit fields
    PixFmt expected;
    // For a picture that the frame does not hold byte for byte: the stored
    // pixels, as values of bitCount bits, and the colours (0xAARRGGBB) they must
    // show, a list per stored row.
    std::vector<std::vector<uint32_t>> pixels = {};
    ColourRows colours = {};
};

constexpr Masks Standard = {RedMask, GreenMask, BlueMask, 0};
constexpr Masks RedFirst = {BlueMask, GreenMask, RedMask, 0};
constexpr Masks FiveFiveFive = {0x7C00, 0x03E0, 0x001F, 0};
constexpr Masks FiveSixFive = {0xF800, 0x07E0, 0x001F, 0};
constexpr Masks TenTenTen = {0x3FF00000, 0x000FFC00, 0x000003FF, 0};
constexpr Masks GreenBlueSwapped = {0x00FF0000, 0x000000FF, 0x0000FF00, 0};

// Channels scale to 8 bits as v * 255 / max, rounded: a 5-bit 3 is 25, 10 is
// 82, 16 is 132, 25 is 206; a 6-bit 1 is 4, 32 is 130, 40 is 162; a 10-bit 3 is
// 1, 341 is 85, 512 is 128.
const FormatCase FormatCases[] = {
    {"Palette", 8, BiRgb, {}, Pal8},
    {"PaletteBitFields", 8, BiBitFields, RedFirst, Pal8},
    {"Rgb24", 24, BiRgb, {}, Bgr24},
    {"Rgb24MasksNotRead", 24, BiRgb, GreenBlueSwapped, Bgr24},
    {"BitFields24BlueFirst", 24, BiBitFields, Standard, Bgr24},
    {"BitFields24RedFirst", 24, BiBitFields, RedFirst, Rgb24},
    // Red in the low byte and green in the high one: no frame format's bytes.
    {"BitFields24RedLowGreenHigh",
     24,
     BiBitFields,
     {0x0000FF, 0xFF0000, 0x00FF00, 0},
     Bgra,
     {{0x123456, 0x0000FF, 0xFF0000, 0x00FF00}, {0xFFFFFF, 0x000000, 0x80C0E0, 0x010203}},
     {{0xFF561234, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFFE080C0, 0xFF030102}}},
    {"BitFields24RedMiddle",
     24,
     BiBitFields,
     {0x00FF00, 0x0000FF, 0xFF0000, 0},
     Bgra,
     {{0x123456, 0x00FF00, 0x0000FF, 0xFF0000}, {0xFFFFFF, 0x000000, 0x80C0E0, 0x010203}},
     {{0xFF345612, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFFC0E080, 0xFF020301}}},
    // Six bits each, the top six unused.
    {"BitFields24SixBitsEach",
     24,
     BiBitFields,
     {0x03F000, 0x000FC0, 0x00003F, 0},
     Bgra,
     {{0x03F000, 0x000FC0, 0x00003F, 0xFC0000}, {0x001000, 0x03FFFF, 0x0150A5, 0xFFFFFF}},
     {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}, {0xFF040000, 0xFFFFFFFF, 0xFF550896, 0xFFFFFFFF}}},
    {"BitFields24RedPastThePixel", 24, BiBitFields, {0xFF000000, GreenMask, BlueMask, 0}, None},
    {"BitFields24NoRed", 24, BiBitFields, {0, GreenMask, BlueMask, 0}, None},
    {"BitFields24Overlapping", 24, BiBitFields, {0x00FF8000, GreenMask, BlueMask, 0}, None},
    {"Rgb32", 32, BiRgb, {}, Bgra},
    {"Rgb32MasksNotRead", 32, BiRgb, GreenBlueSwapped, Bgra},
    {"BitFields32BlueFirst", 32, BiBitFields, Standard, Bgra},
    {"BitFields32BlueFirstAlphaInTheFourthByte", 32, BiBitFields, {RedMask, GreenMask, BlueMask, AlphaMask}, Bgra},
    {"BitFields32RedFirst", 32, BiBitFields, RedFirst, Rgba},
    {"BitFields32RedFirstAlphaInTheFourthByte", 32, BiBitFields, {BlueMask, GreenMask, RedMask, AlphaMask}, Rgba},
    // The fourth byte, which no colour uses, is alpha as in the byte layouts
    // above; all zero, the picture is opaque.
    {"BitFields32GreenBlueSwapped",
     32,
     BiBitFields,
     GreenBlueSwapped,
     Bgra,
     {{0x80123456, 0xFFFF0000, 0x000000FF, 0x7F00FF00}, {0xFF000000, 0x01FFFFFF, 0x40ABCDEF, 0x00000000}},
     {{0x80125634, 0xFFFF0000, 0x0000FF00, 0x7F0000FF}, {0xFF000000, 0x01FFFFFF, 0x40ABEFCD, 0x00000000}}},
    {"BitFields32GreenBlueSwappedFourthBytesZero",
     32,
     BiBitFields,
     GreenBlueSwapped,
     Bgra,
     {{0x00123456, 0x00FF0000, 0x000000FF, 0x0000FF00}, {0x00000000, 0x00FFFFFF, 0x00ABCDEF, 0x00000000}},
     {{0xFF125634, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF000000, 0xFFFFFFFF, 0xFFABEFCD, 0xFF000000}}},
    // Ten bits each: the top two bits are no colour's, and not alpha either.
    {"BitFields32TenBitsEach",
     32,
     BiBitFields,
     TenTenTen,
     Bgra,
     {{0x3FF00000, 0x000FFC00, 0x000003FF, 0x3FFFFFFF}, {0xC0000000, 0x20000C03, 0x15555555, 0x2AAFFC00}},
     {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, {0xFF000000, 0xFF800101, 0xFF555555, 0xFFAAFF00}}},
    {"BitFields32TenBitsEachTwoBitsAlpha",
     32,
     BiBitFields,
     {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
     Bgra,
     {{0x3FF00000, 0x7FF00000, 0xBFF00000, 0xFFF00000}, {0xC00FFC00, 0x400003FF, 0x95555555, 0x00000000}},
     {{0x00FF0000, 0x55FF0000, 0xAAFF0000, 0xFFFF0000}, {0xFF00FF00, 0x550000FF, 0xAA555555, 0x00000000}}},
    {"BitFields32TenBitsEachAlphaNeverSet",
     32,
     BiBitFields,
     {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
     Bgra,
     {{0x3FF00000, 0x000FFC00, 0x000003FF, 0x3FFFFFFF}, {0x00000000, 0x20000C03, 0x15555555, 0x2AAFFC00}},
     {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, {0xFF000000, 0xFF800101, 0xFF555555, 0xFFAAFF00}}},
    // The alpha mask decides, not the fourth byte: only its top bit counts.
    {"BitFields32OneBitAlpha",
     32,
     BiBitFields,
     {RedMask, GreenMask, BlueMask, 0x80000000},
     Bgra,
     {{0x80FF0000, 0x7F00FF00, 0xFF0000FF, 0x00123456}, {0x80FFFFFF, 0x7FFFFFFF, 0x81ABCDEF, 0x01000000}},
     {{0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0x00123456}, {0xFFFFFFFF, 0x00FFFFFF, 0xFFABCDEF, 0x00000000}}},
    // Red uses the fourth byte, so nothing is alpha; the low byte is unused.
    {"BitFields32ColoursInTheHighBytes",
     32,
     BiBitFields,
     {0xFF000000, 0x00FF0000, 0x0000FF00, 0},
     Bgra,
     {{0x11223344, 0xFF000000, 0x00FF0000, 0x0000FF00}, {0x000000FF, 0xFFFFFF00, 0x80808080, 0x01020304}},
     {{0xFF112233, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF010203}}},
    // A red of 16 bits: 32768 is 128, 32767 is 127, 255 is 1.
    {"BitFields32WideRed",
     32,
     BiBitFields,
     {0xFFFF0000, GreenMask, BlueMask, 0},
     Bgra,
     {{0xFFFF0000, 0x80000000, 0x00010000, 0x01000000}, {0x7FFF1234, 0x00000000, 0xFFFFFFFF, 0x00FF00FF}},
     {{0xFFFF0000, 0xFF800000, 0xFF000000, 0xFF010000}, {0xFF7F1234, 0xFF000000, 0xFFFFFFFF, 0xFF0100FF}}},
    {"BitFields32RedWithAGap", 32, BiBitFields, {0x00F0F000, 0x00000F00, BlueMask, 0}, None},
    {"BitFields32Overlapping", 32, BiBitFields, {RedMask, 0x0001FF00, BlueMask, 0}, None},
    {"BitFields32NoGreen", 32, BiBitFields, {RedMask, 0, BlueMask, 0}, None},
    {"BitFields32NoBlue", 32, BiBitFields, {RedMask, GreenMask, 0, 0}, None},
    {"BitFields32AlphaOverlapsRed", 32, BiBitFields, {RedMask, GreenMask, BlueMask, 0xFF800000}, None},
    {"BitFields32AlphaWithAGap", 32, BiBitFields, {RedMask, GreenMask, BlueMask, 0xF0000000 | 0x01000000}, None},
    {"BitFields16FiveFiveFive",
     16,
     BiBitFields,
     FiveFiveFive,
     Bgra,
     {{0x0000, 0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x8000, 0x0D59, 0x0421}},
     {{0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFF1952CE, 0xFF080808}}},
    {"BitFields16FiveSixFive",
     16,
     BiBitFields,
     FiveSixFive,
     Bgra,
     {{0xF800, 0x07E0, 0x001F, 0xFFFF}, {0x0000, 0x0020, 0x1D19, 0x8410}},
     {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, {0xFF000000, 0xFF000400, 0xFF19A2CE, 0xFF848284}}},
    {"BitFields16FiveSixFiveBlueHigh",
     16,
     BiBitFields,
     {0x001F, 0x07E0, 0xF800, 0},
     Bgra,
     {{0xF800, 0x07E0, 0x001F, 0xFFFF}, {0x0000, 0x0020, 0x1D19, 0x8410}},
     {{0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}, {0xFF000000, 0xFF000400, 0xFFCEA219, 0xFF848284}}},
    {"BitFields16OneBitAlpha",
     16,
     BiBitFields,
     {0x7C00, 0x03E0, 0x001F, 0x8000},
     Bgra,
     {{0xFC00, 0x7C00, 0xFFFF, 0x0000}, {0x83E0, 0x0D59, 0x8D59, 0x001F}},
     {{0xFFFF0000, 0x00FF0000, 0xFFFFFFFF, 0x00000000}, {0xFF00FF00, 0x001952CE, 0xFF1952CE, 0x000000FF}}},
    {"BitFields16FourBitsEach",
     16,
     BiBitFields,
     {0x0F00, 0x00F0, 0x000F, 0xF000},
     Bgra,
     {{0x8F31, 0xF000, 0x0FFF, 0xFFFF}, {0x1234, 0x0000, 0x7777, 0xF00F}},
     {{0x88FF3311, 0xFF000000, 0x00FFFFFF, 0xFFFFFFFF}, {0x11223344, 0x00000000, 0x77777777, 0xFF0000FF}}},
    {"BitFields16BluePastThePixel", 16, BiBitFields, {0x7C00, 0x03E0, 0x001F0000, 0}, None},
    {"BitFields16Overlapping", 16, BiBitFields, {0xF800, 0x0FE0, 0x001F, 0}, None},
    {"BitFields16AlphaPastThePixel", 16, BiBitFields, {0x7C00, 0x03E0, 0x001F, 0x00018000}, None},
    {"OneBit", 1, BiRgb, {}, None},
    {"FourBits", 4, BiRgb, {}, None},
    // Without bit fields a 16-bit bitmap is not read.
    {"SixteenBits", 16, BiRgb, FiveFiveFive, None},
    {"ZeroBits", 0, BiRgb, {}, None},
    {"ZeroBitsBitFields", 0, BiBitFields, Standard, None},
    {"FortyEightBits", 48, BiRgb, {}, None},
    {"FortyEightBitsBitFields", 48, BiBitFields, Standard, None},
    {"RunLength8", 8, BiRle8, {}, None},
    {"RunLength4", 4, 2, {}, None},
    {"Jpeg", 24, 4, Standard, None},
    {"Png", 32, BiPng, Standard, None},
    {"AlphaBitFields", 32, 6, Standard, None},
    {"Cmyk", 32, 11, Standard, None},
};

// A 40-byte header names no alpha mask: a case with one is read only from a
// version-5 header.
bool HasInfoVariant(const FormatCase& c)
{
    return c.masks[3] == 0;
}

// The case's bitmap with a 40-byte header and its masks after it, or with a
// version-5 header holding them, `height` rows of its pixels (the case's own,
// or the writer's pattern).
DibBlock InfoBlock(const FormatCase& c, int32_t height)
{
    const int32_t width = c.pixels.empty() ? 3 : static_cast<int32_t>(c.pixels[0].size());
    DibBlock block = DibBlock::Info(width, height, c.bitCount, c.compression);
    if (c.bitCount == 8) {
        block.Palette(std::vector<uint32_t>(256, 0x00102030));
    } else if (c.compression == BiBitFields) {
        block.MasksAfterHeader(c.masks[0], c.masks[1], c.masks[2]);
    }
    if (!c.pixels.empty()) {
        block.PixelValues(c.pixels);
    }
    return block;
}

DibBlock V5Block(const FormatCase& c, int32_t height)
{
    const int32_t width = c.pixels.empty() ? 3 : static_cast<int32_t>(c.pixels[0].size());
    DibBlock block = DibBlock::V5(width, height, c.bitCount, c.compression);
    block.HeaderMasks(c.masks[0], c.masks[1], c.masks[2], c.masks[3]);
    if (c.bitCount == 8) {
        block.Palette(std::vector<uint32_t>(256, 0x00102030));
    }
    if (!c.pixels.empty()) {
        block.PixelValues(c.pixels);
    }
    return block;
}

int32_t Rows(const FormatCase& c)
{
    return c.pixels.empty() ? 2 : static_cast<int32_t>(c.pixels.size());
}

class DibPixelFormatTest : public NativeClipboardTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(DibPixelFormatTest, IsChosenFromTheInfoHeaderAndTheMasksAfterIt)
{
    if (!HasInfoVariant(GetParam())) {
        GTEST_SKIP() << "a 40-byte header names no alpha mask";
    }
    const std::vector<uint8_t> bytes = InfoBlock(GetParam(), Rows(GetParam())).Build();
    const auto header = ParseDibHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(ChooseDibPixelFormat(*header), GetParam().expected);
}

TEST_P(DibPixelFormatTest, IsChosenFromTheMasksOfAVersion5Header)
{
    const std::vector<uint8_t> bytes = V5Block(GetParam(), Rows(GetParam())).Build();
    const auto header = ParseDibHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(ChooseDibPixelFormat(*header), GetParam().expected);
}

// Both headers, both row orders: the stored bytes where the frame's format
// holds them as they are, otherwise every pixel's colour.
TEST_P(DibPixelFormatTest, GivesAFrameOfThatFormatShowingTheStoredPixels)
{
    const FormatCase& c = GetParam();
    for (const uint32_t format : {CF_DIB_FORMAT, CF_DIBV5_FORMAT}) {
        if (format == CF_DIB_FORMAT && !HasInfoVariant(c)) {
            continue;
        }
        for (const int32_t height : {Rows(c), -Rows(c)}) {
            SCOPED_TRACE("format " + std::to_string(format) + ", height " + std::to_string(height));
            const DibBlock block = format == CF_DIB_FORMAT ? InfoBlock(c, height) : V5Block(c, height);
            clipboard.RemoveAllFormats();
            clipboard.SetBlock(format, block.Build());

            const auto frame = ReadNativeBitmap();

            if (c.expected == None) {
                EXPECT_FALSE(frame);
            } else if (!c.colours.empty()) {
                EXPECT_TRUE(FrameShowsColours(frame, block, c.expected, c.colours));
            } else {
                // Pixel fourth bytes vary in the pattern, so no 32-bit frame is made opaque.
                EXPECT_TRUE(FrameHoldsRows(frame, block, c.expected));
            }
        }
    }
    EXPECT_THAT(Records(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Native, DibPixelFormatTest, ::testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace PhotoUtilTest

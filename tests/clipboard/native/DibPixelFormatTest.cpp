// The choice of pixel format from a bitmap header, every row of the table, both
// on the parsed header and through a whole read from the clipboard.

#include "DibFrameChecks.h"
#include "NativeClipboardFixture.h"

#include "PhotoUtil/Clipboard/Native/ClipWrapper_p.h"
#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"
#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <gtest/gtest.h>

#include <string>

namespace PhotoUtilTest {
namespace {

using Vexaro::PixFmt;
using Vexaro::PhotoUtil::ChooseDibPixelFormat;
using Vexaro::PhotoUtil::ParseDibHeader;
using Vexaro::PhotoUtil::ReadNativeBitmap;
using Vexaro::PhotoUtil::Native::CF_DIB_FORMAT;
using Vexaro::PhotoUtil::Native::CF_DIBV5_FORMAT;

constexpr PixFmt None = Vexaro::PIX_FMT_NONE;
constexpr PixFmt Rgb24 = Vexaro::PIX_FMT_RGB24;
constexpr PixFmt Bgr24 = Vexaro::PIX_FMT_BGR24;
constexpr PixFmt Pal8 = Vexaro::PIX_FMT_PAL8;
constexpr PixFmt Rgba = Vexaro::PIX_FMT_RGBA;
constexpr PixFmt Bgra = Vexaro::PIX_FMT_BGRA;

struct FormatCase
{
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t redMask; // written as the first mask; read only for bit fields
    PixFmt expected;
};

const FormatCase FormatCases[] = {
    {"Palette", 8, BiRgb, 0, Pal8},
    {"PaletteBitFields", 8, BiBitFields, 0x000000FF, Pal8},
    {"Rgb24", 24, BiRgb, 0, Bgr24},
    {"Rgb24MaskNotRead", 24, BiRgb, 0x000000FF, Bgr24},
    {"BitFields24RedHigh", 24, BiBitFields, 0x00FF0000, Bgr24},
    {"BitFields24AnyHighBit", 24, BiBitFields, 0x00010000, Bgr24},
    {"BitFields24RedLow", 24, BiBitFields, 0x000000FF, Rgb24},
    {"BitFields24AnyLowBit", 24, BiBitFields, 0x00000080, Rgb24},
    {"BitFields24HighTestedFirst", 24, BiBitFields, 0x00FF00FF, Bgr24},
    {"BitFields24RedMiddle", 24, BiBitFields, 0x0000FF00, None},
    {"BitFields24RedTop", 24, BiBitFields, 0xFF000000, None},
    {"BitFields24NoRed", 24, BiBitFields, 0, None},
    {"Rgb32", 32, BiRgb, 0, Bgra},
    {"Rgb32MaskNotRead", 32, BiRgb, 0x0000FF00, Bgra},
    {"BitFields32RedHigh", 32, BiBitFields, 0x00FF0000, Bgra},
    {"BitFields32RedLow", 32, BiBitFields, 0x000000FF, Rgba},
    {"BitFields32HighTestedFirst", 32, BiBitFields, 0x00800001, Bgra},
    {"BitFields32RedMiddle", 32, BiBitFields, 0x0000FF00, None},
    {"BitFields32RedTop", 32, BiBitFields, 0xFF000000, None},
    {"OneBit", 1, BiRgb, 0, None},
    {"FourBits", 4, BiRgb, 0, None},
    {"SixteenBits", 16, BiRgb, 0, None},
    {"SixteenBitsBitFields", 16, BiBitFields, 0x0000F800, None},
    {"ZeroBits", 0, BiRgb, 0, None},
    {"FortyEightBits", 48, BiRgb, 0, None},
    {"RunLength8", 8, BiRle8, 0, None},
    {"RunLength4", 4, 2, 0, None},
    {"Jpeg", 24, 4, 0x00FF0000, None},
    {"Png", 32, BiPng, 0x00FF0000, None},
    {"AlphaBitFields", 32, 6, 0x00FF0000, None},
    {"Cmyk", 32, 11, 0x00FF0000, None},
};

// The same bitmap with a 40-byte header and its masks after it, and with a
// version-5 header holding them, both offered as the only format.
DibBlock InfoBlock(const FormatCase& c, int32_t width, int32_t height)
{
    DibBlock block = DibBlock::Info(width, height, c.bitCount, c.compression);
    if (c.bitCount == 8) {
        block.Palette(std::vector<uint32_t>(256, 0x00102030));
    } else if (c.compression == BiBitFields) {
        block.MasksAfterHeader(c.redMask, 0x0000FF00, c.redMask == 0x00FF0000 ? 0x000000FF : 0x00FF0000);
    }
    return block;
}

DibBlock V5Block(const FormatCase& c, int32_t width, int32_t height)
{
    DibBlock block = DibBlock::V5(width, height, c.bitCount, c.compression);
    block.HeaderMasks(c.redMask, 0x0000FF00, c.redMask == 0x00FF0000 ? 0x000000FF : 0x00FF0000, 0);
    if (c.bitCount == 8) {
        block.Palette(std::vector<uint32_t>(256, 0x00102030));
    }
    return block;
}

class DibPixelFormatTest : public NativeClipboardTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(DibPixelFormatTest, IsChosenFromTheInfoHeaderAndTheMasksAfterIt)
{
    const std::vector<uint8_t> bytes = InfoBlock(GetParam(), 3, 2).Build();
    const auto header = ParseDibHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(ChooseDibPixelFormat(*header), GetParam().expected);
}

TEST_P(DibPixelFormatTest, IsChosenFromTheMasksOfAVersion5Header)
{
    const std::vector<uint8_t> bytes = V5Block(GetParam(), 3, 2).Build();
    const auto header = ParseDibHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(ChooseDibPixelFormat(*header), GetParam().expected);
}

TEST_P(DibPixelFormatTest, GivesAFrameOfThatFormatHoldingTheStoredBytes)
{
    for (const uint32_t format : {CF_DIB_FORMAT, CF_DIBV5_FORMAT}) {
        SCOPED_TRACE(format);
        const DibBlock block = format == CF_DIB_FORMAT ? InfoBlock(GetParam(), 3, 2) : V5Block(GetParam(), 3, 2);
        clipboard.RemoveAllFormats();
        clipboard.SetBlock(format, block.Build());

        const auto frame = ReadNativeBitmap();

        if (GetParam().expected == None) {
            EXPECT_FALSE(frame);
        } else {
            // Pixel fourth bytes vary in the pattern, so no 32-bit frame is made opaque.
            EXPECT_TRUE(FrameHoldsRows(frame, block, GetParam().expected));
        }
    }
    EXPECT_THAT(Records(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Native, DibPixelFormatTest, ::testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace PhotoUtilTest

// The framework's bridge from frames to Qt: FrameToPixmap and the pixel-format lookup.

#include "support/FrameTestUtils.h"
#include "support/TestFiles.h"

#include <framework-lite/RefCounted.h>
#include <framework/DataVideo.h>
#include <framework/QtImageUtils.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro;
using Proc::Details::PlaneTemplate;

// Writes the picture's rows (and colour table) into a new frame of the format.
boost::intrusive_ptr<Proc::IDataVideo> FrameOf(const QImage& picture, PixFmt format)
{
    auto frame = Proc::DataVideoFF::Create(format, {picture.width(), picture.height(), 1, 1});
    const PlaneTemplate<0> plane = frame->GetPlane(0);
    // Exact for the 8, 24 and 32 bit layouts used here: 13 pixels at 24 bits are 39 bytes. Rows
    // are copied one at a time because QImage and the frame pad them differently, in this example
    // to 40 and 64 bytes.
    const int rowLength = picture.width() * picture.depth() / 8;
    for (int row = 0; row < picture.height(); ++row) {
        std::memcpy(plane.GetOffsetPtr(0, row), picture.constScanLine(row), static_cast<size_t>(rowLength));
    }
    if (format == PIX_FMT_PAL8) {
        // Plane 1 holds four bytes per entry in the order blue, green, red, alpha. A table shorter
        // than 256 entries leaves the rest of the plane zero.
        uint8_t* entry = frame->GetPlane(1).GetData();
        for (const QRgb colour : picture.colorTable()) {
            *entry++ = static_cast<uint8_t>(qBlue(colour));
            *entry++ = static_cast<uint8_t>(qGreen(colour));
            *entry++ = static_cast<uint8_t>(qRed(colour));
            *entry++ = static_cast<uint8_t>(qAlpha(colour));
        }
    }
    return frame;
}

class FrameToPixmapFormats : public ::testing::TestWithParam<PixFmt>
{
};

TEST_P(FrameToPixmapFormats, ShowsTheFramesPixels)
{
    // Widths 1 and 13 leave padding after each row; at 64 a row fills its stride in every format
    // tested, for example 64 * 3 = 192 bytes.
    for (const int width : {1, 13, 64}) {
        SCOPED_TRACE(width);
        const QImage picture = MakePattern(width, 5).convertToFormat(QtLayout(GetParam()));
        const auto frame = FrameOf(picture, GetParam());
        const QPixmap pixmap = Util::ImageUtils().FrameToPixmap(frame);
        EXPECT_TRUE(PixmapShows(pixmap, picture));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameToPixmapFormats,
                         ::testing::Values(PIX_FMT_RGB24, PIX_FMT_BGR24, PIX_FMT_PAL8, PIX_FMT_RGBA, PIX_FMT_BGRA));

TEST(FrameToPixmap, PaletteFrameUsesAll256Entries)
{
    QImage picture(16, 16, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int index = 0; index < 256; ++index) {
        // Red alone tells all 256 entries apart, and the other channels run differently, so
        // swapped channels show too. Entry 100 is red 100, green 155 and blue 700 & 0xFF = 188.
        table.append(qRgba(index, 255 - index, (index * 7) & 0xFF, 255));
    }
    picture.setColorTable(table);
    for (int index = 0; index < 256; ++index) {
        // Index 37 lands in row 2, column 5, so each entry is used by one pixel.
        picture.scanLine(index / 16)[index % 16] = static_cast<uchar>(index);
    }
    const QImage shown = Util::ImageUtils().FrameToPixmap(FrameOf(picture, PIX_FMT_PAL8)).toImage();
    for (int index = 0; index < 256; ++index) {
        ASSERT_EQ(shown.pixel(index % 16, index / 16), table[index]) << "entry " << index;
    }
}

// The frame's memory is first overwritten and then released; a pixmap that still referred to it
// would show the change.
TEST(FrameToPixmap, IsADeepCopyOutOfTheFrame)
{
    const QImage picture = MakePattern(7, 3);
    auto frame = FrameOf(picture, PIX_FMT_BGRA);
    const QPixmap pixmap = Util::ImageUtils().FrameToPixmap(frame);
    const PlaneTemplate<0> plane = frame->GetPlane(0);
    std::memset(plane.GetData(), 0x33, static_cast<size_t>(plane.GetStride() * plane.GetRows()));
    frame.reset();
    EXPECT_TRUE(PixmapShows(pixmap, picture));
}

TEST(FrameToPixmap, EmptyFrameGivesANullPixmap)
{
    EXPECT_TRUE(Util::ImageUtils().FrameToPixmap({}).isNull());
}

// A frame as another framework might hand it over: any format, any plane layout.
class ForeignFrame final : public Lite::RefCounted<Proc::IDataVideo>
{
public:
    // The planes are plain views, so the buffers behind them must outlive the frame.
    ForeignFrame(PixFmt format, Conf::FrameInfo info, std::vector<PlaneTemplate<0>> planes)
        : m_format(format), m_info(info), m_planes(std::move(planes))
    {
    }
    PixFmt GetPixFmt() const override { return m_format; }
    Conf::FrameInfo GetFrameInfo() const override { return m_info; }
    int32_t GetPlaneCount() const override { return static_cast<int32_t>(m_planes.size()); }
    // at() throws for an index the frame has not, as the framework's own frames do.
    PlaneTemplate<0> GetPlane(uint8_t index) override { return m_planes.at(index); }
    PlaneTemplate<1> GetPlane(uint8_t index) const override
    {
        // The same memory seen read-only, with the plane's geometry carried over field by field.
        const PlaneTemplate<0>& plane = m_planes.at(index);
        return {plane.GetData(), plane.GetStride(),       plane.GetRowLength(),
                plane.GetRows(), plane.GetElementCount(), plane.OwnsMemory()};
    }

private:
    PixFmt m_format;
    Conf::FrameInfo m_info;
    std::vector<PlaneTemplate<0>> m_planes;
};

TEST(FrameToPixmap, ForeignFramesItCannotShowGiveANullPixmap)
{
    std::vector<uint8_t> pixels(64 * 4, 0x80);
    std::vector<uint8_t> palette(1024, 0x40);
    // Four rows of 16 bytes, 64 apart: enough for a 4x4 BGRA picture or for the indices of a 16x4
    // palette picture. Each case below spoils one thing about such a frame.
    const PlaneTemplate<0> plane(pixels.data(), 64, 16, 4, 4, false);
    struct Case
    {
        const char* name;
        PixFmt format;
        Conf::FrameInfo info;
        std::vector<PlaneTemplate<0>> planes;
    };
    // A BGRA width of 5 needs 20 bytes where the row has 16; the short palette has 64 bytes, 16
    // entries, where a full one has 1024.
    const Case cases[] = {
        {"a format Qt has no layout for", PixFmt(0), {4, 4, 1, 1}, {plane}},
        {"rows shorter than the width", PIX_FMT_BGRA, {5, 4, 1, 1}, {plane}},
        {"fewer rows than the height", PIX_FMT_BGRA, {4, 5, 1, 1}, {plane}},
        {"a plane without memory", PIX_FMT_BGRA, {4, 4, 1, 1}, {PlaneTemplate<0>(nullptr, 64, 16, 4, 4, false)}},
        {"a palette frame without a palette", PIX_FMT_PAL8, {16, 4, 1, 1}, {plane}},
        {"a short palette",
         PIX_FMT_PAL8,
         {16, 4, 1, 1},
         {plane, PlaneTemplate<0>(palette.data(), 64, 64, 1, 4, false)}},
        {"a size that is not positive", PIX_FMT_BGRA, {0, 4, 1, 1}, {plane}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Util::ImageUtils().FrameToPixmap(new ForeignFrame(c.format, c.info, c.planes)).isNull()) << c.name;
    }
}

TEST(FrameToPixmap, ReadsABottomUpPlane)
{
    const QImage picture = MakePattern(5, 4).convertToFormat(QImage::Format_RGB888);
    // Rows stored last to first, 32 bytes apart, viewed top-down through a negative stride.
    std::vector<uint8_t> memory(32 * 4, 0);
    for (int row = 0; row < 4; ++row) {
        // Five RGB pixels are 15 bytes. Row 0 goes to offset 96 and row 3 to offset 0.
        std::memcpy(memory.data() + (3 - row) * 32, picture.constScanLine(row), 15);
    }
    // The data pointer marks the top row at offset 96, and each step of -32 leads to the next one
    // down: 64, 32, 0.
    const PlaneTemplate<0> plane(memory.data() + 3 * 32, -32, 15, 4, 3, false);
    const QPixmap pixmap = Util::ImageUtils().FrameToPixmap(new ForeignFrame(PIX_FMT_RGB24, {5, 4, 1, 1}, {plane}));
    EXPECT_TRUE(PixmapShows(pixmap, picture));
}

TEST(FindPixelFormat, MapsTheFormatsWithTheSameMemoryLayout)
{
    // Runs over every format Qt has, the invalid one included, so a format without a counterpart
    // is checked as well.
    for (int value = QImage::Format_Invalid; value < QImage::NImageFormats; ++value) {
        const auto format = static_cast<QImage::Format>(value);
        EXPECT_EQ(Util::FindPixelFormat(format), MappedPixFmt(format)) << "QImage format " << value;
    }
}

TEST(FindPixelFormat, MappedFormatsReallyShareTheFramesByteOrder)
{
    // A pixel of known channels, read back byte by byte in each mapped layout.
    const QColor colour(0x11, 0x22, 0x33, 0xFF);
    // Three different colour values make a change of order visible. ARGB32 is the word 0xFF112233,
    // which a little-endian machine stores as 33 22 11 FF.
    const std::map<PixFmt, std::vector<uint8_t>> bytes{
        {PIX_FMT_RGB24, {0x11, 0x22, 0x33}},
        {PIX_FMT_BGR24, {0x33, 0x22, 0x11}},
        {PIX_FMT_RGBA, {0x11, 0x22, 0x33, 0xFF}},
        {PIX_FMT_BGRA, {0x33, 0x22, 0x11, 0xFF}},
    };
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGBA8888,
                                        QImage::Format_RGBX8888, QImage::Format_ARGB32, QImage::Format_RGB32}) {
        QImage picture(1, 1, format);
        picture.fill(colour);
        const std::vector<uint8_t>& expected = bytes.at(Util::FindPixelFormat(format));
        EXPECT_EQ(std::vector<uint8_t>(picture.constBits(), picture.constBits() + expected.size()), expected)
            << "QImage format " << format;
    }
}

TEST(Utf8ToQString, DecodesUtf8)
{
    // A two-byte and a three-byte sequence: these five bytes must become two characters.
    EXPECT_EQ(Util::Utf8ToQString("Bild \xC3\xA4\xE6\x97\xA5"), QString::fromWCharArray(L"Bild \u00E4\u65E5"));
}

} // namespace
} // namespace PhotoUtilTest

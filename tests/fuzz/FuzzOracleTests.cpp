// The fuzz checks must be able to fail: frames that differ from their block in
// one way each are told apart from the frame the block really names, and a
// paste that delivers another source than the one that wins is told from the
// right one.
#include "dib/DibReadingCheck.h"
#include "paste/ClipboardPasteCheck.h"
#include "paste/PasteFixture.h"
#include "support/EncodedImage.h"

#include <framework/CoreManager.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using PhotoUtilFuzz::DibBlockShape;
using Vexaro::PixFmt;
using Vexaro::Proc::IDataVideo;

// A frame filled from the block as the header says: rows flipped for a positive
// height, the palette made opaque when its reserved bytes are all zero.
boost::intrusive_ptr<IDataVideo> FrameFor(const DibBlockShape& shape, const QByteArray& block, PixFmt format)
{
    const int32_t rows = shape.height < 0 ? -shape.height : shape.height;
    auto frame = Vexaro::Core::CoreManager::Instance().GetDataVideoFFFactory()->CreateFrame(
        format, Vexaro::Conf::FrameInfo{shape.width, rows, 1, 1});
    const std::size_t rowLength = static_cast<std::size_t>(shape.bitCount / 8) * shape.width;
    const std::size_t stride = (rowLength + 3) & ~std::size_t{3};
    std::size_t offset = shape.headerSize + (shape.masksAfterHeader ? 12 : 0);
    if (shape.bitCount != 8) {
        offset += shape.paletteEntries * 4; // a colour table, skipped
    } else {
        auto palette = frame->GetPlane(1);
        std::memcpy(palette.GetData(), block.constData() + offset, shape.paletteEntries * 4);
        if (shape.paletteReserved == 0) {
            for (uint32_t i = 0; i < shape.paletteEntries; ++i) {
                palette.GetData()[i * 4 + 3] = 0xFF;
            }
        }
        offset += shape.paletteEntries * 4;
    }
    auto pixels = frame->GetPlane(0);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = shape.height > 0 ? rows - 1 - i : i;
        std::memcpy(pixels.GetOffsetPtr(0, row), block.constData() + offset + i * stride, rowLength);
    }
    return frame;
}

DibBlockShape Bgr24()
{
    DibBlockShape shape;
    shape.width = 3;
    shape.height = 2;
    return shape;
}

DibBlockShape Pal8()
{
    DibBlockShape shape;
    shape.width = 5;
    shape.height = -3;
    shape.bitCount = 8;
    shape.coloursUsed = 4;
    shape.paletteEntries = 4;
    return shape;
}

DibBlockShape Bgr24ColourTable()
{
    DibBlockShape shape = Bgr24();
    shape.coloursUsed = 4;
    shape.paletteEntries = 4;
    return shape;
}

DibBlockShape Rgba32()
{
    DibBlockShape shape;
    shape.width = 2;
    shape.height = 2;
    shape.bitCount = 32;
    shape.compression = 3;
    shape.masks[0] = 0x000000FF;
    shape.masks[1] = 0x0000FF00;
    shape.masks[2] = 0x00FF0000;
    shape.masksAfterHeader = true;
    return shape;
}

struct Case
{
    const char* name;
    DibBlockShape shape;
    PixFmt format;
    // Changes the frame, or the block; nothing for the frame that is right.
    std::function<void(IDataVideo&)> spoil;
    std::function<void(DibBlockShape&)> lie;
    bool matches;
};

void SwapFirstRows(IDataVideo& frame)
{
    auto pixels = frame.GetPlane(0);
    const int32_t length = pixels.GetRowLength();
    std::vector<uint8_t> first(pixels.GetOffsetPtr(0, 0), pixels.GetOffsetPtr(0, 0) + length);
    std::memcpy(pixels.GetOffsetPtr(0, 0), pixels.GetOffsetPtr(0, 1), length);
    std::memcpy(pixels.GetOffsetPtr(0, 1), first.data(), length);
}

const Case Cases[] = {
    {"Bgr24AsNamed", Bgr24(), Vexaro::PIX_FMT_BGR24, nullptr, nullptr, true},
    {"Pal8AsNamed", Pal8(), Vexaro::PIX_FMT_PAL8, nullptr, nullptr, true},
    {"Rgba32AsNamed", Rgba32(), Vexaro::PIX_FMT_RGBA, nullptr, nullptr, true},
    {"Bgr24ColourTableAsNamed", Bgr24ColourTable(), Vexaro::PIX_FMT_BGR24, nullptr, nullptr, true},
    {"Rgba32MasksThenColourTableAsNamed",
     [] {
         DibBlockShape shape = Rgba32();
         shape.coloursUsed = 2;
         shape.paletteEntries = 2;
         return shape;
     }(),
     Vexaro::PIX_FMT_RGBA, nullptr, nullptr, true},
    // The same rows judged against a header without the table, and the other way round.
    {"ColourTableTheHeaderDoesNotName", Bgr24ColourTable(), Vexaro::PIX_FMT_BGR24, nullptr,
     [](DibBlockShape& shape) { shape.coloursUsed = 0; }, false},
    {"ColourTableTheBlockDoesNotHold", Bgr24(), Vexaro::PIX_FMT_BGR24, nullptr,
     [](DibBlockShape& shape) { shape.coloursUsed = 4; }, false},
    {"RowsInStoredOrder", Bgr24(), Vexaro::PIX_FMT_BGR24, SwapFirstRows, nullptr, false},
    {"OnePixelByteChanged", Bgr24(), Vexaro::PIX_FMT_BGR24,
     [](IDataVideo& frame) { frame.GetPlane(0).GetOffsetPtr(0, 1)[4] ^= 1; }, nullptr, false},
    {"RedAndBlueSwapped", Bgr24(), Vexaro::PIX_FMT_RGB24, nullptr, nullptr, false},
    {"BlueFirstForARedFirstMask", Rgba32(), Vexaro::PIX_FMT_BGRA, nullptr, nullptr, false},
    {"PaletteEntryChanged", Pal8(), Vexaro::PIX_FMT_PAL8,
     [](IDataVideo& frame) { frame.GetPlane(1).GetData()[5] ^= 0x10; }, nullptr, false},
    {"PaletteLeftTransparent", Pal8(), Vexaro::PIX_FMT_PAL8,
     [](IDataVideo& frame) { frame.GetPlane(1).GetData()[3] = 0; }, nullptr, false},
    {"HeaderNamesAnotherWidth", Bgr24(), Vexaro::PIX_FMT_BGR24, nullptr, [](DibBlockShape& shape) { shape.width = 2; },
     false},
    {"HeaderNamesAnotherHeight", Bgr24(), Vexaro::PIX_FMT_BGR24, nullptr,
     [](DibBlockShape& shape) { shape.height = 1; }, false},
};

class FrameMismatchTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(FrameMismatchTest, TellsTheNamedFrameFromAnyOther)
{
    const Case& test = GetParam();
    const QByteArray block = PhotoUtilFuzz::MakeDibBlock(test.shape);
    auto frame = FrameFor(test.shape, block, test.format);
    ASSERT_TRUE(frame);
    if (test.spoil) {
        test.spoil(*frame);
    }
    QByteArray judged = block;
    if (test.lie) {
        DibBlockShape other = test.shape;
        test.lie(other);
        judged = PhotoUtilFuzz::MakeDibBlock(other);
    }
    const std::string why = PhotoUtilFuzz::DescribeFrameMismatch(*frame, judged, judged.size());
    if (test.matches) {
        EXPECT_EQ(why, "");
    } else {
        EXPECT_NE(why, "");
    }
}

// The rows must lie inside what GlobalSize reports, not only inside the memory;
// the last row's padding (3 bytes for 3 pixels of 3 bytes) need not.
TEST(FrameMismatchTest, RowsBeyondTheReportedSizeDoNotCount)
{
    const DibBlockShape shape = Bgr24();
    const QByteArray block = PhotoUtilFuzz::MakeDibBlock(shape);
    auto frame = FrameFor(shape, block, Vexaro::PIX_FMT_BGR24);
    EXPECT_EQ(PhotoUtilFuzz::DescribeFrameMismatch(*frame, block, block.size() - 3), "");
    EXPECT_NE(PhotoUtilFuzz::DescribeFrameMismatch(*frame, block, block.size() - 4), "");
}

INSTANTIATE_TEST_SUITE_P(Oracle, FrameMismatchTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Clipboards where two sources compete, each judged with the answer of the one
// that wins and with the answer of the one it beats.
using PhotoUtilFuzz::PasteAnswer;
using PhotoUtilFuzz::PasteInput;
namespace Content = PhotoUtilFuzz::PasteContent;

PasteAnswer PixmapAnswer(const QImage& picture, bool nativeOpened = false)
{
    PasteAnswer answer;
    answer.pixmap = picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
    answer.nativeOpened = nativeOpened;
    return answer;
}

PasteAnswer SceneItemsAnswer()
{
    PasteAnswer answer;
    answer.sceneItems = true;
    return answer;
}

struct PasteCase
{
    const char* name;
    uint8_t content;
    uint8_t fixtureFile; // the one URL's file, when the content has URLs
    std::function<PasteAnswer()> right;
    std::function<PasteAnswer()> wrong;
    // The preferred native format's bytes, when the content has it. Made when the
    // case runs: encoding while the cases are built, before the application
    // exists, would settle Qt's image plugins without the program's folder.
    std::function<QByteArray()> preferredBytes{};
};

// Qt's image data of every case: 2x2 black pixels, as no pixel bytes are given.
QImage ImageData()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    return image;
}

QImage PrivatePicture()
{
    return PhotoUtilFuzz::FixturePicture(3, 2);
}

// good.png, and corrupt.png that fails to load.
constexpr uint8_t GoodFile = 0;
constexpr uint8_t CorruptFile = 6;

QImage FilePicture()
{
    return PhotoUtilFuzz::PasteFixture::Get().Files().at(GoodFile).image;
}

const PasteCase PasteCases[] = {
    {"SceneItemsBeforeThePrivatePixmap", Content::SceneItems | Content::OwnPixmap, GoodFile, SceneItemsAnswer,
     [] { return PixmapAnswer(PrivatePicture()); }},
    {"PrivatePixmapBeforeImageData", Content::OwnPixmap | Content::ImageData, GoodFile,
     [] { return PixmapAnswer(PrivatePicture()); }, [] { return PixmapAnswer(ImageData()); }},
    {"PreferredNativeFormatBeforeTheFile", Content::Urls | Content::PreferredFormat | Content::ImageData, GoodFile,
     [] { return PixmapAnswer(ImageData()); }, [] { return PixmapAnswer(FilePicture()); }},
    {"FileBeforeImageData", Content::Urls | Content::ImageData, GoodFile, [] { return PixmapAnswer(FilePicture()); },
     [] { return PixmapAnswer(ImageData()); }},
    {"FileLeavesTheNativeClipboardShut", Content::Urls | Content::NativeBitmap, GoodFile,
     [] { return PixmapAnswer(FilePicture()); }, [] { return PixmapAnswer(FilePicture(), true); }},
    {"FileThatFailsGivesWayToImageData", Content::Urls | Content::ImageData, CorruptFile,
     [] { return PixmapAnswer(ImageData()); }, [] { return PixmapAnswer(QImage()); }},
    {"NothingGivesANullPixmap", 0, GoodFile, [] { return PixmapAnswer(QImage()); },
     [] { return PixmapAnswer(ImageData()); }},
    // Whether the preferred format's own PNG decodes is left open: either it or
    // the image data beside it wins, and both leave the native clipboard shut.
    {"UncertainPreferredFormatLeavesTheNativeClipboardShut",
     Content::PreferredFormat | Content::ImageData | Content::NativeBitmap, GoodFile,
     [] { return PixmapAnswer(ImageData()); }, [] { return PixmapAnswer(ImageData(), true); },
     [] { return PhotoUtilTest::Encode(PrivatePicture(), "PNG"); }},
};

class PasteMismatchTest : public ::testing::TestWithParam<PasteCase>
{
};

TEST_P(PasteMismatchTest, TellsTheWinningSourceFromTheOneItBeats)
{
    const PasteCase& test = GetParam();
    PasteInput input;
    input.content = test.content;
    input.imageWidth = 2;
    input.imageHeight = 2;
    PhotoUtilFuzz::PasteUrl url;
    url.index = test.fixtureFile;
    input.urls = {url};
    input.preferredBytes = test.preferredBytes ? test.preferredBytes() : QByteArray();
    EXPECT_EQ(PhotoUtilFuzz::JudgePaste(input, test.right()), "");
    EXPECT_NE(PhotoUtilFuzz::JudgePaste(input, test.wrong()), "");
}

INSTANTIATE_TEST_SUITE_P(Oracle, PasteMismatchTest, ::testing::ValuesIn(PasteCases),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

} // namespace

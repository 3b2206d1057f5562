// QImage to frame: every format Qt has, the row padding, and the failure records.

#include "ImagingSuite.h"

#include <framework/QtImageUtils.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro;

class ImageToFrameTest : public LogCaptureTest
{
};

TEST_F(ImageToFrameTest, EveryQtFormatConvertsWithThePicturesPixels)
{
    // Narrow pictures are one band; the largest is converted in bands on several threads.
    for (int value = QImage::Format_Mono; value < QImage::NImageFormats; ++value) {
        const auto format = static_cast<QImage::Format>(value);
        for (const QSize size : {QSize(1, 5), QSize(3, 5), QSize(13, 5), QSize(64, 5), QSize(777, 1500)}) {
            SCOPED_TRACE(::testing::Message()
                         << "QImage format " << value << ", " << size.width() << "x" << size.height());
            const QImage picture = MakePattern(size.width(), size.height(), format);
            ASSERT_FALSE(picture.isNull());
            ASSERT_EQ(picture.format(), format);
            const bool mapped = MappedPixFmt(format) != PIX_FMT_NONE;
            // What the frame must hold: the picture itself, or Qt's 32-bit ARGB conversion of it.
            const QImage expected = mapped ? picture : picture.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);

            const boost::intrusive_ptr<Proc::IDataVideo> frame = ImageUtils::ImageToFrame(picture);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->GetPixFmt(), mapped ? MappedPixFmt(format) : PIX_FMT_BGRA);
            EXPECT_TRUE(FrameHoldsPicture(*frame, expected));
            EXPECT_TRUE(PixmapShows(Util::ImageUtils().FrameToPixmap(frame), expected));
        }
    }
    EXPECT_THAT(Records(), IsEmpty());
}

// A premultiplied picture of raw words: Qt's conversion of every one of them is
// what the frame must hold, whether the words are valid premultiplied pixels or
// not (a colour above its alpha).
enum class Words
{
    AlphaByRow,    // row y has alpha y % 256, so whole rows are transparent or opaque
    AlphaByColumn, // alpha changes from pixel to pixel
    Single,        // every pixel is the case's one word
};

struct PremultipliedCase
{
    const char* name;
    int width;
    int height;
    Words words;
    QRgb word;         // for Words::Single
    int extraRowBytes; // the picture's rows are this much longer than Qt would make them
};

void PrintTo(const PremultipliedCase& c, std::ostream* out)
{
    *out << c.name << " (" << c.width << "x" << c.height << ")";
}

class ImageToFramePremultiplied : public LogCaptureTest, public ::testing::WithParamInterface<PremultipliedCase>
{
protected:
    // Row bytes beyond the pixels are filled with 0xAB, so a copy that reads them shows.
    QImage MakePicture()
    {
        const PremultipliedCase& c = GetParam();
        const int bytesPerLine = c.width * 4 + c.extraRowBytes;
        m_memory.assign(static_cast<size_t>(bytesPerLine) * static_cast<size_t>(c.height), 0xAB);
        QImage picture(m_memory.data(), c.width, c.height, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < c.height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < c.width; ++x) {
                // Each of red, green and blue meets every alpha with every value.
                const auto value = static_cast<uint32_t>(c.words == Words::AlphaByRow ? x : y) & 0xFF;
                const auto alpha = static_cast<uint32_t>(c.words == Words::AlphaByRow ? y : x) & 0xFF;
                row[x] = c.words == Words::Single
                             ? c.word
                             : alpha << 24 | value << 16 | (255 - value) << 8 | ((value * 7) & 0xFF);
            }
        }
        return picture;
    }

private:
    std::vector<uchar> m_memory;
};

TEST_P(ImageToFramePremultiplied, FrameHoldsQtsOwnConversionOfEveryPixel)
{
    const QImage picture = MakePicture();
    const QImage before = picture.copy();
    // What Qt itself makes of the whole picture, converted in one piece.
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
    ASSERT_EQ(expected.format(), QImage::Format_ARGB32);

    const auto frame = ImageUtils::ImageToFrame(picture);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetPixFmt(), PIX_FMT_BGRA);
    // Every byte of every row, and zeros in the frame's own row padding.
    EXPECT_TRUE(FrameHoldsPicture(*frame, expected));
    // The host's picture is read where it is and left as it was.
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < picture.height(); ++row) {
        ASSERT_EQ(std::memcmp(picture.constScanLine(row), before.constScanLine(row), size_t(picture.width()) * 4), 0)
            << "row " << row;
    }
    EXPECT_THAT(Records(), IsEmpty());
}

// The frame pads its rows to its own alignment (64 bytes): widths that are no
// multiple of 16 pixels give the frame another stride than the picture's.
TEST(ImageToFrameStride, FrameRowsNeedNotBeThePicturesRows)
{
    const QImage picture = MakePattern(13, 9, QImage::Format_ARGB32_Premultiplied);
    const auto frame = ImageUtils::ImageToFrame(picture);
    ASSERT_TRUE(frame);
    EXPECT_NE(frame->GetPlane(0).GetStride(), static_cast<int64_t>(picture.bytesPerLine()));
    EXPECT_TRUE(FrameHoldsPicture(*frame, picture.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly)));
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, ImageToFramePremultiplied,
    ::testing::Values(
        // 256 x 256: every alpha with every colour value, in four bands on the calling thread.
        PremultipliedCase{"EveryAlphaByRow", 256, 256, Words::AlphaByRow, 0, 0},
        PremultipliedCase{"EveryAlphaByColumn", 256, 256, Words::AlphaByColumn, 0, 0},
        // Odd widths: the frame's stride differs from the picture's, and the last SIMD lanes of a row are short.
        PremultipliedCase{"OddWidth", 13, 300, Words::AlphaByRow, 0, 0},
        PremultipliedCase{"OddWidthByColumn", 259, 7, Words::AlphaByColumn, 0, 0},
        // Large enough to be shared out among threads, an odd width, rows longer than their pixels.
        PremultipliedCase{"ThreadsByRow", 1001, 2100, Words::AlphaByRow, 0, 36},
        PremultipliedCase{"ThreadsByColumn", 1001, 2100, Words::AlphaByColumn, 0, 0},
        // Rows longer than a band: one row a band.
        PremultipliedCase{"RowsLongerThanABand", 20011, 3, Words::AlphaByColumn, 0, 0},
        // One column, many rows in a band.
        PremultipliedCase{"OneColumn", 1, 40000, Words::AlphaByRow, 0, 0},
        // 1 x 1: transparent, opaque, in between, and a colour above its alpha.
        PremultipliedCase{"OnePixelTransparent", 1, 1, Words::Single, 0x00000000u, 0},
        PremultipliedCase{"OnePixelTransparentWithColour", 1, 1, Words::Single, 0x0012C8FFu, 0},
        PremultipliedCase{"OnePixelOpaque", 1, 1, Words::Single, 0xFF3C7A01u, 0},
        PremultipliedCase{"OnePixelHalf", 1, 1, Words::Single, 0x80402010u, 4},
        PremultipliedCase{"OnePixelAlphaOne", 1, 1, Words::Single, 0x01010001u, 0},
        PremultipliedCase{"OnePixelColourAboveAlpha", 1, 1, Words::Single, 0x40FF8041u, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PaddingCase
{
    QImage::Format format;
    int width;
};

class ImageToFramePadding : public LogCaptureTest, public ::testing::WithParamInterface<PaddingCase>
{
};

TEST_P(ImageToFramePadding, QtsRowPaddingNeverReachesTheFrame)
{
    QImage picture = MakePattern(GetParam().width, 6, GetParam().format);
    const int rowLength = picture.depth() * picture.width() / 8;
    ASSERT_GT(picture.bytesPerLine(), rowLength) << "the case needs padded rows";
    for (int row = 0; row < picture.height(); ++row) {
        std::fill(picture.scanLine(row) + rowLength, picture.scanLine(row) + picture.bytesPerLine(), uchar(0xAB));
    }
    const QImage before = picture.copy();
    const uchar* pixelsBefore = picture.constBits();

    const auto frame = ImageUtils::ImageToFrame(picture);
    ASSERT_TRUE(frame);
    const bool mapped = MappedPixFmt(picture.format()) != PIX_FMT_NONE;
    const QImage expected = mapped ? picture : picture.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
    EXPECT_EQ(frame->GetPlane(0).GetRowLength(), expected.depth() * expected.width() / 8);
    EXPECT_TRUE(FrameHoldsPicture(*frame, expected));
    // The host's picture is left as it was.
    EXPECT_EQ(picture.constBits(), pixelsBefore);
    EXPECT_EQ(std::memcmp(picture.constBits(), before.constBits(), static_cast<size_t>(picture.sizeInBytes())), 0);
    EXPECT_THAT(Records(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    OddWidths, ImageToFramePadding,
    ::testing::Values(PaddingCase{QImage::Format_RGB888, 13}, PaddingCase{QImage::Format_RGB888, 1},
                      PaddingCase{QImage::Format_BGR888, 5}, PaddingCase{QImage::Format_RGB16, 3},
                      PaddingCase{QImage::Format_Grayscale8, 7}, PaddingCase{QImage::Format_Indexed8, 9}),
    [](const auto& info) {
        return "Format" + std::to_string(info.param.format) + "Width" + std::to_string(info.param.width);
    });

TEST_F(ImageToFrameTest, NullImageGivesNothingAndOneError)
{
    EXPECT_FALSE(ImageUtils::ImageToFrame(QImage()));
    EXPECT_THAT(Records(), ElementsAre(LogRecord{"ImageUtils", 44, google::GLOG_ERROR, "Colorspace not supported"}));
}

TEST_F(ImageToFrameTest, AFormatTheFactoryRefusesGivesOneWarning)
{
    Lite::ScopedSupportedPixFmts restrict({PIX_FMT_RGB24});
    const auto kept = ImageUtils::ImageToFrame(MakePattern(4, 4, QImage::Format_RGB888));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetPixFmt(), PIX_FMT_RGB24);
    EXPECT_THAT(Records(), IsEmpty());

    EXPECT_FALSE(ImageUtils::ImageToFrame(MakePattern(4, 4, QImage::Format_RGB16)));
    EXPECT_THAT(Records(),
                ElementsAre(LogRecord{"ImageUtils", 63, google::GLOG_WARNING, "Pixel format 30 is not supported"}));
}

struct FailureCase
{
    const char* name;
    Lite::ThrowSite site;
    Lite::ThrownKind kind;
    int line;
    const char* text;
};

class ImageToFrameFailure : public LogCaptureTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ImageToFrameFailure, GivesNothingAndExactlyOneWarning)
{
    const FailureCase& c = GetParam();
    // A mapped picture and one that Qt converts first take the same guarded path; a
    // large converted one fails on several threads at once and is still one record.
    const LogRecord expected{"ImageUtils", c.line, google::GLOG_WARNING, c.text};
    const QImage pictures[] = {MakePattern(5, 3, QImage::Format_ARGB32),
                               MakePattern(5, 3, QImage::Format_ARGB32_Premultiplied),
                               MakePattern(1001, 2100, QImage::Format_ARGB32_Premultiplied)};
    for (const QImage& picture : pictures) {
        SCOPED_TRACE(::testing::Message() << picture.format() << ", " << picture.width() << "x" << picture.height());
        Lite::ScopedThrow thrower(c.site, c.kind, "injected failure");
        EXPECT_FALSE(ImageUtils::ImageToFrame(picture));
    }
    EXPECT_THAT(Records(), ElementsAre(expected, expected, expected));
    // Nothing is left armed or half done: the next conversions work and log nothing.
    EXPECT_TRUE(ImageUtils::ImageToFrame(MakePattern(5, 3)));
    const auto converted = ImageUtils::ImageToFrame(pictures[2]);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(FrameHoldsPicture(*converted, pictures[2].convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly)));
    EXPECT_EQ(Records().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ImageToFrameFailure,
    ::testing::Values(FailureCase{"CreationFramework", Lite::ThrowSite::FrameCreation,
                                  Lite::ThrownKind::FrameworkWithDescription, 63, "injected failure"},
                      FailureCase{"CreationFrameworkBare", Lite::ThrowSite::FrameCreation,
                                  Lite::ThrownKind::FrameworkWithoutDescription, 63, "Unknown framework error"},
                      FailureCase{"CreationStd", Lite::ThrowSite::FrameCreation, Lite::ThrownKind::StdException, 63,
                                  "injected failure"},
                      FailureCase{"CreationOther", Lite::ThrowSite::FrameCreation, Lite::ThrownKind::NonStandard, 68,
                                  "Unknown error on QImage to frame conversion"},
                      FailureCase{"CopyStd", Lite::ThrowSite::PlaneCopy, Lite::ThrownKind::StdException, 63,
                                  "injected failure"},
                      FailureCase{"CopyOther", Lite::ThrowSite::PlaneCopy, Lite::ThrownKind::NonStandard, 68,
                                  "Unknown error on QImage to frame conversion"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace PhotoUtilTest

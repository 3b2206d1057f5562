// QImage to frame: every format Qt has, the row padding, and the failure records.

#include "ImagingSuite.h"

#include <framework/QtImageUtils.h>

#include <algorithm>
#include <cstring>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro;

class ImageToFrameTest : public LogCaptureTest
{
};

TEST_F(ImageToFrameTest, EveryQtFormatConvertsWithThePicturesPixels)
{
    for (int value = QImage::Format_Mono; value < QImage::NImageFormats; ++value) {
        const auto format = static_cast<QImage::Format>(value);
        for (const int width : {1, 3, 13, 64}) {
            SCOPED_TRACE(::testing::Message() << "QImage format " << value << ", width " << width);
            const QImage picture = MakePattern(width, 5, format);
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
    // A mapped picture and one that Qt converts first take the same guarded path.
    const LogRecord expected{"ImageUtils", c.line, google::GLOG_WARNING, c.text};
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(format);
        Lite::ScopedThrow thrower(c.site, c.kind, "injected failure");
        EXPECT_FALSE(ImageUtils::ImageToFrame(MakePattern(5, 3, format)));
    }
    EXPECT_THAT(Records(), ElementsAre(expected, expected));
    // Nothing is left armed or half done: the next conversion works and logs nothing.
    EXPECT_TRUE(ImageUtils::ImageToFrame(MakePattern(5, 3)));
    EXPECT_EQ(Records().size(), 2u);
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

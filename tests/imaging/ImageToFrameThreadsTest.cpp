// ImageToFrame's conversion threads under ThreadSanitizer: a picture shared out
// among threads, several callers at once on one shared picture, and a failure
// while threads convert.

#include "PhotoUtil/ImageUtils.h"

#include <framework-lite/FrameControls.h>
#include <framework/DataVideo.h>

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using Vexaro::PhotoUtil::ImageUtils;
using Frame = boost::intrusive_ptr<Vexaro::Proc::IDataVideo>;

// Several parts of the frame, so that more than one thread converts it; an odd
// width, so the frame's stride is not the picture's.
QImage Picture()
{
    QImage image(1001, 2100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto alpha = static_cast<uint32_t>(x + y) & 0xFF;
            row[x] = alpha << 24 | (static_cast<uint32_t>(x * 7) & 0xFF) << 16 |
                     (static_cast<uint32_t>(y) & 0xFF) << 8 | (static_cast<uint32_t>(x ^ y) & 0xFF);
        }
    }
    return image;
}

::testing::AssertionResult HoldsQtsConversion(const Frame& frame, const QImage& picture)
{
    if (!frame) {
        return ::testing::AssertionFailure() << "no frame";
    }
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
    const Vexaro::Proc::IDataVideo& pixels = *frame;
    const auto plane = pixels.GetPlane(0);
    if (plane.GetRows() != expected.height() || plane.GetRowLength() != expected.width() * 4) {
        return ::testing::AssertionFailure() << "plane of " << plane.GetRows() << " rows of " << plane.GetRowLength();
    }
    for (int row = 0; row < expected.height(); ++row) {
        if (std::memcmp(plane.GetOffsetPtr(0, row), expected.constScanLine(row), size_t(expected.width()) * 4) != 0) {
            return ::testing::AssertionFailure() << "row " << row << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ImageToFrameThreads, APictureSharedOutAmongThreadsIsQtsConversion)
{
    const QImage picture = Picture();
    EXPECT_TRUE(HoldsQtsConversion(ImageUtils::ImageToFrame(picture), picture));
}

TEST(ImageToFrameThreads, SeveralCallersAtOnceOnOneSharedPicture)
{
    const QImage picture = Picture();
    std::vector<Frame> frames(4);
    std::vector<std::thread> callers;
    for (Frame& frame : frames) {
        // Each caller holds its own shallow copy, as a host's threads would.
        callers.emplace_back([&frame, copy = picture] { frame = ImageUtils::ImageToFrame(copy); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (const Frame& frame : frames) {
        EXPECT_TRUE(HoldsQtsConversion(frame, picture));
    }
}

TEST(ImageToFrameThreads, AFailureWhileThreadsConvertEndsTheConversionCleanly)
{
    const QImage picture = Picture();
    {
        Vexaro::Lite::ScopedThrow thrower(Vexaro::Lite::ThrowSite::PlaneCopy, Vexaro::Lite::ThrownKind::StdException,
                                          "injected failure");
        EXPECT_FALSE(ImageUtils::ImageToFrame(picture));
    }
    EXPECT_TRUE(HoldsQtsConversion(ImageUtils::ImageToFrame(picture), picture));
}

} // namespace

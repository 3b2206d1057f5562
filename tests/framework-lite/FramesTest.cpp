// The light framework's frames, factory, plane copy and blobs, where the library
// relies on them.

#include "support/ExceptionDescription.h"

#include <framework-lite/FrameControls.h>
#include <framework/Blob.h>
#include <framework/CoreManager.h>
#include <framework/DataVideo.h>
#include <framework/Exception.h>
#include <framework/Plane.h>

#include <boost/exception/get_error_info.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro;
using Proc::Details::PlaneTemplate;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// Fetched from the manager anew each time, so no test holds on to a factory across a change of the
// controls.
boost::intrusive_ptr<const Proc::IFactoryDataVideo> Factory()
{
    return Core::CoreManager::Instance().GetDataVideoFFFactory();
}

struct FrameCase
{
    PixFmt format;
    int32_t bytesPerPixel;
    int32_t width;
    int32_t height;
};

class FrameGeometry : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameGeometry, PlanesArePaddedAlignedAndZeroed)
{
    const FrameCase& c = GetParam();
    const Conf::FrameInfo info{c.width, c.height, 1, 1};
    // Both ways of creating a frame must give the same geometry.
    for (const auto& frame : {Factory()->CreateFrame(c.format, info), Proc::DataVideoFF::Create(c.format, info)}) {
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetPixFmt(), c.format);
        EXPECT_EQ(frame->GetFrameInfo().width, c.width);
        EXPECT_EQ(frame->GetFrameInfo().height, c.height);

        const PlaneTemplate<0> pixels = frame->GetPlane(0);
        const int32_t rowLength = c.width * c.bytesPerPixel;
        EXPECT_EQ(pixels.GetRowLength(), rowLength);
        EXPECT_EQ(pixels.GetRows(), c.height);
        // A 13-pixel RGB24 row is 39 bytes and gets a stride of 64; 65 palette pixels get 128. The
        // three stride checks together allow just one value, the smallest multiple of 64 that
        // holds the row.
        EXPECT_EQ(pixels.GetStride() % 64, 0) << "stride " << pixels.GetStride();
        EXPECT_GE(pixels.GetStride(), rowLength);
        EXPECT_LT(pixels.GetStride(), rowLength + 64);
        // An aligned start and a stride that is a multiple of 64 put every row on a 64-byte
        // boundary.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels.GetData()) % 64, 0u);
        // The const view shows the same memory.
        const Proc::IDataVideo& constFrame = *frame;
        EXPECT_EQ(constFrame.GetPlane(0).GetData(), pixels.GetData());
        EXPECT_EQ(constFrame.GetPlane(0).GetStride(), pixels.GetStride());

        for (int32_t row = 0; row < c.height; ++row) {
            const uint8_t* bytes = pixels.GetOffsetPtr(0, row);
            // Runs to the stride, not the row length, so the padding must be zero as well.
            for (int64_t column = 0; column < pixels.GetStride(); ++column) {
                ASSERT_EQ(bytes[column], 0) << "row " << row << " byte " << column;
            }
        }

        if (c.format == PIX_FMT_PAL8) {
            ASSERT_EQ(frame->GetPlaneCount(), 2);
            const PlaneTemplate<0> palette = frame->GetPlane(1);
            EXPECT_EQ(palette.GetRowLength(), 1024);
            EXPECT_EQ(palette.GetRows(), 1);
            EXPECT_EQ(palette.GetElementCount(), 4);
            for (int32_t byte = 0; byte < 1024; ++byte) {
                ASSERT_EQ(palette.GetData()[byte], 0) << "palette byte " << byte;
            }
        } else {
            EXPECT_EQ(frame->GetPlaneCount(), 1);
            EXPECT_THROW(frame->GetPlane(1), std::out_of_range);
        }
    }
}

// The widths lie on both sides of the padding limit: 64 BGR24 pixels (192 bytes) and 16 RGBA
// pixels (64 bytes) need no padding, 65 palette pixels go one byte over.
INSTANTIATE_TEST_SUITE_P(Formats, FrameGeometry,
                         ::testing::Values(FrameCase{PIX_FMT_RGB24, 3, 1, 1}, FrameCase{PIX_FMT_RGB24, 3, 13, 5},
                                           FrameCase{PIX_FMT_BGR24, 3, 7, 3}, FrameCase{PIX_FMT_BGR24, 3, 64, 2},
                                           FrameCase{PIX_FMT_PAL8, 1, 1, 4}, FrameCase{PIX_FMT_PAL8, 1, 65, 3},
                                           FrameCase{PIX_FMT_RGBA, 4, 5, 5}, FrameCase{PIX_FMT_RGBA, 4, 16, 1},
                                           FrameCase{PIX_FMT_BGRA, 4, 3, 7}, FrameCase{PIX_FMT_BGRA, 4, 100, 2}));

TEST(FrameFactory, ListsThePackedAndPaletteFormats)
{
    EXPECT_THAT(Factory()->GetSupportedPixFmts(),
                IsSupersetOf({PIX_FMT_RGB24, PIX_FMT_BGR24, PIX_FMT_PAL8, PIX_FMT_RGBA, PIX_FMT_BGRA}));
}

TEST(FrameFactory, AStrideDiffersFromQtsForAnOddWidth)
{
    // A 5-pixel BGRA row is 20 bytes, which is also what QImage would use.
    const auto frame = Factory()->CreateFrame(PIX_FMT_BGRA, {5, 2, 1, 1});
    // The stride is 64, so code that copied a QImage's rows in one block would put the second row
    // in the wrong place.
    EXPECT_NE(frame->GetPlane(0).GetStride(), 20);
}

TEST(FrameFactory, RefusesSizesThatAreNotPositive)
{
    for (const Conf::FrameInfo info : {Conf::FrameInfo{0, 1, 1, 1}, Conf::FrameInfo{1, 0, 1, 1},
                                       Conf::FrameInfo{-3, 4, 1, 1}, Conf::FrameInfo{4, -3, 1, 1}}) {
        EXPECT_THROW(Factory()->CreateFrame(PIX_FMT_BGRA, info), std::invalid_argument)
            << info.width << "x" << info.height;
        EXPECT_THROW(Proc::DataVideoFF::Create(PIX_FMT_BGR24, info), std::invalid_argument)
            << info.width << "x" << info.height;
    }
}

TEST(FrameFactory, RefusesARowTooLongForItsLength)
{
    // 0x40000000 pixels of four bytes are 2^32 bytes, more than a 32-bit row length can hold;
    // wrapped around, it would look like zero.
    EXPECT_THROW(Factory()->CreateFrame(PIX_FMT_BGRA, {0x40000000, 1, 1, 1}), std::invalid_argument);
}

TEST(FrameFactory, RefusesFormatsItHasNotWithAFrameworkException)
{
    for (const PixFmt format : {PIX_FMT_NONE, PixFmt(0), PixFmt(8), PixFmt(26)}) {
        // Caught by hand instead of with EXPECT_THROW, since the description attached to the
        // exception is checked too. get_error_info gives null when none was attached.
        try {
            Proc::DataVideoFF::Create(format, {2, 2, 1, 1});
            ADD_FAILURE() << "format " << format << " created";
        } catch (const Exception& error) {
            const std::string* description = boost::get_error_info<TagDescription>(error);
            ASSERT_NE(description, nullptr);
            EXPECT_EQ(*description, "Pixel format " + std::to_string(format) + " is not supported");
        }
    }
}

TEST(FrameControls, RestrictionNarrowsTheListAndCreationAndIsRestored)
{
    // Taken before the restriction, so the check at the end can show that the full list is back.
    const std::vector<PixFmt> all = Factory()->GetSupportedPixFmts();
    {
        Lite::ScopedSupportedPixFmts restrict({PIX_FMT_BGRA, PIX_FMT_RGB24, PixFmt(0)});
        // Only formats the framework has are listed, in the factory's own order.
        EXPECT_THAT(Factory()->GetSupportedPixFmts(), ElementsAre(PIX_FMT_RGB24, PIX_FMT_BGRA));
        // Both ways of creating a frame follow the restriction, not just the list.
        EXPECT_TRUE(Factory()->CreateFrame(PIX_FMT_BGRA, {2, 2, 1, 1}));
        EXPECT_THROW(Factory()->CreateFrame(PIX_FMT_RGBA, {2, 2, 1, 1}), Exception);
        EXPECT_THROW(Proc::DataVideoFF::Create(PIX_FMT_BGR24, {2, 2, 1, 1}), Exception);
        {
            // RGBA is not in the outer restriction, yet it is listed here: an inner restriction
            // replaces the outer one and is not combined with it.
            Lite::ScopedSupportedPixFmts inner({PIX_FMT_RGBA});
            EXPECT_THAT(Factory()->GetSupportedPixFmts(), ElementsAre(PIX_FMT_RGBA));
        }
        EXPECT_THAT(Factory()->GetSupportedPixFmts(), ElementsAre(PIX_FMT_RGB24, PIX_FMT_BGRA));
    }
    EXPECT_EQ(Factory()->GetSupportedPixFmts(), all);
    EXPECT_TRUE(Factory()->CreateFrame(PIX_FMT_RGBA, {2, 2, 1, 1}));
}

// Runs the call and describes what it threw.
template <class Call> std::string Thrown(Call call)
{
    // The prefix names the handler that matched, so the right text in the wrong kind of exception
    // still fails. Other exception types pass through and fail the test.
    try {
        call();
    } catch (const Exception& error) {
        return "framework:" + DescriptionOf(error) + ":" + error.what();
    } catch (const std::runtime_error& error) {
        return std::string("runtime_error:") + error.what();
    } catch (const Lite::NonStandardError& error) {
        return "nonstandard:" + error.text;
    }
    return "nothing";
}

struct ThrowCase
{
    Lite::ThrownKind kind;
    const char* fromCreation;
    const char* fromCopy;
};

class FrameThrowControl : public ::testing::TestWithParam<ThrowCase>
{
};

TEST_P(FrameThrowControl, FrameCreationAndPlaneCopyThrowTheChosenKind)
{
    const auto create = [] { Proc::DataVideoFF::Create(PIX_FMT_BGRA, {2, 2, 1, 1}); };
    const auto createThroughFactory = [] { Factory()->CreateFrame(PIX_FMT_BGR24, {2, 2, 1, 1}); };
    uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t destination[8] = {};
    const auto copy = [&] {
        Proc::CopyPlane(PlaneTemplate<1>(source, 4, 4, 2, 0, false), PlaneTemplate<0>(destination, 4, 4, 2, 0, false));
    };
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::FrameCreation, GetParam().kind, "frame text");
        EXPECT_EQ(Thrown(create), GetParam().fromCreation);
        EXPECT_EQ(Thrown(createThroughFactory), GetParam().fromCreation);
        // The sites are armed separately: a throw set for frame creation leaves copying alone.
        EXPECT_EQ(Thrown(copy), "nothing");
    }
    EXPECT_EQ(Thrown(create), "nothing");
    // The copy above has filled the destination. It is cleared so that a zero first byte below can
    // show that the throwing copy did not write it.
    std::fill(std::begin(destination), std::end(destination), uint8_t(0));
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::PlaneCopy, GetParam().kind, "copy text");
        EXPECT_EQ(Thrown(copy), GetParam().fromCopy);
        EXPECT_EQ(destination[0], 0) << "copied although the copy threw";
        EXPECT_EQ(Thrown(create), "nothing");
    }
    EXPECT_EQ(Thrown(copy), "nothing");
    // The last source byte is 8, so the second row was copied too.
    EXPECT_EQ(destination[7], 8);
}

// Without a description the control's text does not reach the caller; both sites then give the
// same general message.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FrameThrowControl,
    ::testing::Values(ThrowCase{Lite::ThrownKind::FrameworkWithDescription, "framework:frame text:frame text",
                                "framework:copy text:copy text"},
                      ThrowCase{Lite::ThrownKind::FrameworkWithoutDescription,
                                "framework:<none>:Unknown framework error", "framework:<none>:Unknown framework error"},
                      ThrowCase{Lite::ThrownKind::StdException, "runtime_error:frame text", "runtime_error:copy text"},
                      ThrowCase{Lite::ThrownKind::NonStandard, "nonstandard:frame text", "nonstandard:copy text"}));

// The two controls differ in kind as well as in text, so both parts of the setting are seen to be
// replaced and restored.
TEST(FrameThrowControl, InnerControlReplacesAndOuterComesBack)
{
    const auto create = [] { Proc::DataVideoFF::Create(PIX_FMT_BGRA, {2, 2, 1, 1}); };
    Lite::ScopedThrow outer(Lite::ThrowSite::FrameCreation, Lite::ThrownKind::StdException, "outer");
    {
        Lite::ScopedThrow inner(Lite::ThrowSite::FrameCreation, Lite::ThrownKind::NonStandard, "inner");
        EXPECT_EQ(Thrown(create), "nonstandard:inner");
    }
    EXPECT_EQ(Thrown(create), "runtime_error:outer");
}

// Copies between two buffers pre-filled with distinct bytes and checks every byte.
struct CopyCase
{
    const char* name;
    // Strides are in bytes and may be negative for rows stored bottom up; their size must be at
    // least rowLength.
    int64_t sourceStride;
    int64_t destinationStride;
    int32_t rowLength;
    int32_t rows;
};

class CopyPlaneRows : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(CopyPlaneRows, CopiesExactlyTheRowLengthOfEveryRow)
{
    const CopyCase& c = GetParam();
    // A stride of -16 over 4 rows takes 64 bytes, the same as 16.
    const auto span = [&](int64_t stride) { return static_cast<size_t>((stride < 0 ? -stride : stride) * c.rows); };
    std::vector<uint8_t> source(span(c.sourceStride));
    for (size_t i = 0; i < source.size(); ++i) {
        // Neighbouring bytes differ, by 7 modulo 256, so a copy shifted by a byte is noticed.
        source[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    std::vector<uint8_t> destination(span(c.destinationStride), 0xEE);
    const std::vector<uint8_t> sourceBefore = source;
    // A negative stride views the buffer from its last row up.
    const auto first = [&](std::vector<uint8_t>& buffer, int64_t stride) {
        // For 64 bytes and a stride of -16 this is offset 48, where the last stored row begins;
        // that row is the first in the view.
        return stride < 0 ? buffer.data() + buffer.size() + stride : buffer.data();
    };
    Proc::CopyPlane(
        PlaneTemplate<1>(first(source, c.sourceStride), c.sourceStride, c.rowLength, c.rows, 0, false),
        PlaneTemplate<0>(first(destination, c.destinationStride), c.destinationStride, c.rowLength, c.rows, 0, false));
    EXPECT_EQ(source, sourceBefore);
    const uint8_t* sourceRow0 = first(source, c.sourceStride);
    uint8_t* destinationRow0 = first(destination, c.destinationStride);
    // Marks the bytes that belong to a row by their place in the buffer, which works for either
    // direction of the stride.
    std::vector<bool> written(destination.size(), false);
    for (int32_t row = 0; row < c.rows; ++row) {
        for (int32_t column = 0; column < c.rowLength; ++column) {
            const uint8_t* from = sourceRow0 + row * c.sourceStride + column;
            uint8_t* to = destinationRow0 + row * c.destinationStride + column;
            ASSERT_EQ(*to, *from) << "row " << row << " byte " << column;
            written[static_cast<size_t>(to - destination.data())] = true;
        }
    }
    // With a destination stride of 64 and five rows of 12, 60 of the 320 bytes are written and the
    // other 260 must still be 0xEE.
    for (size_t i = 0; i < destination.size(); ++i) {
        if (!written[i]) {
            ASSERT_EQ(destination[i], 0xEE) << "byte " << i << " outside the rows was written";
        }
    }
}

// BothPaddedAlike has equal strides but 25 bytes of padding per row, so copying the whole block at
// once would overwrite bytes outside the rows and fail. BothContiguous is the layout where one
// block would do.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CopyPlaneRows,
    ::testing::Values(CopyCase{"BothContiguous", 12, 12, 12, 5}, CopyCase{"SourcePadded", 16, 12, 12, 5},
                      CopyCase{"DestinationPadded", 12, 64, 12, 5}, CopyCase{"BothPaddedAlike", 64, 64, 39, 3},
                      CopyCase{"OnePixelRows", 4, 64, 3, 7}, CopyCase{"SourceBottomUp", -16, 64, 13, 4},
                      CopyCase{"DestinationBottomUp", 13, -16, 13, 4}, CopyCase{"SingleRow", 100, 128, 100, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyPlane, RefusesADestinationTooSmallAndWritesNothing)
{
    std::vector<uint8_t> source(64 * 4, 0x11);
    std::vector<uint8_t> destination(64 * 4, 0xEE);
    // Four rows of 40 bytes. The destinations below fall short in one respect each: 3 rows, a row
    // length of 39, then a stride of 32 that is below the 40 bytes of a row.
    const PlaneTemplate<1> from(source.data(), 64, 40, 4, 0, false);
    EXPECT_THROW(Proc::CopyPlane(from, PlaneTemplate<0>(destination.data(), 64, 40, 3, 0, false)),
                 std::invalid_argument);
    EXPECT_THROW(Proc::CopyPlane(from, PlaneTemplate<0>(destination.data(), 64, 39, 4, 0, false)),
                 std::invalid_argument);
    // Rows that would overwrite each other.
    EXPECT_THROW(Proc::CopyPlane(from, PlaneTemplate<0>(destination.data(), 32, 40, 4, 0, false)),
                 std::invalid_argument);
    EXPECT_EQ(destination, std::vector<uint8_t>(64 * 4, 0xEE));
}

TEST(CopyPlane, CopiesIntoALargerDestinationOnlyTheSourceSize)
{
    // The frame has 4 rows of 32 bytes (8 pixels), the source 2 rows of 12. The source is neither
    // scaled nor repeated: the rest keeps the zeros a new frame starts with.
    const auto frame = Proc::DataVideoFF::Create(PIX_FMT_BGRA, {8, 4, 1, 1});
    const std::vector<uint8_t> source(12 * 2, 0x5A);
    Proc::CopyPlane(PlaneTemplate<1>(source.data(), 12, 12, 2, 0, false), frame->GetPlane(0));
    const PlaneTemplate<0> plane = frame->GetPlane(0);
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 32; ++column) {
            ASSERT_EQ(*plane.GetOffsetPtr(column, row), row < 2 && column < 12 ? 0x5A : 0)
                << "row " << row << " byte " << column;
        }
    }
}

TEST(Blob, WrapsTheBytesWithoutCopying)
{
    const char bytes[] = "encoded";
    // The size of 7 leaves out the terminating zero. Equal pointers mean the blob keeps no copy,
    // so the bytes must outlive it.
    const auto blob = Proc::BlobFF::Create(bytes, 7);
    EXPECT_EQ(blob->GetData(), reinterpret_cast<const uint8_t*>(bytes));
    EXPECT_EQ(blob->GetSize(), 7);
    // A null pointer is accepted with a size of zero and refused with a positive one.
    EXPECT_EQ(Proc::BlobFF::Create(nullptr, 0)->GetSize(), 0);
    EXPECT_THROW(Proc::BlobFF::Create(bytes, -1), std::invalid_argument);
    EXPECT_THROW(Proc::BlobFF::Create(nullptr, 3), std::invalid_argument);
}

} // namespace
} // namespace PhotoUtilTest

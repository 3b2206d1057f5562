/*
 * Compares a decoded frame with the bitmap block it was read from and describes the first
 * difference in the assertion's message. Both row checks pass through HasGeometry first, because
 * they then dereference the frame and index its rows by the block's dimensions. After that they
 * walk the block's rows in stored order and map each to its frame row, one comparing raw bytes,
 * the other comparing colours whatever the frame's byte order. FramePalette checks nothing itself,
 * so its caller must already know that the frame exists and has at least `count` entries.
 */
#include "DibFrameChecks.h"

namespace PhotoUtilTest {

namespace {

::testing::AssertionResult HasGeometry(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                       const DibBlock& block, Vexaro::PixFmt format)
{
    // Must come first, as everything after it dereferences the frame.
    if (!frame) {
        return ::testing::AssertionFailure() << "no frame";
    }
    if (frame->GetPixFmt() != format) {
        return ::testing::AssertionFailure() << "pixel format " << frame->GetPixFmt() << ", expected " << format;
    }
    const Vexaro::Conf::FrameInfo info = frame->GetFrameInfo();
    // Square pixels are part of the match, so a frame of the right size with another aspect ratio
    // fails too.
    if (info.width != block.Width() || info.height != block.Rows() || info.aspectNum != 1 || info.aspectDen != 1) {
        return ::testing::AssertionFailure()
               << "frame " << info.width << "x" << info.height << " (" << info.aspectNum << ":" << info.aspectDen
               << "), expected " << block.Width() << "x" << block.Rows() << " (1:1)";
    }
    return ::testing::AssertionSuccess();
}

// One frame pixel as 0xAARRGGBB, read by the byte order of its format.
uint32_t ColourAt(const uint8_t* p, Vexaro::PixFmt format)
{
    // The uint32_t parameters widen each byte before the shift. Left as a promoted int, a byte of
    // 128 or more shifted by 24 would not fit the sign.
    const auto word = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; };
    switch (format) {
    case Vexaro::PIX_FMT_BGRA:
        // Memory bytes 10 20 30 FF (hex) give 0xFF302010.
        return word(p[3], p[2], p[1], p[0]);
    case Vexaro::PIX_FMT_RGBA:
        return word(p[3], p[0], p[1], p[2]);
    case Vexaro::PIX_FMT_BGR24:
        return word(0xFF, p[2], p[1], p[0]);
    case Vexaro::PIX_FMT_RGB24:
        return word(0xFF, p[0], p[1], p[2]);
    default:
        // Other formats yield 0 for every pixel, so callers have to keep to the four above.
        return 0;
    }
}

} // namespace

::testing::AssertionResult FrameShowsColours(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                             const DibBlock& block, Vexaro::PixFmt format, const ColourRows& colours)
{
    ::testing::AssertionResult geometry = HasGeometry(frame, block, format);
    if (!geometry) {
        return geometry;
    }
    // Anything that is not one of the two 32-bit formats is stepped through three bytes at a time.
    const std::size_t pixelBytes = format == Vexaro::PIX_FMT_BGRA || format == Vexaro::PIX_FMT_RGBA ? 4 : 3;
    // Checked before the loop, which indexes `colours` by stored row.
    if (colours.size() != static_cast<std::size_t>(block.Rows())) {
        return ::testing::AssertionFailure() << colours.size() << " rows of colours for " << block.Rows() << " rows";
    }
    const Vexaro::Proc::Details::PlaneTemplate<1> plane =
        static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(0);
    for (int32_t i = 0; i < block.Rows(); ++i) {
        // Bottom-up blocks store the lowest row first: of 3 rows, stored row 0 is frame row 2 and
        // stored row 2 is frame row 0.
        const auto frameRow = static_cast<int32_t>(block.BottomUp() ? block.Rows() - 1 - i : i);
        const std::vector<uint32_t>& expected = colours[static_cast<std::size_t>(i)];
        // A longer list would send the pixel loop past the end of the frame's row, and a shorter
        // one would leave pixels unchecked.
        if (expected.size() != static_cast<std::size_t>(block.Width())) {
            return ::testing::AssertionFailure() << expected.size() << " colours in stored row " << i;
        }
        for (std::size_t x = 0; x < expected.size(); ++x) {
            const uint32_t actual = ColourAt(plane.GetOffsetPtr(0, frameRow) + x * pixelBytes, format);
            if (actual != expected[x]) {
                return ::testing::AssertionFailure()
                       << "stored row " << i << " (frame row " << frameRow << "), pixel " << x << ": 0x" << std::hex
                       << actual << ", expected 0x" << expected[x];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult FrameHoldsRows(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                          const DibBlock& block, Vexaro::PixFmt format, bool opaque)
{
    ::testing::AssertionResult geometry = HasGeometry(frame, block, format);
    if (!geometry) {
        return geometry;
    }
    const Vexaro::Proc::Details::PlaneTemplate<1> plane =
        static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(0);
    const bool fourBytes = format == Vexaro::PIX_FMT_BGRA || format == Vexaro::PIX_FMT_RGBA;
    for (int32_t i = 0; i < block.Rows(); ++i) {
        const auto frameRow = static_cast<int32_t>(block.BottomUp() ? block.Rows() - 1 - i : i);
        const uint8_t* actual = plane.GetOffsetPtr(0, frameRow);
        // A copy, because the opaque case rewrites bytes in it.
        std::vector<uint8_t> expected = block.StoredRow(i);
        if (opaque && fourBytes) {
            // Touches bytes 3, 7, 11 and so on, the fourth of each pixel. With 24-bit formats
            // `opaque` changes nothing.
            for (std::size_t j = 3; j < expected.size(); j += 4) {
                expected[j] = 0xFF;
            }
        }
        // Bounded by the stored row, so whatever the frame keeps beyond it is not compared.
        for (std::size_t j = 0; j < expected.size(); ++j) {
            if (actual[j] != expected[j]) {
                return ::testing::AssertionFailure()
                       << "stored row " << i << " (frame row " << frameRow << "), byte " << j << ": " << int(actual[j])
                       << ", expected " << int(expected[j]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint32_t> FramePalette(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame, std::size_t count)
{
    // Plane 1 holds the palette of a PAL8 frame; plane 0 holds the indices.
    const Vexaro::Proc::Details::PlaneTemplate<1> plane =
        static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(1);
    std::vector<uint32_t> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = plane.GetData() + 4 * i;
        // Put together byte by byte, so the result does not depend on the host's byte order: 03 02
        // 01 00 reads as 0x00010203.
        entries[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return entries;
}

} // namespace PhotoUtilTest

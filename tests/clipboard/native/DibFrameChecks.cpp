#include "DibFrameChecks.h"

namespace PhotoUtilTest {

::testing::AssertionResult FrameHoldsRows(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                          const DibBlock& block, Vexaro::PixFmt format, bool opaque)
{
    if (!frame) {
        return ::testing::AssertionFailure() << "no frame";
    }
    if (frame->GetPixFmt() != format) {
        return ::testing::AssertionFailure() << "pixel format " << frame->GetPixFmt() << ", expected " << format;
    }
    const Vexaro::Conf::FrameInfo info = frame->GetFrameInfo();
    if (info.width != block.Width() || info.height != block.Rows() || info.aspectNum != 1 || info.aspectDen != 1) {
        return ::testing::AssertionFailure()
               << "frame " << info.width << "x" << info.height << " (" << info.aspectNum << ":" << info.aspectDen
               << "), expected " << block.Width() << "x" << block.Rows() << " (1:1)";
    }
    const Vexaro::Proc::Details::PlaneTemplate<1> plane =
        static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(0);
    const bool fourBytes = format == Vexaro::PIX_FMT_BGRA || format == Vexaro::PIX_FMT_RGBA;
    for (int32_t i = 0; i < block.Rows(); ++i) {
        const auto frameRow = static_cast<int32_t>(block.BottomUp() ? block.Rows() - 1 - i : i);
        const uint8_t* actual = plane.GetOffsetPtr(0, frameRow);
        std::vector<uint8_t> expected = block.StoredRow(i);
        if (opaque && fourBytes) {
            for (std::size_t j = 3; j < expected.size(); j += 4) {
                expected[j] = 0xFF;
            }
        }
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
    const Vexaro::Proc::Details::PlaneTemplate<1> plane =
        static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(1);
    std::vector<uint32_t> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = plane.GetData() + 4 * i;
        entries[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return entries;
}

} // namespace PhotoUtilTest

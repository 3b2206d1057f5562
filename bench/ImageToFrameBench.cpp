// ImageToFrame on a 24-megapixel picture, beside what its work amounts to: a
// mapped format is one copy of the pixels into a new buffer; an unmapped one is
// Qt's conversion to ARGB32 written band by band into the frame, which should
// cost no more than Qt's conversion into a picture of its own.
#include "BenchInputs.h"
#include "RatioTable.h"
#include "ResourceCounters.h"

#include <PhotoUtil/ImageUtils.h>
#include <framework/QtImageUtils.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>

namespace PhotoUtilBench {
namespace {

using Vexaro::PIX_FMT_NONE;
using Vexaro::PhotoUtil::ImageUtils;

const QImage& MappedPicture()
{
    static const QImage picture = MakePicture(LargeWidth, LargeHeight, QImage::Format_ARGB32);
    return picture;
}

const QImage& PremultipliedPicture()
{
    static const QImage picture = MakePicture(LargeWidth, LargeHeight, QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// Stops the benchmark when the picture's format is not the path it is meant to
// measure, so the table never shows a ratio of the wrong conversion.
bool CheckMapping(benchmark::State& state, const QImage& picture, bool mapped)
{
    const bool isMapped = Vexaro::Util::FindPixelFormat(picture.format()) != PIX_FMT_NONE;
    if (isMapped != mapped) {
        state.SkipWithError(mapped ? "the framework does not map this format" : "the framework maps this format");
        return false;
    }
    return true;
}

void RunImageToFrame(benchmark::State& state, const QImage& picture)
{
    ResourceCounters counters(state);
    for (auto _ : state) {
        boost::intrusive_ptr<Vexaro::Proc::IDataVideo> frame = ImageUtils::ImageToFrame(picture);
        if (!frame) {
            state.SkipWithError("ImageToFrame gave no frame");
            break;
        }
        benchmark::DoNotOptimize(frame.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}

void MappedLibrary(benchmark::State& state)
{
    const QImage& picture = MappedPicture();
    if (CheckMapping(state, picture, true)) {
        RunImageToFrame(state, picture);
    }
}

// What a copy of the pixels costs at the least: a fresh buffer of the same size
// (its pages faulted in by the copy, as a new frame's are) and one memcpy.
void MappedBaseline(benchmark::State& state)
{
    const QImage& picture = MappedPicture();
    const auto size = static_cast<size_t>(picture.sizeInBytes());
    ResourceCounters counters(state);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
        std::memcpy(buffer.get(), picture.constBits(), size);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}

// The copy alone, into a buffer whose pages are already in memory: what is left
// of the baseline without the cost of fresh pages.
void MappedWarmCopy(benchmark::State& state)
{
    const QImage& picture = MappedPicture();
    const auto size = static_cast<size_t>(picture.sizeInBytes());
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
    std::memset(buffer.get(), 0, size);
    ResourceCounters counters(state);
    for (auto _ : state) {
        std::memcpy(buffer.get(), picture.constBits(), size);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}

// A fresh buffer advised for 2 MiB pages, then one memcpy: what a frame could
// cost if the framework allocated large planes that way. Not a goal: it shows
// how much of the fresh-buffer baseline is the kernel handing out 4 KiB pages.
void MappedHugePageCopy(benchmark::State& state)
{
    const QImage& picture = MappedPicture();
    constexpr size_t HugePage = size_t{2} << 20;
    const size_t size = (static_cast<size_t>(picture.sizeInBytes()) + HugePage - 1) / HugePage * HugePage;
    ResourceCounters counters(state);
    for (auto _ : state) {
        std::unique_ptr<void, decltype(&std::free)> buffer(std::aligned_alloc(HugePage, size), &std::free);
        madvise(buffer.get(), size, MADV_HUGEPAGE);
        std::memcpy(buffer.get(), picture.constBits(), static_cast<size_t>(picture.sizeInBytes()));
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}

// Stops the benchmark unless the frame holds exactly Qt's own conversion of the
// picture, so the table never times a conversion that gives other pixels.
bool CheckConverted(benchmark::State& state, const QImage& picture)
{
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
    boost::intrusive_ptr<Vexaro::Proc::IDataVideo> frame = ImageUtils::ImageToFrame(picture);
    if (!frame || frame->GetPixFmt() != Vexaro::PIX_FMT_BGRA) {
        state.SkipWithError("ImageToFrame gave no BGRA frame");
        return false;
    }
    const Vexaro::Proc::IDataVideo& pixels = *frame;
    const auto plane = pixels.GetPlane(0);
    const auto rowLength = static_cast<size_t>(expected.width()) * 4;
    for (int row = 0; row < expected.height(); ++row) {
        if (plane.GetRows() != expected.height() ||
            std::memcmp(plane.GetOffsetPtr(0, row), expected.constScanLine(row), rowLength) != 0) {
            state.SkipWithError("the frame differs from Qt's conversion");
            return false;
        }
    }
    return true;
}

void PremultipliedLibrary(benchmark::State& state)
{
    const QImage& picture = PremultipliedPicture();
    if (CheckMapping(state, picture, false) && CheckConverted(state, picture)) {
        RunImageToFrame(state, picture);
    }
}

// The conversion ImageToFrame asks Qt for, alone.
void PremultipliedBaseline(benchmark::State& state)
{
    const QImage& picture = PremultipliedPicture();
    ResourceCounters counters(state);
    for (auto _ : state) {
        QImage converted = picture.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
        benchmark::DoNotOptimize(converted.constBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}

const bool registered = [] {
    RegisterPair({10, "ImageToFrame/argb32", "ImageToFrame, 6000x4000 ARGB32 (a mapped format)",
                  "memcpy into a fresh buffer", Goal::AtMost(1.15)},
                 MappedLibrary, MappedBaseline);
    RegisterPair({15, "ImageToFrame/argb32-warm", "ImageToFrame, the same picture",
                  "memcpy into a buffer already in memory", Goal::ReportOnly()},
                 MappedLibrary, MappedWarmCopy);
    RegisterPair({16, "ImageToFrame/argb32-hugepages", "ImageToFrame, the same picture",
                  "memcpy into a fresh buffer advised for 2 MiB pages", Goal::ReportOnly()},
                 MappedLibrary, MappedHugePageCopy);
    RegisterPair({20, "ImageToFrame/premultiplied", "ImageToFrame, 6000x4000 ARGB32_Premultiplied (converted)",
                  "convertToFormat(ARGB32) alone", Goal::AtMost(1.1)},
                 PremultipliedLibrary, PremultipliedBaseline);
    return true;
}();

} // namespace
} // namespace PhotoUtilBench

// ReadNativeBitmap of a 24-megapixel 32-bit CF_DIBV5, read in place from the
// (simulated) clipboard's block: it should cost about one copy of the pixels,
// and far less than Qt decoding the same bytes as a .bmp file.
#include "BenchInputs.h"
#include "DibBlock.h"
#include "RatioTable.h"
#include "ResourceCounters.h"

#include <PhotoUtil/Clipboard/Native/NativeBitmap_p.h>
#include <PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h>
#include <fake/FakeNativeClipboard.h>

#include <QImage>

#include <cstring>
#include <memory>

namespace PhotoUtilBench {
namespace {

using Vexaro::PhotoUtil::Native::CF_DIBV5_FORMAT;
using Vexaro::PhotoUtil::Native::ReadNativeBitmap;

const QImage& Picture()
{
    static const QImage picture = MakePicture(LargeWidth, LargeHeight, QImage::Format_ARGB32);
    return picture;
}

const std::vector<uint8_t>& Block(DibAlpha alpha)
{
    // Both blocks are built on the first call, whichever is asked for, and then kept; at 6000x4000
    // each holds 124 header bytes and 96,000,000 pixel bytes. Callers fetch the block before their
    // timed loop so that this work is not measured.
    static const std::vector<uint8_t> withAlpha = MakeDibV5Block(Picture(), DibAlpha::WithAlpha);
    static const std::vector<uint8_t> noAlpha = MakeDibV5Block(Picture(), DibAlpha::NoAlpha);
    return alpha == DibAlpha::WithAlpha ? withAlpha : noAlpha;
}

const QByteArray& BmpFile()
{
    static const QByteArray file = MakeBmpFile(Picture(), DibAlpha::WithAlpha);
    return file;
}

void RunReadNativeBitmap(benchmark::State& state, DibAlpha alpha)
{
    // ReadNativeBitmap takes no argument and finds its data through this fake clipboard, so the
    // fake has to stay in scope for the read after the loop as well.
    PhotoUtilTest::ScopedFakeNativeClipboard clipboard;
    clipboard.SetBlock(CF_DIBV5_FORMAT, Block(alpha));
    boost::intrusive_ptr<Vexaro::Proc::IDataVideo> frame;
    {
        // The inner block ends the counters' life before the checking read further down, which is
        // not part of the measured work.
        ResourceCounters counters(state);
        for (auto _ : state) {
            frame = ReadNativeBitmap();
            if (!frame) {
                state.SkipWithError("ReadNativeBitmap gave no frame");
                return;
            }
            benchmark::DoNotOptimize(frame.get());
            benchmark::ClobberMemory();
            // The frame is let go inside the iteration, as the copy baseline frees its buffer
            // there; otherwise the old frame would still be held while the next one is read.
            frame.reset();
        }
    }
    clipboard.ClearCalls();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(DibPixelBytes(Picture())));

    // Say what the library made of the fourth byte, outside the timing.
    frame = ReadNativeBitmap();
    const Vexaro::Conf::FrameInfo info = frame->GetFrameInfo();
    if (frame->GetPixFmt() != Vexaro::PIX_FMT_BGRA || info.width != LargeWidth || info.height != LargeHeight) {
        state.SkipWithError("the frame is not the 6000x4000 BGRA picture");
        return;
    }
    if (alpha == DibAlpha::NoAlpha) {
        // Pixels are BGRA, so byte 3 is the first pixel's alpha. The source has 0 there: a label
        // of "alpha 255" would mean the reader made that pixel opaque.
        const uint8_t firstAlpha = frame->GetPlane(0).GetData()[3];
        state.SetLabel(firstAlpha == 0 ? "alpha kept 0" : "alpha " + std::to_string(firstAlpha));
    }
}

// One copy of the pixel bytes into a fresh buffer, which is what reading the
// bitmap into a new frame amounts to.
void RunPixelCopy(benchmark::State& state, DibAlpha alpha)
{
    const std::vector<uint8_t>& block = Block(alpha);
    const std::size_t size = DibPixelBytes(Picture());
    // The rows are the tail of the block, so counting back from its end skips the header without
    // knowing its length: 96,000,124 - 96,000,000 gives offset 124.
    const uint8_t* pixels = block.data() + (block.size() - size);
    ResourceCounters counters(state);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
        std::memcpy(buffer.get(), pixels, size);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void AlphaLibrary(benchmark::State& state)
{
    RunReadNativeBitmap(state, DibAlpha::WithAlpha);
}

void AlphaBaseline(benchmark::State& state)
{
    RunPixelCopy(state, DibAlpha::WithAlpha);
}

void OpaqueLibrary(benchmark::State& state)
{
    RunReadNativeBitmap(state, DibAlpha::NoAlpha);
}

void OpaqueBaseline(benchmark::State& state)
{
    RunPixelCopy(state, DibAlpha::NoAlpha);
}

// Qt's own reader of the same bitmap, handed the bytes as a .bmp file.
void QtReaderBaseline(benchmark::State& state)
{
    // Fetched before the loop because the first call builds the whole file.
    const QByteArray& file = BmpFile();
    QImage image;
    ResourceCounters counters(state);
    for (auto _ : state) {
        // Empties the image first, so the previous picture is released within the timing and is
        // not held while the next is decoded.
        image = QImage();
        if (!image.loadFromData(file, "BMP")) {
            state.SkipWithError("Qt cannot read the .bmp file");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    if (image.size() != Picture().size()) {
        state.SkipWithError("Qt read a picture of another size");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(DibPixelBytes(Picture())));
}

// The initialiser runs during static initialisation, so the cases are registered by the time main
// starts the runner; the pictures and blocks are still built later, on first use.
const bool registered = [] {
    RegisterPair({30, "ReadNativeBitmap/alpha", "ReadNativeBitmap, 6000x4000 32-bit CF_DIBV5 with alpha, bottom-up",
                  "memcpy of the pixel bytes into a fresh buffer", Goal::AtMost(1.2)},
                 AlphaLibrary, AlphaBaseline);
    RegisterPair({40, "ReadNativeBitmap/opaque", "the same without alpha (every fourth byte 0)",
                  "memcpy of the pixel bytes into a fresh buffer", Goal::AtMost(1.5)},
                 OpaqueLibrary, OpaqueBaseline);
    // Pairs the same library case with a second baseline; its ratio is reported without a limit.
    RegisterPair({50, "ReadNativeBitmap/qt-bmp", "ReadNativeBitmap, the bitmap with alpha",
                  "QImage::loadFromData of the same bytes as a .bmp", Goal::ReportOnly()},
                 AlphaLibrary, QtReaderBaseline);
    return true;
}();

} // namespace
} // namespace PhotoUtilBench

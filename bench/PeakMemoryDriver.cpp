// Runs one conversion of the large picture, for /usr/bin/time -v to report the
// process's peak memory. The inputs are built first; then the peak is reset to
// what the process holds at that moment (Linux: /proc/self/clear_refs), so the
// reported maximum is the input plus whatever the conversion needed at its
// height, and nothing of building the input.
//
//   photoutil_peak_memory CASE [--setup-only]
//   CASE: ImageToFrame | ImageToFrame-premultiplied | ReadNativeBitmap
#include "BenchInputs.h"
#include "DibBlock.h"

#include <PhotoUtil/Clipboard/Native/NativeBitmap_p.h>
#include <PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h>
#include <PhotoUtil/ImageUtils.h>
#include <fake/FakeNativeClipboard.h>
#include <support/ProcessMemory.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace PhotoUtilBench;
namespace PU = Vexaro::PhotoUtil;

int Usage()
{
    std::fprintf(stderr, "usage: photoutil_peak_memory ImageToFrame|ImageToFrame-premultiplied|ReadNativeBitmap "
                         "[--setup-only]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--setup-only") != 0)) {
        return Usage();
    }
    const std::string which = argv[1];
    const bool setupOnly = argc == 3;

    QImage picture;
    std::optional<PhotoUtilTest::ScopedFakeNativeClipboard> clipboard;
    if (which == "ImageToFrame") {
        picture = MakePicture(LargeWidth, LargeHeight, QImage::Format_ARGB32);
    } else if (which == "ImageToFrame-premultiplied") {
        picture = MakePicture(LargeWidth, LargeHeight, QImage::Format_ARGB32_Premultiplied);
    } else if (which == "ReadNativeBitmap") {
        // Only the clipboard's own block stays: the picture and the bytes it was
        // built from are gone before the peak is reset.
        clipboard.emplace();
        clipboard->SetBlock(PU::Native::CF_DIBV5_FORMAT,
                            MakeDibV5Block(MakePicture(LargeWidth, LargeHeight), DibAlpha::WithAlpha));
    } else {
        return Usage();
    }
    const auto pictureBytes = static_cast<long long>(LargeWidth) * LargeHeight * 4;

    if (!PhotoUtilTest::ResetPeakResident()) {
        std::fprintf(stderr, "cannot reset the peak through /proc/self/clear_refs\n");
        return 1;
    }
    const long long setupKb = PhotoUtilTest::ProcessStatusKiB("VmRSS");

    boost::intrusive_ptr<Vexaro::Proc::IDataVideo> frame;
    if (!setupOnly) {
        frame = which == "ReadNativeBitmap" ? PU::Native::ReadNativeBitmap() : PU::ImageUtils::ImageToFrame(picture);
        if (!frame) {
            std::fprintf(stderr, "%s gave no frame\n", which.c_str());
            return 1;
        }
    }
    // The frame is still held here: the peak includes it, as a caller's would.
    std::printf("case=%s picture_bytes=%lld setup_rss_kb=%lld peak_kb=%lld\n", which.c_str(), pictureBytes, setupKb,
                static_cast<long long>(PhotoUtilTest::ProcessStatusKiB("VmHWM")));
    return 0;
}

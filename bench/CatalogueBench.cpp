// The open-file test once its lookup text is built: it should cost little more
// than the one file-system query it makes.
#include "BenchFiles.h"
#include "RatioTable.h"

#include <PhotoUtil/FormatHelperQt.h>

#include <QFileInfo>

namespace PhotoUtilBench {
namespace {

using Vexaro::PhotoUtil::FormatHelperQt;

const QString& ExistingPhoto()
{
    static const QString path = BenchFolder::Instance().Touch("photo.jpg");
    return path;
}

void CanOpenFileLibrary(benchmark::State& state)
{
    const QString& path = ExistingPhoto();
    // The first call builds the lookup text; the case measures the calls after it.
    if (!FormatHelperQt::CanOpenFile(path)) {
        state.SkipWithError("CanOpenFile refuses an existing .jpg file");
        return;
    }
    for (auto _ : state) {
        bool accepted = FormatHelperQt::CanOpenFile(path);
        benchmark::DoNotOptimize(accepted);
    }
}

void CanOpenFileBaseline(benchmark::State& state)
{
    const QString& path = ExistingPhoto();
    for (auto _ : state) {
        bool exists = QFileInfo::exists(path);
        benchmark::DoNotOptimize(exists);
    }
}

const bool registered = [] {
    RegisterPair({60, "CanOpenFile/existing", "CanOpenFile, an existing photo.jpg, after the first call",
                  "QFileInfo::exists of the path", Goal::AtMost(1.3)},
                 CanOpenFileLibrary, CanOpenFileBaseline, benchmark::kMicrosecond);
    return true;
}();

} // namespace
} // namespace PhotoUtilBench

// Decoding another program's image/png: the library's way (measured against
// the decode budget from the header, then read by the same reader) beside Qt's
// own QImage::loadFromData of the same bytes. On a real photo when Debian's
// plasma-workspace-wallpapers is installed, else on a synthetic picture.
#include "BenchInputs.h"
#include "RatioTable.h"
#include "ResourceCounters.h"

#include <PhotoUtil/Clipboard/ClipboardDecode_p.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <string>

namespace PhotoUtilBench {
namespace {

struct Photo
{
    const char* key;
    const char* path;
};

// 5120x2880: Altai is opaque with an ICC profile, Kay has alpha.
const Photo Photos[] = {
    {"Altai", "/usr/share/wallpapers/Altai/contents/images/5120x2880.png"},
    {"Kay", "/usr/share/wallpapers/Kay/contents/images/5120x2880.png"},
};

// The photo's bytes as a program offering the file would serve them, or a
// synthetic picture of the same size as Qt writes it when the photo is missing.
const QByteArray& PhotoBytes(int index, std::string& label)
{
    static QByteArray bytes[2];
    static std::string labels[2];
    if (bytes[index].isEmpty()) {
        QFile file(QString::fromLatin1(Photos[index].path));
        if (file.open(QIODevice::ReadOnly)) {
            bytes[index] = file.readAll();
            labels[index] = Photos[index].key;
        } else {
            QBuffer buffer(&bytes[index]);
            buffer.open(QIODevice::WriteOnly);
            MakePicture(5120, 2880, index == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32).save(&buffer, "PNG");
            labels[index] = "synthetic (no plasma-workspace-wallpapers)";
        }
    }
    label = labels[index];
    return bytes[index];
}

template <int Index> void Library(benchmark::State& state)
{
    std::string label;
    const QByteArray& png = PhotoBytes(Index, label);
    ResourceCounters counters(state);
    for (auto _ : state) {
        const QVariant image = Vexaro::PhotoUtil::DecodeForeignImage(png);
        if (image.value<QImage>().isNull()) {
            state.SkipWithError("the library decoded nothing");
            break;
        }
        benchmark::DoNotOptimize(image.constData());
    }
    state.SetLabel(label);
}

template <int Index> void Baseline(benchmark::State& state)
{
    std::string label;
    const QByteArray& png = PhotoBytes(Index, label);
    ResourceCounters counters(state);
    for (auto _ : state) {
        QImage image;
        if (!image.loadFromData(png)) {
            state.SkipWithError("Qt decoded nothing");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(label);
}

const bool registered = [] {
    RegisterPair({95, "DecodeForeignPng/photo-opaque",
                  "decode of another program's image/png of the photo (5120x2880, opaque, ICC profile)",
                  "Qt's QImage::loadFromData of the same bytes", Goal::AtMost(1.0)},
                 Library<0>, Baseline<0>);
    RegisterPair({96, "DecodeForeignPng/photo-alpha",
                  "decode of another program's image/png of the photo (5120x2880, with alpha)",
                  "Qt's QImage::loadFromData of the same bytes", Goal::AtMost(1.0)},
                 Library<1>, Baseline<1>);
    return true;
}();

} // namespace
} // namespace PhotoUtilBench

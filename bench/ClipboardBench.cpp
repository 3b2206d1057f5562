// The clipboard functions through Qt's in-process clipboard (the offscreen
// platform): the probe over many file URLs, and the copy and the paste of a
// 12-megapixel picture, with and without the private pixmap beside it.
#include "BenchFiles.h"
#include "BenchInputs.h"
#include "RatioTable.h"
#include "ResourceCounters.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/Clipboard/Png/PngEncoder_p.h>
#include <PhotoUtil/FormatHelperQt.h>
#include <framework/QtImageUtils.h>

#include <QBuffer>
#include <chrono>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace PhotoUtilBench {
namespace {

namespace PU = Vexaro::PhotoUtil;

// A host's client reduced to what it receives.
class SimpleClient : public PU::IClipboardUser
{
public:
    void OnClipboardHasData(PU::ClipboardDataKind kind) override { lastKind = kind; }
    void OnClipboardPixmap(const QPixmap& pixmap) override { lastPixmap = pixmap; }
    void OnClipboardSceneItems(const std::string& items) override { lastItems = items; }
    int32_t GetApplicationNumber() override { return 1; }
    std::string GetApplicationName() override { return "PhotoUtilBench"; }

    std::optional<PU::ClipboardDataKind> lastKind;
    QPixmap lastPixmap;
    std::string lastItems;
};

constexpr int UrlCount = 1000;

// 999 raw camera files, which the catalogue does not open, then one PNG: the
// probe must run the open-file test on every URL before it finds an image.
const QStringList& UrlPaths()
{
    static const QStringList paths = [] {
        QStringList list;
        for (int i = 0; i < UrlCount; ++i) {
            const QString suffix = i + 1 < UrlCount ? "cr2" : "png";
            list << BenchFolder::Instance().Touch(QString("IMG_%1.%2").arg(i, 4, 10, QChar('0')).arg(suffix));
        }
        return list;
    }();
    return paths;
}

void PutUrlsOnClipboard()
{
    QList<QUrl> urls;
    for (const QString& path : UrlPaths()) {
        urls << QUrl::fromLocalFile(path);
    }
    auto* data = new QMimeData();
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void ProbeUrlsLibrary(benchmark::State& state)
{
    const QStringList& paths = UrlPaths();
    if (PU::FormatHelperQt::CanOpenFile(paths.front()) || !PU::FormatHelperQt::CanOpenFile(paths.back())) {
        state.SkipWithError("the catalogue must refuse .cr2 and accept .png");
        return;
    }
    PutUrlsOnClipboard();
    SimpleClient client;
    for (auto _ : state) {
        PU::CheckClipboardHasData(client);
    }
    if (client.lastKind != PU::ClipboardDataKind::Image) {
        state.SkipWithError("the probe did not answer Image");
    }
}

void ProbeUrlsBaseline(benchmark::State& state)
{
    const QStringList& paths = UrlPaths();
    for (auto _ : state) {
        int found = 0;
        for (const QString& path : paths) {
            found += QFileInfo::exists(path) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

const QImage& MediumPicture()
{
    static const QImage picture = MakePicture(MediumWidth, MediumHeight, QImage::Format_ARGB32);
    return picture;
}

const QPixmap& MediumPixmap()
{
    static const QPixmap pixmap = QPixmap::fromImage(MediumPicture());
    return pixmap;
}

void RunCopyPaste(benchmark::State& state, const QPixmap& privatePixmap)
{
    const QPixmap& pixmap = MediumPixmap();
    SimpleClient client;
    const Vexaro::Util::ImageUtils converter;
    ResourceCounters counters(state);
    for (auto _ : state) {
        PU::CopyToClipboard(client, pixmap, privatePixmap);
        PU::GetClipboardData(client, converter);
        benchmark::DoNotOptimize(client.lastPixmap.cacheKey());
    }
    if (client.lastPixmap.size() != pixmap.size()) {
        state.SkipWithError("the paste did not give the copied picture back");
    }
}

void CopyPasteLibrary(benchmark::State& state)
{
    RunCopyPaste(state, QPixmap());
}

void CopyPastePrivateLibrary(benchmark::State& state)
{
    RunCopyPaste(state, MediumPixmap());
}

void CopyPasteBaseline(benchmark::State& state)
{
    const QImage& picture = MediumPicture();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QImage pasted;
    ResourceCounters counters(state);
    for (auto _ : state) {
        clipboard->setImage(picture, QClipboard::Clipboard);
        pasted = clipboard->image(QClipboard::Clipboard);
        benchmark::DoNotOptimize(pasted.constBits());
    }
    if (pasted.size() != picture.size()) {
        state.SkipWithError("Qt's clipboard did not give the picture back");
    }
}

// The pixmap as Qt encodes it to PNG in memory, as the copy would at once.
QByteArray EagerPng(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG", -1);
    return bytes;
}

// What the private pixmap adds by itself: Qt encoding the pixmap as PNG into
// memory, as the copy does, and decoding it back, as the paste does.
void PngRoundTripBaseline(benchmark::State& state)
{
    const QPixmap& pixmap = MediumPixmap();
    QPixmap decoded;
    ResourceCounters counters(state);
    for (auto _ : state) {
        decoded.loadFromData(EagerPng(pixmap), "PNG");
        benchmark::DoNotOptimize(decoded.cacheKey());
    }
    if (decoded.size() != pixmap.size()) {
        state.SkipWithError("Qt did not decode its own PNG");
    }
}

// The image copy alone, the private pixmap beside the picture: nothing is encoded.
void CopyPrivateLibrary(benchmark::State& state)
{
    const QPixmap& pixmap = MediumPixmap();
    SimpleClient client;
    const uint64_t encodes = PU::PngEncodeCount();
    ResourceCounters counters(state);
    for (auto _ : state) {
        PU::CopyToClipboard(client, pixmap, pixmap);
    }
    // Each copy starts one encode, on a worker; the call itself waits for none.
    const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (content == nullptr || !content->hasFormat(PU::PrivatePixmapMimeType(client)) ||
        PU::PngEncodeCount() - encodes != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("the copy did not put the private pixmap there with one encode per copy");
    }
}

// How long one CopyToClipboard call takes, in microseconds: it starts an
// encode on a worker and returns; a thousand copies of a 4000x3000 pixmap in a
// row, each replacing (and cancelling) the one before.
void CopyCallMicroseconds(benchmark::State& state)
{
    const QPixmap& pixmap = MediumPixmap();
    SimpleClient client;
    for (auto _ : state) {
        constexpr int copies = 1000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < copies; ++i) {
            PU::CopyToClipboard(client, pixmap, pixmap);
        }
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / 1e6);
        state.counters[ValueCounter] = spent.count() / copies;
    }
}

void SetImageBaseline(benchmark::State& state)
{
    const QImage& picture = MediumPicture();
    QClipboard* clipboard = QGuiApplication::clipboard();
    ResourceCounters counters(state);
    for (auto _ : state) {
        clipboard->setImage(picture, QClipboard::Clipboard);
    }
    if (!clipboard->mimeData(QClipboard::Clipboard)->hasImage()) {
        state.SkipWithError("Qt's clipboard holds no image");
    }
}

// The paste of this process's own copy: the kept pixmap, no PNG either way.
void PasteOwnPrivateLibrary(benchmark::State& state)
{
    const QPixmap& pixmap = MediumPixmap();
    SimpleClient client;
    const Vexaro::Util::ImageUtils converter;
    PU::CopyToClipboard(client, pixmap, pixmap);
    const uint64_t encodes = PU::PngEncodeCount();
    ResourceCounters counters(state);
    for (auto _ : state) {
        PU::GetClipboardData(client, converter);
        benchmark::DoNotOptimize(client.lastPixmap.cacheKey());
    }
    if (client.lastPixmap.cacheKey() != pixmap.cacheKey() || PU::PngEncodeCount() != encodes) {
        state.SkipWithError("the paste did not give the kept pixmap back without an encode");
    }
}

void ImageAfterSetImageBaseline(benchmark::State& state)
{
    const QImage& picture = MediumPicture();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(picture, QClipboard::Clipboard);
    QImage pasted;
    ResourceCounters counters(state);
    for (auto _ : state) {
        pasted = clipboard->image(QClipboard::Clipboard);
        benchmark::DoNotOptimize(pasted.constBits());
    }
    if (pasted.size() != picture.size()) {
        state.SkipWithError("Qt's clipboard did not give the picture back");
    }
}

// What another process receives under the private type: Qt's X11 clipboard
// asks the content for the type's bytes, as here, and a request that comes at
// once waits for the copy's encode. A fresh copy per iteration, so that every
// request is a first one.
void PrivatePngOnDemandLibrary(benchmark::State& state)
{
    const QPixmap& pixmap = MediumPixmap();
    SimpleClient client;
    const QString privateType = PU::PrivatePixmapMimeType(client);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QByteArray png;
    ResourceCounters counters(state);
    for (auto _ : state) {
        PU::CopyToClipboard(client, pixmap, pixmap);
        png = clipboard->mimeData(QClipboard::Clipboard)->data(privateType);
        benchmark::DoNotOptimize(png.constData());
    }
    // Other bytes than Qt's writer makes, the same pixels once read.
    QImage served;
    QImage qt;
    if (!served.loadFromData(png, "PNG") || !qt.loadFromData(EagerPng(pixmap), "PNG") ||
        served.convertToFormat(QImage::Format_ARGB32) != qt.convertToFormat(QImage::Format_ARGB32)) {
        state.SkipWithError("the private type's bytes do not read as the pixels of Qt's PNG");
    }
}

void PngEncodeBaseline(benchmark::State& state)
{
    const QPixmap& pixmap = MediumPixmap();
    QByteArray png;
    ResourceCounters counters(state);
    for (auto _ : state) {
        png = EagerPng(pixmap);
        benchmark::DoNotOptimize(png.constData());
    }
    if (!png.startsWith("\x89PNG")) {
        state.SkipWithError("Qt did not encode a PNG");
    }
}

const bool registered = [] {
    RegisterPair({70, "CheckClipboardHasData/urls", "CheckClipboardHasData, 1,000 local file URLs, the last a .png",
                  "1,000 QFileInfo::exists", Goal::AtMost(1.5)},
                 ProbeUrlsLibrary, ProbeUrlsBaseline, benchmark::kMicrosecond);
    RegisterPair({80, "CopyPaste/image", "CopyToClipboard then GetClipboardData, 4000x3000 pixmap",
                  "QClipboard::setImage then image()", Goal::ReportOnly()},
                 CopyPasteLibrary, CopyPasteBaseline, benchmark::kMicrosecond);
    // The copy now starts the picture's encode on a worker (a queued task and
    // a thread woken), which setImage does not: the ratio is reported, and the
    // call's own time is held to microseconds in the row after it.
    RegisterPair({82, "Copy/private", "CopyToClipboard, 4000x3000 pixmap with a private pixmap",
                  "QClipboard::setImage of the same picture", Goal::ReportOnly()},
                 CopyPrivateLibrary, SetImageBaseline, benchmark::kMicrosecond);
    RegisterValue({83, "Copy/call", "one CopyToClipboard call, 4000x3000 pixmap with a private pixmap (mean of 1,000)",
                   "us", 20.0},
                  CopyCallMicroseconds);
    RegisterPair({84, "PasteOwn/private", "GetClipboardData of this process's own copy with a private pixmap",
                  "QClipboard::image() after setImage", Goal::AtMost(2.0)},
                 PasteOwnPrivateLibrary, ImageAfterSetImageBaseline, benchmark::kMicrosecond);
    RegisterPair({86, "PrivatePng/on-demand", "the private PNG as another process requests it at once after the copy",
                  "QPixmap::save as PNG to memory", Goal::AtMost(1.1)},
                 PrivatePngOnDemandLibrary, PngEncodeBaseline);
    RegisterPair({90, "CopyPaste/private", "the same with the private PNG pixmap beside it",
                  "QPixmap::save as PNG to memory then loadFromData", Goal::ReportOnly()},
                 CopyPastePrivateLibrary, PngRoundTripBaseline);
    return true;
}();

} // namespace
} // namespace PhotoUtilBench

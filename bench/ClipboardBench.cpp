// The clipboard functions through Qt's in-process clipboard (the offscreen
// platform): the probe over many file URLs, and a copy followed by a paste of a
// 12-megapixel picture.
#include "BenchFiles.h"
#include "BenchInputs.h"
#include "RatioTable.h"
#include "ResourceCounters.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/FormatHelperQt.h>
#include <framework/QtImageUtils.h>

#include <QBuffer>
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

// What the private pixmap adds by itself: Qt encoding the pixmap as PNG into
// memory, as the copy does, and decoding it back, as the paste does.
void PngRoundTripBaseline(benchmark::State& state)
{
    const QPixmap& pixmap = MediumPixmap();
    QPixmap decoded;
    ResourceCounters counters(state);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pixmap.save(&buffer, "PNG", -1);
        decoded.loadFromData(bytes, "PNG");
        benchmark::DoNotOptimize(decoded.cacheKey());
    }
    if (decoded.size() != pixmap.size()) {
        state.SkipWithError("Qt did not decode its own PNG");
    }
}

const bool registered = [] {
    RegisterPair({70, "CheckClipboardHasData/urls", "CheckClipboardHasData, 1,000 local file URLs, the last a .png",
                  "1,000 QFileInfo::exists", Goal::AtMost(1.5)},
                 ProbeUrlsLibrary, ProbeUrlsBaseline, benchmark::kMicrosecond);
    RegisterPair({80, "CopyPaste/image", "CopyToClipboard then GetClipboardData, 4000x3000 pixmap",
                  "QClipboard::setImage then image()", Goal::ReportOnly()},
                 CopyPasteLibrary, CopyPasteBaseline, benchmark::kMicrosecond);
    RegisterPair({90, "CopyPaste/private", "the same with the private PNG pixmap beside it",
                  "QPixmap::save as PNG to memory then loadFromData", Goal::ReportOnly()},
                 CopyPastePrivateLibrary, PngRoundTripBaseline);
    return true;
}();

} // namespace
} // namespace PhotoUtilBench

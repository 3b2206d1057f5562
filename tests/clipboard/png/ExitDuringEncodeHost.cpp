// A host that copies a photo-sized picture and exits while its encode runs,
// as a user closing the editor right after a copy does. The suite runs it and
// expects a clean exit, soon.
#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/Png/PendingPng_p.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>

namespace {

class Host final : public Vexaro::PhotoUtil::IClipboardUser
{
public:
    void OnClipboardHasData(Vexaro::PhotoUtil::ClipboardDataKind) override {}
    void OnClipboardPixmap(const QPixmap&) override {}
    void OnClipboardSceneItems(const std::string&) override {}
    int32_t GetApplicationNumber() override { return 1; }
    std::string GetApplicationName() override { return "Editor"; }
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // One thread at zlib's slowest: seconds of encoding, so the exit comes
    // while it runs.
    Vexaro::PhotoUtil::Png::Settings slow;
    slow.parallel = false;
    slow.level = 9;
    slow.strategy = 0;
    const Vexaro::PhotoUtil::Png::ScopedCopySettings settings(slow);
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            row[x] = qRgb(x * 7 + y, x ^ y, (x * y) >> 3);
        }
    }
    Host host;
    const QPixmap pixmap = QPixmap::fromImage(picture);
    Vexaro::PhotoUtil::CopyToClipboard(host, pixmap, pixmap);
    std::puts("copied");
    return 0;
}

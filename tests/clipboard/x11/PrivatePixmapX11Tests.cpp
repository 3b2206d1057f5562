// The copy's PNG, encoded once at the copy, against other processes on a real X
// server: xclip reads its bytes, a second instance of this program pastes it.
#include "X11Suite.h"

#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"
#include "PhotoUtil/Clipboard/Png/PendingPng_p.h"
#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"
#include "clipboard/PrivatePixmapPictures.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QColorSpace>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::PngEncodeCount;

const QString Marker = QStringLiteral("application/x-photoutil-test-private-marker");

class X11PrivatePixmap : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(TakeClipboard()) << "this process could not take the clipboard"; }

    static bool TakeClipboard() { return PhotoUtilTest::TakeClipboard(Marker); }

    // What `xclip -o` reads under a target while this process serves the clipboard.
    static QByteArray XclipReads(const QString& target)
    {
        const ProcessOutcome outcome = XclipOutput(target);
        return outcome.finished && outcome.exitCode == 0 ? outcome.out : QByteArray();
    }

    void Copy(const QPixmap& pixmap, const QPixmap& privatePixmap)
    {
        ExpectIdentity(client, 1);
        Vexaro::PhotoUtil::CopyToClipboard(client, pixmap, privatePixmap);
        ::testing::Mock::VerifyAndClearExpectations(&client);
    }

    QPixmap PasteHere()
    {
        ExpectIdentity(client, 1);
        return PastePixmap(client);
    }

    // The other application pastes; returns its pixels (null when it did not deliver a pixmap).
    static QImage PasteElsewhere(const std::string& name = ClientName)
    {
        const PasteReport report = PasteInAnotherProcess(name, ClientNumber);
        EXPECT_TRUE(report.ran) << report.failure.toStdString();
        EXPECT_EQ(report.probe, static_cast<int>(ClipboardDataKind::Image));
        EXPECT_EQ(report.callbacks, 1);
        return report.nullPixmap ? QImage() : report.pixels;
    }

    const QImage picture = MakePattern(31, 19, QImage::Format_RGB32);
    const QImage privatePicture = TranslucentPremultiplied(41, 29);
    StrictClient client;
};

TEST_F(X11PrivatePixmap, OtherProcessesAreServedTheCopysOwnEncodes)
{
    const QPixmap privatePixmap = QPixmap::fromImage(privatePicture);
    const uint64_t before = PngEncodeCount();
    Copy(QPixmap::fromImage(picture), privatePixmap);
    EXPECT_EQ(PngEncodeCount(), before + 2);

    EXPECT_TRUE(XclipReads(QStringLiteral("TARGETS")).split('\n').contains(OwnPrivateType.toUtf8()));
    const QByteArray served = XclipReads(OwnPrivateType);
    EXPECT_EQ(DecodedPng(served), DecodedPng(EagerPng(privatePixmap)));

    // The same application in another process pastes the PNG; the bytes are reused.
    EXPECT_EQ(PasteElsewhere(), PngRoundTrip(privatePixmap));
    EXPECT_EQ(XclipReads(OwnPrivateType), served);
    const QByteArray png = XclipReads(QStringLiteral("image/png"));
    EXPECT_EQ(DecodedPng(png), DecodedPng(EagerPng(QPixmap::fromImage(picture))));
    // The copy's own encode (its bands chunk), not one Qt's xcb plugin made.
    EXPECT_TRUE(png.contains("bnDS"));
    EXPECT_EQ(XclipReads(QStringLiteral("image/png")), png);
    EXPECT_EQ(PngEncodeCount(), before + 2);
    // Any other application pastes Qt's image data.
    EXPECT_EQ(PasteElsewhere("Viewer"), Pixels(picture));
}

TEST_F(X11PrivatePixmap, ThisProcessPastesItsOwnCopyAsItIsWithoutAnEncode)
{
    const QPixmap privatePixmap = QPixmap::fromImage(privatePicture);
    Copy(QPixmap::fromImage(picture), privatePixmap);
    const uint64_t before = PngEncodeCount();
    const QPixmap pasted = PasteHere();
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(Pixels(pasted.toImage()), privatePicture);
    EXPECT_EQ(pasted.cacheKey(), privatePixmap.cacheKey());
    EXPECT_EQ(PngEncodeCount(), before);
}

TEST_F(X11PrivatePixmap, ClipboardServesThePixmapsTheHostLetGo)
{
    {
        QPixmap pixmap = QPixmap::fromImage(picture);
        QPixmap privatePixmap = QPixmap::fromImage(privatePicture);
        Copy(pixmap, privatePixmap);
        pixmap.fill(Qt::blue);
        privatePixmap.fill(Qt::red);
    }
    EXPECT_EQ(DecodedPng(XclipReads(OwnPrivateType)), DecodedPng(EagerPng(QPixmap::fromImage(privatePicture))));
    QImage image;
    ASSERT_TRUE(image.loadFromData(XclipReads(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(Pixels(image), Pixels(picture));
    EXPECT_EQ(PasteElsewhere(), PngRoundTrip(QPixmap::fromImage(privatePicture)));
}

// A real photo (Debian's plasma-workspace-wallpapers, as the benchmarks use)
// from this process to the programs that paste it: a GTK 3 program through
// gdk-pixbuf, another process of the suite by the private type, xclip by
// image/png. The photo is opaque, so every one gets its very pixels.
TEST_F(X11PrivatePixmap, ARealPhotoReachesAGtkProgramAndAnotherProcessWithItsPixels)
{
    const QString path = QStringLiteral("/usr/share/wallpapers/Altai/contents/images/5120x2880.png");
    const QImage photo(path);
    if (photo.isNull()) {
        GTEST_SKIP() << path.toStdString() << " is not there (scripts/install-deps.sh installs it)";
    }
    const QPixmap pixmap = QPixmap::fromImage(photo);
    Copy(pixmap, pixmap);
    const QImage rgba = photo.convertToFormat(QImage::Format_RGBA8888);
    QByteArray expected;
    for (int y = 0; y < rgba.height(); ++y) {
        expected.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    }

    TestFolder folder;
    const QString out = folder.Path(QStringLiteral("gtk.rgba"));
    const ProcessOutcome gtk =
        RunWhileServing(QStringLiteral(PHOTOUTIL_TEST_PYTHON), {QStringLiteral(PHOTOUTIL_GTK_PASTE), out});
    ASSERT_TRUE(gtk.finished && gtk.exitCode == 0) << gtk.Describe().toStdString();
    EXPECT_EQ(gtk.out, "5120x2880\n");
    QFile pixels(out);
    ASSERT_TRUE(pixels.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pixels.readAll() == expected) << "GTK's pixels differ from the photo's";

    // Pixels only: Qt 6 counts the colour space in QImage's equality, and the
    // other process reports pixels without one.
    const auto withoutColourSpace = [](QImage image) {
        image.setColorSpace(QColorSpace());
        return image;
    };
    EXPECT_EQ(withoutColourSpace(PasteElsewhere()), withoutColourSpace(Pixels(photo)));
    QImage png;
    ASSERT_TRUE(png.loadFromData(XclipReads(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.colorSpace(), photo.colorSpace());
    EXPECT_EQ(withoutColourSpace(png.convertToFormat(QImage::Format_RGBA8888)), withoutColourSpace(rgba));
}

// A picture whose encode takes seconds: one thread at zlib's slowest on pixels
// that do not compress, so that requests come while it runs.
class X11SlowEncode : public X11PrivatePixmap
{
protected:
    static Vexaro::PhotoUtil::Png::Settings Slow()
    {
        Vexaro::PhotoUtil::Png::Settings slow;
        slow.parallel = false;
        slow.level = 9;
        slow.strategy = 0;
        return slow;
    }

    // This process copies the noise, and xclip asks for its image/png while
    // the encode runs; pngDone says when xclip has ended.
    void CopyAndAskForPngWhileItEncodes()
    {
        Copy(noise, noise);
        encode = CurrentPngEncode();
        ASSERT_TRUE(encode);
        StartXclip(png, pngDone, QStringLiteral("image/png"));
        ASSERT_FALSE(encode->Done()) << "the encode ended before the request came: nothing is shown";
    }

    // xclip asking for the type, left running; finished says when it has ended.
    void StartXclip(QProcess& xclip, bool& finished, const QString& target)
    {
        QObject::connect(&xclip, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                         [&finished] { finished = true; });
        xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", target});
        ASSERT_TRUE(xclip.waitForStarted());
        // Time for its request to arrive (the event loop runs meanwhile).
        QElapsedTimer settle;
        settle.start();
        SpinUntil([&] { return settle.elapsed() > 200; });
    }

    std::shared_ptr<Vexaro::PhotoUtil::Png::PendingPng> CurrentPngEncode() const
    {
        const auto* own =
            dynamic_cast<const Vexaro::PhotoUtil::ImageCopyMimeData*>(QGuiApplication::clipboard()->mimeData());
        return own != nullptr ? own->EncodeFor(QStringLiteral("image/png")) : nullptr;
    }

    const Vexaro::PhotoUtil::Png::ScopedCopySettings slowCopies{Slow()};
    const QPixmap noise = QPixmap::fromImage(NoisePicture(4000, 3000));
    std::shared_ptr<Vexaro::PhotoUtil::Png::PendingPng> encode;
    QProcess png;
    bool pngDone = false;
};

TEST_F(X11SlowEncode, RequestsWhileTheCopyEncodesLeaveTheEventLoopRunning)
{
    ASSERT_NO_FATAL_FAILURE(CopyAndAskForPngWhileItEncodes());

    // Another program's TARGETS is answered while the image/png request waits.
    const ProcessOutcome targets = XclipOutput(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets.finished) << targets.Describe().toStdString();
    EXPECT_TRUE(targets.out.split('\n').contains("image/png"));
    EXPECT_FALSE(encode->Done()) << "TARGETS was answered only after the encode";
    EXPECT_FALSE(pngDone);

    // The held request is answered from the encode once it is there.
    ASSERT_TRUE(SpinUntil([&] { return pngDone; }, 2 * WaitMs));
    EXPECT_EQ(png.exitCode(), 0) << png.readAllStandardError().toStdString();
    EXPECT_EQ(DecodedPng(png.readAllStandardOutput()), DecodedPng(EagerPng(noise)));
}

TEST_F(X11SlowEncode, ARequestHeldWhenTheCopyIsReplacedIsRefusedAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(CopyAndAskForPngWhileItEncodes());

    const QPixmap replacement = QPixmap::fromImage(picture);
    Copy(replacement, replacement);
    ASSERT_TRUE(SpinUntil([&] { return pngDone; }));
    EXPECT_FALSE(encode->Done() && png.exitCode() == 0) << "the old copy was served after it was replaced";
    EXPECT_NE(png.exitCode(), 0);
    EXPECT_TRUE(png.readAllStandardOutput().isEmpty());
}

// The other process's fallbacks are as before: a private type whose bytes are
// no PNG gives way to Qt's image data beside it.
TEST_F(X11PrivatePixmap, OtherProcessFallsBackToImageDataWhenThePrivateBytesAreNoPng)
{
    auto* content = new QMimeData;
    content->setData(OwnPrivateType, "not a png");
    content->setImageData(QVariant(QPixmap::fromImage(picture)));
    QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);
    EXPECT_EQ(PasteElsewhere(), Pixels(picture));
}

} // namespace
} // namespace PhotoUtilTest

// The encode's threads under ThreadSanitizer: bands on every worker, several
// encodes at once, cancels while bands run, waits from several threads, and
// the completion callback set and cleared while the encode ends.
#include "PhotoUtil/Clipboard/Png/PendingPng_p.h"
#include "PhotoUtil/Clipboard/Png/PngBandDecoder_p.h"
#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"

#include <QImage>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

namespace Png = Vexaro::PhotoUtil::Png;

// Drawn as ARGB32 because the loop writes each row as 32-bit QRgb values, and converted to the
// wanted format only at the end.
QImage Picture(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // qRgba keeps the low eight bits of each channel, so larger sums wrap: x = 100 and y =
            // 20 give a red of 320, stored as 64.
            row[x] = qRgba(x * 3 + y, x ^ y, (x * y) & 255, (x + 2 * y) & 255);
        }
    }
    return image.convertToFormat(format);
}

Png::Settings SmallBands()
{
    Png::Settings settings;
    // Small enough that the test pictures need many bands: 300 x 200 pixels at four bytes are
    // 240000 bytes against 4096 a band.
    settings.bandBytes = 4096;
    return settings;
}

TEST(EncodeThreads, EncodesFromSeveralThreadsAtOnceGiveTheSameBytes)
{
    const QImage picture = Picture(300, 200, QImage::Format_ARGB32_Premultiplied);
    Png::Settings serial = SmallBands();
    // The reference uses the same band size and differs only in running without workers, so the
    // bytes themselves can be compared, not just the pixels.
    serial.parallel = false;
    const QByteArray expected = Png::Encode(picture, serial);
    ASSERT_FALSE(expected.isEmpty());
    // Sized before the threads start and never resized while they run, so each thread writes its
    // own element without a lock. The index is captured by value because the loop goes on changing
    // it.
    std::vector<QByteArray> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = Png::Encode(picture, SmallBands()); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const QByteArray& result : results) {
        EXPECT_EQ(result, expected);
    }
}

TEST(EncodeThreads, BandsReadBackOnEveryCoreFromSeveralThreadsAtOnce)
{
    const QImage picture = Picture(300, 200, QImage::Format_ARGB32);
    const QByteArray png = Png::Encode(picture, SmallBands());
    std::vector<QImage> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] { EXPECT_EQ(Png::ReadBanded(png, results[i]), Png::BandedRead::Read); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const QImage& result : results) {
        // The comparison includes the pixel format, so the bands have to come back as ARGB32 too.
        EXPECT_EQ(result, picture);
    }
}

TEST(EncodeThreads, PendingEncodesWaitedForCancelledAndCalledBack)
{
    const QImage picture = Picture(400, 300, QImage::Format_RGB32);
    // Repeated because the encodes may end before, between or after the calls below, and each
    // round can meet another order.
    for (int round = 0; round < 20; ++round) {
        const std::shared_ptr<Png::PendingPng> kept = Png::PendingPng::Start(picture);
        const std::shared_ptr<Png::PendingPng> cancelled = Png::PendingPng::Start(picture);
        std::atomic<int> called{0};
        // The callback refers to a local that is destroyed before the encode's pointer, so it has
        // to be cleared before the round ends.
        kept->SetOnDone([&called] { called.fetch_add(1); });
        cancelled->SetOnDone([] {});
        cancelled->Cancel();
        cancelled->ClearOnDone();
        QByteArray a;
        QByteArray b;
        // Two threads wait for the same encode, and both must get its bytes. The waiter's result
        // is read only after the join.
        std::thread waiter([&] { a = kept->Wait(); });
        b = kept->Wait();
        waiter.join();
        cancelled->Wait();
        EXPECT_FALSE(a.isEmpty());
        EXPECT_EQ(a, b);
        kept->ClearOnDone();
        // Exactly one call is expected, whether the encode ended before or after the callback was
        // set.
        EXPECT_EQ(called.load(), 1);
    }
}

} // namespace

// The image copy's PNG: one encode per copy from the moment of the copy, the
// private type and image/png served from the same bytes, and the faults an
// encode on a worker can meet (a failing encode, a copy replaced while it
// encodes, many copies in a row).
#include "PngReaders.h"

#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"
#include "PhotoUtil/Clipboard/Png/PendingPng_p.h"
#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"
#include "clipboard/ClipboardTestSupport.h"
#include "clipboard/PrivatePixmapPictures.h"
#include "support/ExpectedRecords.h"
#include "support/LogCapture.h"
#include "support/ProcessMemory.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace PhotoUtilTest {
namespace {

namespace Png = Vexaro::PhotoUtil::Png;
using Vexaro::PhotoUtil::CopyToClipboard;
using Vexaro::PhotoUtil::PngEncodeCount;

const QString PngType = QStringLiteral("image/png");

// One picture to copy. It is built by a function that the test body calls, so no image is made
// while the static table is initialised.
struct CopyCase
{
    const char* name;
    QImage (*make)();
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const CopyCase& c, std::ostream* out)
{
    *out << c.name;
}

// The names become test names, so they have to be unique and made of letters, digits or
// underscores.
const CopyCase CopyCases[] = {
    {"Opaque", [] { return MakePattern(31, 17, QImage::Format_RGB32); }},
    {"SemiTransparent", [] { return MakePattern(31, 17, QImage::Format_ARGB32); }},
    {"Premultiplied", [] { return TranslucentPremultiplied(37, 23); }},
    {"OnePixel", [] { return TranslucentPremultiplied(1, 1); }},
    {"OddWidth", [] { return MakePattern(7, 29, QImage::Format_RGB32); }},
};

// The clipboard is shared by the whole process, so it is cleared on both sides of a test. TearDown
// runs before the members are destroyed, so the copied content is dropped while the client still
// exists.
class CopiedPng : public ::testing::TestWithParam<CopyCase>
{
protected:
    void SetUp() override { ClearClipboard(); }
    void TearDown() override { ClearClipboard(); }
    StrictClient client;
};

TEST_P(CopiedPng, OneEncodeServesThePrivateTypeAndImagePngWithQtsPixels)
{
    const QPixmap pixmap = QPixmap::fromImage(GetParam().make());
    // The counter covers the whole process, so only its growth says anything. It is read before
    // the copy because the encode is started by the copy, not by the first request for data.
    const uint64_t before = PngEncodeCount();
    ExpectIdentity(client, 1);
    CopyToClipboard(client, pixmap, pixmap);
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);
    const QByteArray privateBytes = content->data(PrivateTypeFor(ClientName, ClientNumber));
    const QByteArray png = content->data(PngType);
    EXPECT_EQ(PngEncodeCount(), before + 1);
    EXPECT_EQ(privateBytes, png);

    // The reference is made from the pixmap, not from the source image, because the conversion to
    // a pixmap can change the pixel format. Pixels are compared rather than bytes, since two PNG
    // writers may compress the same rows differently.
    const QImage expected = DecodedPng(EagerPng(pixmap));
    EXPECT_EQ(DecodedPng(png), expected);
    EXPECT_EQ(DecodeWithLibpng(png), StraightOf(expected));
    EXPECT_EQ(DecodeWithGdkPixbuf(png), StraightOf(expected));
}

INSTANTIATE_TEST_SUITE_P(Pictures, CopiedPng, ::testing::ValuesIn(CopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

class CopyEncodeFaults : public ::testing::Test
{
protected:
    void SetUp() override { ClearClipboard(); }
    void TearDown() override { ClearClipboard(); }

    // Waits until no encode runs any more; false when one still runs after the deadline.
    static bool EncodesEnd()
    {
        const QDeadlineTimer deadline(20000);
        while (Png::RunningEncodes() > 0 && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        // Asks once more instead of relying on the deadline, so an encode that ended during the
        // last sleep still counts as ended.
        return Png::RunningEncodes() == 0;
    }

    StrictClient client;
};

TEST_F(CopyEncodeFaults, AFailedEncodeServesNothingWithOneWarningARequest)
{
    Png::Settings failing;
    failing.level = 42; // zlib has no such level
    // Has to be in place before CopyToClipboard, which starts the encode.
    const Png::ScopedCopySettings settings(failing);
    const QPixmap pixmap = QPixmap::fromImage(MakePattern(9, 7, QImage::Format_RGB32));
    ExpectIdentity(client, 1);
    CopyToClipboard(client, pixmap, pixmap);
    const QMimeData* content = ClipboardContent();
    ASSERT_NE(content, nullptr);

    // The capture starts after the copy, so it sees the requests only. Each of the two requests
    // below must warn once, which makes two equal records.
    LogCapture log;
    EXPECT_TRUE(content->data(PngType).isEmpty());
    EXPECT_TRUE(content->data(PrivateTypeFor(ClientName, ClientNumber)).isEmpty());
    const std::vector<LogRecord> expected(2, Expected::PngEncodeFailed());
    EXPECT_EQ(log.Records(), expected);
    // The picture itself is still Qt's image data.
    EXPECT_EQ(Pixels(qvariant_cast<QPixmap>(content->imageData())), Pixels(pixmap.toImage()));
}

// A photo-sized picture encoded on one thread at zlib's slowest: long enough
// that each copy below is replaced while its encode runs.
Png::Settings Slow()
{
    Png::Settings slow;
    slow.parallel = false;
    slow.level = 9;
    slow.strategy = 0;
    return slow;
}

TEST_F(CopyEncodeFaults, CopyReplacedWhileItEncodesLeavesNothingRunningAndTheNewCopyRight)
{
    const Png::ScopedCopySettings settings(Slow());
    const QPixmap big = QPixmap::fromImage(NoisePicture(3000, 2000));
    CopyToClipboard(client, big, QPixmap());
    const auto* first = dynamic_cast<const Vexaro::PhotoUtil::ImageCopyMimeData*>(ClipboardContent());
    ASSERT_NE(first, nullptr);
    // Guards the premise of the test: had the first encode already ended, replacing the copy would
    // prove nothing about a running one.
    ASSERT_FALSE(first->EncodeFor(PngType)->Done()) << "the first encode ended before the copy was replaced";
    const QPixmap small = QPixmap::fromImage(MakePattern(5, 3, QImage::Format_RGB32));
    CopyToClipboard(client, small, QPixmap());
    // Waits for both encodes, the replaced one and the new one. The new picture has only 15
    // pixels, so even the slow settings, still in force here, finish it quickly.
    EXPECT_TRUE(EncodesEnd());
    EXPECT_EQ(DecodedPng(ClipboardContent()->data(PngType)), DecodedPng(EagerPng(small)));
}

// AddressSanitizer keeps freed blocks in quarantine: the peak then says
// nothing about what the code needed.
constexpr bool MemoryIsMeasurable()
{
#if defined(__SANITIZE_ADDRESS__)
    // GCC defines the macro tested above, while Clang answers through __has_feature. That question
    // sits in an #if of its own because a preprocessor without __has_feature could not parse it in
    // the same condition.
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

TEST_F(CopyEncodeFaults, ThirtyCopiesInARowNeedAtMostTwoPicturesBeyondTheCopies)
{
    std::vector<QPixmap> pictures;
    for (int i = 0; i < 3; ++i) {
        // The widths 2400, 2401 and 2402 tell the pictures apart, so the last comparison also
        // shows which copy stayed on the clipboard.
        pictures.push_back(QPixmap::fromImage(MakePattern(2400 + i, 1800, QImage::Format_ARGB32_Premultiplied)));
    }
    // 2400 * 1800 * 4 bytes are 17280000, or 16875 KiB, so the limit of two pictures below is
    // 33750 KiB.
    const int64_t pictureKb = int64_t{2400} * 1800 * 4 / 1024;
    // Reset only after the pictures exist, so that their own memory is part of the starting value
    // and not of the growth.
    if (!ResetPeakResident()) {
        GTEST_SKIP() << "this kernel cannot reset the peak resident size";
    }
    const int64_t start = ProcessStatusKiB("VmHWM");
    for (int i = 0; i < 30; ++i) {
        ExpectIdentity(client, 1);
        CopyToClipboard(client, pictures[static_cast<size_t>(i) % pictures.size()],
                        pictures[static_cast<size_t>(i) % pictures.size()]);
    }
    // The peak is read only after the last worker has ended and the PNG has been served, so the
    // memory of both is included.
    ASSERT_TRUE(EncodesEnd());
    const QByteArray png = ClipboardContent()->data(PngType);
    if (!MemoryIsMeasurable()) {
        std::cout << "[ NOTE     ] peak memory not judged: AddressSanitizer keeps freed memory\n";
    } else {
        ASSERT_GE(start, 0) << "no peak resident size in /proc/self/status";
        EXPECT_LE(ProcessStatusKiB("VmHWM") - start, 2 * pictureKb);
    }
    // 29 % 3 is 2, so the last of the thirty copies is the picture 2402 pixels wide.
    const QImage last = pictures[29 % pictures.size()].toImage();
    EXPECT_EQ(DecodedPng(png), DecodedPng(EagerPng(QPixmap::fromImage(last))));
}

} // namespace
} // namespace PhotoUtilTest

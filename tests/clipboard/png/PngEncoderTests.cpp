// The library's PNG writer against Qt's own: for every picture, the bytes
// decode (in Qt, libpng and gdk-pixbuf) to exactly what Qt's PNG of the same
// picture decodes to, however the rows are cut into bands.
#include "PngReaders.h"

#include "PhotoUtil/Clipboard/Png/PngBandDecoder_p.h"
#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"
#include "clipboard/PrivatePixmapPictures.h"
#include "support/EncodedImage.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <atomic>
#include <gtest/gtest.h>
#include <zlib.h>

namespace PhotoUtilTest {
namespace {

namespace Png = Vexaro::PhotoUtil::Png;
using Vexaro::PhotoUtil::EncodePng;

QImage Noise(int width, int height, QImage::Format format, bool translucent)
{
    return NoisePicture(width, height, format, translucent);
}

struct PictureCase
{
    const char* name;
    QImage (*make)();
};

// Lets GoogleTest print the case by its name; the other case types below do the same.
void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.name;
}

// Covers the formats the writer lays out itself and those it leaves to Qt. Most sizes are odd, so
// rows rarely end on a round byte count.
const PictureCase PictureCases[] = {
    {"OpaqueRgb32", [] { return Noise(61, 37, QImage::Format_RGB32, false); }},
    {"StraightArgb32", [] { return Noise(61, 37, QImage::Format_ARGB32, true); }},
    {"PremultipliedArgb32", [] { return TranslucentPremultiplied(67, 41); }},
    {"OnePixel", [] { return Noise(1, 1, QImage::Format_ARGB32_Premultiplied, true); }},
    {"OddWidthOpaque", [] { return Noise(3, 97, QImage::Format_RGB32, false); }},
    {"FullyTransparentPixels", [] { return Noise(17, 9, QImage::Format_ARGB32_Premultiplied, true).copy(); }},
    {"Rgba8888", [] { return Noise(33, 21, QImage::Format_RGBA8888, true); }},
    {"Rgba8888Premultiplied", [] { return Noise(33, 21, QImage::Format_RGBA8888_Premultiplied, true); }},
    {"Rgb888", [] { return Noise(35, 19, QImage::Format_RGB888, false); }},
    // Formats Qt's writer lays out its own way (palette, grey, 16 bits): written by Qt.
    {"Indexed8", [] { return Noise(29, 13, QImage::Format_RGB32, false).convertToFormat(QImage::Format_Indexed8); }},
    {"Grayscale8", [] { return Noise(29, 13, QImage::Format_Grayscale8, false); }},
    {"Rgba64", [] { return Noise(29, 13, QImage::Format_RGBA64, true); }},
    {"Mono", [] { return Noise(29, 13, QImage::Format_Mono, false); }},
    {"WithColourSpaceAndResolution",
     [] {
         QImage image = Noise(40, 30, QImage::Format_ARGB32_Premultiplied, true);
         image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
         // The two resolutions differ, so swapped axes would show.
         image.setDotsPerMeterX(11811);
         image.setDotsPerMeterY(5905);
         return image;
     }},
};

// Qt's own PNG of the picture itself (not of a pixmap, which would make a
// straight picture premultiplied first).
QByteArray QtsPng(const QImage& picture)
{
    return Encode(picture, "PNG");
}

class PngOfPicture : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(PngOfPicture, DecodesEverywhereToWhatQtsOwnPngDecodesTo)
{
    const QImage picture = GetParam().make();
    const QImage expected = DecodedPng(QtsPng(picture));
    // Two null images compare equal, so without this check a failed reference could let a failed
    // encode pass.
    ASSERT_FALSE(expected.isNull());

    const QByteArray ours = EncodePng(picture);
    const QImage decoded = DecodedPng(ours);
    EXPECT_EQ(decoded.format(), expected.format());
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(decoded.colorSpace(), expected.colorSpace());
    // Image equality leaves the resolution out, so it is compared separately.
    EXPECT_EQ(decoded.dotsPerMeterX(), expected.dotsPerMeterX());
    EXPECT_EQ(decoded.dotsPerMeterY(), expected.dotsPerMeterY());

    // Read back on every core, where the writer laid out the rows itself: the
    // very picture Qt's reader gives.
    QImage banded;
    const Png::BandedRead read = Png::ReadBanded(ours, banded);
    // HasOwnLayout decides which answer is right: a format the writer lays out itself must be
    // readable by bands, and a PNG written by Qt must be turned down, not half read.
    if (Png::HasOwnLayout(picture.format())) {
        ASSERT_EQ(read, Png::BandedRead::Read);
        EXPECT_EQ(banded.format(), decoded.format());
        EXPECT_EQ(banded, decoded);
        EXPECT_EQ(banded.colorSpace(), decoded.colorSpace());
        EXPECT_EQ(banded.dotsPerMeterX(), decoded.dotsPerMeterX());
        EXPECT_EQ(banded.dotsPerMeterY(), decoded.dotsPerMeterY());
    } else {
        EXPECT_EQ(read, Png::BandedRead::NotBanded);
    }

    // Other programs' readers see the same straight pixels as in Qt's PNG
    // (8-bit pictures: 16-bit ones each reader brings to 8 bits its own way).
    if (expected.depth() > 32) {
        // The Rgba64 case leaves here, as its reference has 64 bits a pixel.
        return;
    }
    const StraightPixels reference = StraightOf(expected);
    EXPECT_EQ(DecodeWithLibpng(ours), reference);
    EXPECT_EQ(DecodeWithGdkPixbuf(ours), reference);
}

// The generator puts the case name in the test name, where GoogleTest accepts only letters, digits
// and underscores and no duplicates.
INSTANTIATE_TEST_SUITE_P(Pictures, PngOfPicture, ::testing::ValuesIn(PictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

// However the rows are cut into bands and wherever the bands run, one zlib
// stream of the same rows: filters that look at the row above, checksums
// joined across bands, every filter and strategy.
struct BandCase
{
    const char* name;
    Png::Settings settings;
};

void PrintTo(const BandCase& c, std::ostream* out)
{
    *out << c.name;
}

// The defaults keep the table short: a case names strategy and level only when it is about them.
Png::Settings With(Png::Filter filter, size_t bandBytes, bool parallel, int strategy = 3, int level = 1)
{
    Png::Settings settings;
    settings.filter = filter;
    settings.bandBytes = bandBytes;
    settings.parallel = parallel;
    settings.strategy = strategy;
    settings.level = level;
    return settings;
}

// A row of the 83 pixel wide picture has 332 bytes at four bytes a pixel. A band size of 1 is
// below one row, 1 << 30 is far above the whole picture's 19588 bytes, and 500 and 700 are no
// multiple of a row, so the cut must still fall between rows.
const BandCase BandCases[] = {
    {"DefaultSettings", Png::Settings{}},
    {"OneRowABandOnWorkers", With(Png::Filter::Up, 1, true)},
    {"OneRowABandOnTheCaller", With(Png::Filter::Up, 1, false)},
    {"OneBandForAll", With(Png::Filter::Up, 1u << 30, true)},
    {"SubFilter", With(Png::Filter::Sub, 500, true)},
    {"PaethFilter", With(Png::Filter::Paeth, 500, true)},
    {"NoFilter", With(Png::Filter::None, 500, true)},
    {"DefaultStrategyLevelNine", With(Png::Filter::Up, 700, true, 0, 9)},
};

class PngBands : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(PngBands, GiveTheSamePixels)
{
    // One picture serves all cases, so the settings are the only thing that changes between them.
    const QImage picture = Noise(83, 59, QImage::Format_ARGB32_Premultiplied, true);
    const QImage expected = DecodedPng(QtsPng(picture));
    const QByteArray ours = Png::Encode(picture, GetParam().settings);
    EXPECT_EQ(DecodedPng(ours), expected);
    EXPECT_EQ(DecodeWithLibpng(ours), StraightOf(expected));
    QImage banded;
    // Even the picture held in a single band must be recognised as the writer's own layout.
    ASSERT_EQ(Png::ReadBanded(ours, banded), Png::BandedRead::Read);
    EXPECT_EQ(banded, expected);
}

INSTANTIATE_TEST_SUITE_P(Cuts, PngBands, ::testing::ValuesIn(BandCases),
                         [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

// Bytes from another program that claim the writer's layout: a reader that
// decodes bands apart must never give a picture the bytes do not hold.
struct DamageCase
{
    const char* name;
    // Changes the encoded bytes in place, and expected is what ReadBanded must answer afterwards.
    void (*damage)(QByteArray& png);
    Png::BandedRead expected;
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

// Finds the nth chunk of a type, counted from 0, and gives the position of its length field, or -1
// when there is none. Since && stops at a different type, nth goes down only on a match:
// ChunkAt(png, "IDAT", 1) passes the first IDAT and returns the second.
int ChunkAt(const QByteArray& png, const char* type, int nth = 0)
{
    // The chunks start after the 8 bytes of the PNG signature.
    int at = 8;
    while (at + 8 <= png.size()) {
        if (png.mid(at + 4, 4) == type && nth-- == 0) {
            return at;
        }
        // The length is stored high byte first. Each byte goes through uchar because a plain char
        // can be signed, and a byte from 0x80 up would then spread its sign over the higher bits.
        const uint32_t length = (uint32_t(uchar(png[at])) << 24) | (uint32_t(uchar(png[at + 1])) << 16) |
                                (uint32_t(uchar(png[at + 2])) << 8) | uint32_t(uchar(png[at + 3]));
        // Length, type and checksum take 4 bytes each around the data, so a chunk with 260 bytes
        // of data is followed by the next one 272 bytes further on.
        at += 12 + static_cast<int>(length);
    }
    return -1;
}

// Rewrites the chunk's checksum after its bytes were changed.
void Reseal(QByteArray& png, int at)
{
    const uint32_t length = (uint32_t(uchar(png[at])) << 24) | (uint32_t(uchar(png[at + 1])) << 16) |
                            (uint32_t(uchar(png[at + 2])) << 8) | uint32_t(uchar(png[at + 3]));
    // The checksum covers type and data but not the length field, so it starts 4 bytes into the
    // chunk and runs over length + 4 bytes. The inner call yields zlib's starting value.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(png.constData() + at + 4),
                            static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i) {
        // Stored high byte first, right after the data: the shifts are 24, 16, 8 and 0.
        png[at + 8 + static_cast<int>(length) + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
}

// The chunk's data is read as a row of 4-byte numbers, high byte first: field 0 is the rows per
// band and field 1 the number of bands. The PNG has to contain the chunk. It is resealed, so the
// reader meets a wrong value and not a wrong checksum.
void SetBandsField(QByteArray& png, int field, uint32_t value)
{
    const int at = ChunkAt(png, Png::BandsChunk);
    for (int i = 0; i < 4; ++i) {
        png[at + 8 + 4 * field + i] = static_cast<char>(value >> (24 - 8 * i));
    }
    Reseal(png, at);
}

// Damage behind a correct chunk checksum must be reported as Damaged, while a wrong chunk checksum
// or a cut file counts as NotBanded. The field cases contradict the 59 one-row bands of the test
// picture: 9 rows a band would need 7 bands, and 2 bands would hold 2 rows. CutShort removes the
// 12 bytes of IEND and 8 bytes before it.
const DamageCase DamageCases[] = {
    {"FlippedPixelByteResealed",
     [](QByteArray& png) {
         const int at = ChunkAt(png, "IDAT", 1);
         // Byte 20 of the chunk is byte 12 of its data, so the flipped bit lies in the compressed
         // rows and not in the length or type.
         png[at + 20] = static_cast<char>(png[at + 20] ^ 0x40);
         Reseal(png, at);
     },
     Png::BandedRead::Damaged},
    {"FlippedByteWithoutReseal",
     [](QByteArray& png) {
         const int at = ChunkAt(png, "IDAT", 1);
         png[at + 20] = static_cast<char>(png[at + 20] ^ 0x40);
     },
     Png::BandedRead::NotBanded},
    {"MoreRowsPerBandThanTheBandsHold", [](QByteArray& png) { SetBandsField(png, 0, 9); }, Png::BandedRead::Damaged},
    {"FewerBandsThanTheRows", [](QByteArray& png) { SetBandsField(png, 1, 2); }, Png::BandedRead::Damaged},
    {"ZeroRowsPerBand", [](QByteArray& png) { SetBandsField(png, 0, 0); }, Png::BandedRead::Damaged},
    {"CutShort", [](QByteArray& png) { png.chop(20); }, Png::BandedRead::NotBanded},
    {"WrongChecksumOfTheStream",
     [](QByteArray& png) {
         const int at = ChunkAt(png, "IEND");
         // The 4 bytes before IEND are the last IDAT's chunk checksum, so the fifth byte back is
         // the last of its data, where the zlib stream ends with its own checksum. Index 58 is
         // that last IDAT, and resealing it leaves only the stream's checksum wrong.
         png[at - 5] = static_cast<char>(png[at - 5] ^ 1);
         Reseal(png, ChunkAt(png, "IDAT", 58));
     },
     Png::BandedRead::Damaged},
};

class DamagedBands : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedBands, AreNeverReadAsAPicture)
{
    const QImage picture = Noise(40, 59, QImage::Format_RGB32, false);
    // 40 * 3 bytes are one row of opaque pixels, so the 59 rows become 59 bands with an IDAT each,
    // at the indices 0 to 58.
    QByteArray png = Png::Encode(picture, With(Png::Filter::Up, 40 * 3, true));
    // The damage cases count on this IDAT. A changed picture or band size stops the test here,
    // before a case writes to a position that was not found.
    ASSERT_EQ(ChunkAt(png, "IDAT", 58) > 0, true);
    GetParam().damage(png);
    QImage read;
    EXPECT_EQ(Png::ReadBanded(png, read), GetParam().expected);
    if (GetParam().expected == Png::BandedRead::Read) {
        EXPECT_EQ(read, DecodedPng(png));
    } else {
        // A refused read must not leave a partly filled picture in the caller's image.
        EXPECT_TRUE(read.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, DamagedBands, ::testing::ValuesIn(DamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// A valid PNG of another writer and bytes that are no PNG get the same answer, and the image
// passed to both calls stays null.
TEST(PngBands, AnotherWritersPngIsLeftToQt)
{
    QImage read;
    EXPECT_EQ(Png::ReadBanded(QtsPng(Noise(9, 9, QImage::Format_RGB32, false)), read), Png::BandedRead::NotBanded);
    EXPECT_EQ(Png::ReadBanded(QByteArray("not a png"), read), Png::BandedRead::NotBanded);
    EXPECT_TRUE(read.isNull());
}

TEST(PngEncoder, CountsEveryEncodeAskedFor)
{
    const uint64_t before = Vexaro::PhotoUtil::PngEncodeCount();
    EncodePng(Noise(4, 4, QImage::Format_RGB32, false));
    // A null picture gives no bytes but still counts as an encode asked for, hence the growth by
    // two.
    EncodePng(QImage());
    EXPECT_EQ(Vexaro::PhotoUtil::PngEncodeCount(), before + 2);
}

TEST(PngEncoder, NullPictureCancelledEncodeAndFailingSettingsGiveNoBytes)
{
    EXPECT_TRUE(EncodePng(QImage()).isEmpty());
    // Set before the encode begins, so the outcome does not depend on when a worker looks at the
    // flag.
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(Png::Encode(Noise(40, 40, QImage::Format_RGB32, false), Png::Settings{}, &cancelled).isEmpty());
    // zlib refuses a level it does not have: the encode fails as a whole.
    EXPECT_TRUE(
        Png::Encode(Noise(40, 40, QImage::Format_RGB32, false), With(Png::Filter::Up, 100, true, 3, 42)).isEmpty());
}

} // namespace
} // namespace PhotoUtilTest

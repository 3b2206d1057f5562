// The clipboard exchange between Windows processes under Wine: this program
// with Qt's windows platform, a second instance of it, and a Windows program
// without Qt that puts blocks with plain SetClipboardData.
#include "WindowsPeer.h"
#include "clipboard/ClipboardTestSupport.h"
#include "clipboard/x11/PasteProcess.h"
#include "clipboard/x11/ServeWhile.h"

#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"
#include "support/DibBlock.h"
#include "support/LogCapture.h"
#include "support/ScopedDecodeBudget.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

using ::testing::Contains;

// Opaque, every pixel of its own colour, so that a shifted row or swapped
// channels show.
QImage Opaque(int width, int height, int salt = 0)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 37 + salt) & 0xFF, (y * 53 + salt) & 0xFF, (x * y + 91) & 0xFF));
        }
    }
    return image;
}

// Straight alpha that survives a PNG: every alpha from 0 to 255 in a row.
QImage Translucent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgba(200, (x * 11) & 0xFF, 40 + y, (x * 255) / (width - 1)));
        }
    }
    return image;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Bytes(const std::vector<uint8_t>& block)
{
    return QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<int>(block.size()));
}

// A 32-bit bottom-up V5 bitmap of the picture, with the masks in the header and,
// as Qt 6 writes it, once more after the header.
DibBlock V5Block(const QImage& picture, bool masksAfterHeader)
{
    const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
    DibBlock block = DibBlock::V5(straight.width(), straight.height(), 32, BiBitFields);
    block.HeaderMasks(RedMask, GreenMask, BlueMask, AlphaMask);
    if (masksAfterHeader) {
        block.MasksAfterHeader(RedMask, GreenMask, BlueMask);
    }
    block.rowBytes = [straight](int32_t storedRow) {
        const int y = straight.height() - 1 - storedRow;
        const uchar* line = straight.constScanLine(y);
        return std::vector<uint8_t>(line, line + straight.width() * 4);
    };
    return block;
}

// A 24-bit bottom-up bitmap with the plain 40-byte header.
DibBlock InfoBlock(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    DibBlock block = DibBlock::Info(rgb.width(), rgb.height(), 24, BiRgb);
    block.rowBytes = [rgb](int32_t storedRow) {
        const uchar* line = rgb.constScanLine(rgb.height() - 1 - storedRow);
        std::vector<uint8_t> bytes;
        for (int x = 0; x < rgb.width(); ++x) {
            bytes.insert(bytes.end(), {line[3 * x + 2], line[3 * x + 1], line[3 * x]});
        }
        return bytes;
    };
    return block;
}

const QString CfDib = QStringLiteral("8");
const QString CfDibV5 = QStringLiteral("17");
const QString CfUnicodeText = QStringLiteral("13");

class WindowsClipboard : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        // Qt's clipboard window exists before any other program puts anything:
        // Wine keeps the clipboard's content only while some program has a window.
        QGuiApplication::clipboard()->clear();
        SpinUntil([] { return false; }, 50);
    }

    void Copy(const QImage& picture, const QImage& privatePicture = {})
    {
        ExpectIdentity(client, privatePicture.isNull() ? 0 : 1);
        Vexaro::PhotoUtil::CopyToClipboard(client, QPixmap::fromImage(picture),
                                           privatePicture.isNull() ? QPixmap() : QPixmap::fromImage(privatePicture));
        ::testing::Mock::VerifyAndClearExpectations(&client);
    }

    void OfferFromAnotherProgram(const std::vector<std::pair<QString, QByteArray>>& blocks)
    {
        QString problem;
        ASSERT_TRUE(OwnerPuts(blocks, &problem)) << problem.toStdString();
        // Qt hears of the change from the clipboard's listeners.
        SpinUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 2000);
    }

    ClipboardDataKind ProbeHere()
    {
        ExpectIdentity(client, 1);
        return Probe(client);
    }

    QImage PasteHere()
    {
        ExpectIdentity(client, 1);
        return Pixels(PastePixmap(client));
    }

    StrictClient client;
};

// --- Copied here, pasted in another Windows process -----------------------------

struct ExchangeCase
{
    const char* name;
    bool translucent;       // the copied picture has alpha (Qt writes it at 32 bits, else at 24)
    bool withPrivate;       // the copy carries a private pixmap
    std::string pasterName; // the other process's client name
    bool expectPrivate;     // which picture it gets
};

class WindowsExchange : public WindowsClipboard, public ::testing::WithParamInterface<ExchangeCase>
{
};

TEST_P(WindowsExchange, APictureCopiedHereIsPastedInAnotherProcess)
{
    const ExchangeCase& c = GetParam();
    const QImage picture = c.translucent ? Translucent(23, 11) : Opaque(23, 11);
    const QImage privatePicture = Translucent(17, 9);
    Copy(picture, c.withPrivate ? privatePicture : QImage());

    const PasteReport report = PasteInAnotherProcess(c.pasterName, ClientNumber);
    ASSERT_TRUE(report.ran) << report.failure.toStdString();
    EXPECT_EQ(report.probe, static_cast<int>(ClipboardDataKind::Image));
    EXPECT_EQ(report.callbacks, 1);
    ASSERT_FALSE(report.nullPixmap);
    EXPECT_EQ(Pixels(report.pixels), Pixels(c.expectPrivate ? privatePicture : picture));
}

INSTANTIATE_TEST_SUITE_P(PrivateTypeAndBitmap, WindowsExchange,
                         ::testing::Values(
                             // Only Qt's bitmaps: the native layer reads Qt's own CF_DIBV5.
                             ExchangeCase{"QtsBitmapOnly", false, false, ClientName, false},
                             ExchangeCase{"QtsTranslucentBitmapOnly", true, false, ClientName, false},
                             // The private PNG through its registered format, for the same client only.
                             ExchangeCase{"PrivateForTheSameClient", false, true, ClientName, true},
                             ExchangeCase{"BitmapForAnotherClient", false, true, "Viewer", false}),
                         [](const ::testing::TestParamInfo<ExchangeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WindowsClipboard, TheCopyRegistersThePrivateTypeAndQtsBitmapsByName)
{
    Copy(Opaque(5, 4), Translucent(6, 3));
    const ReadReport report = ReadNativeInAnotherProcess(PrivateTypeFor(ClientName, ClientNumber));
    ASSERT_TRUE(report.ran) << report.failure.toStdString();
    RecordProperty("native_formats", report.nativeFormats.join(QStringLiteral(", ")).toStdString());
    EXPECT_THAT(report.nativeFormats, Contains(QStringLiteral("17 #17"))); // CF_DIBV5
    EXPECT_THAT(report.nativeFormats, Contains(QStringLiteral("8 #8")));   // CF_DIB
    // Registered formats are listed as "number name".
    const auto registered = [&report](const QString& name) {
        return std::any_of(report.nativeFormats.begin(), report.nativeFormats.end(),
                           [&name](const QString& format) { return format.section(QLatin1Char(' '), 1) == name; });
    };
    EXPECT_TRUE(registered(QStringLiteral("image/png")));
    EXPECT_TRUE(registered(PrivateTypeFor(ClientName, ClientNumber)));
    // The private type is a registered format named by its MIME type, holding the PNG.
    ASSERT_TRUE(report.found);
    EXPECT_EQ(Pixels(QImage::fromData(report.bytes, "PNG")), Pixels(Translucent(6, 3)));
}

// Where Qt 5 and Qt 6 differ on Windows: the CF_DIBV5 they write, a row per
// major and picture.
struct QtBitmapLayout
{
    int qtMajor;
    bool translucent;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t rowsOffset; // from the block's start
};

TEST_F(WindowsClipboard, QtsOwnCfDibV5HasTheLayoutOfItsMajor)
{
    static const QtBitmapLayout layouts[] = {
        // Qt 5: the rows right after the 124-byte header.
        {5, true, 32, BiBitFields, V5HeaderBytes},
        {5, false, 24, BiRgb, V5HeaderBytes},
        // Qt 6: the three masks once more after the header first.
        {6, true, 32, BiBitFields, V5HeaderBytes + 12},
        {6, false, 24, BiRgb, V5HeaderBytes},
    };
    int checked = 0;
    for (const QtBitmapLayout& layout : layouts) {
        if (layout.qtMajor != QT_VERSION_MAJOR) {
            continue;
        }
        ++checked;
        SCOPED_TRACE(layout.translucent ? "translucent" : "opaque");
        // Five pixels a row: 24-bit rows are padded, 32-bit ones are not.
        const QImage picture = layout.translucent ? Translucent(5, 2) : Opaque(5, 2);
        Copy(picture);
        const ReadReport report = ReadNativeInAnotherProcess(CfDibV5);
        ASSERT_TRUE(report.ran) << report.failure.toStdString();
        ASSERT_TRUE(report.found);
        const auto at = [&](uint32_t offset) { return static_cast<uint8_t>(report.bytes[offset]); };
        const int stride = (5 * layout.bitCount + 31) / 32 * 4;
        ASSERT_EQ(report.bytes.size(), static_cast<int>(layout.rowsOffset) + 2 * stride);
        EXPECT_EQ(at(14), layout.bitCount);
        EXPECT_EQ(at(16), layout.compression);
        // Bottom-up: the first stored pixel is the last row's first.
        const QRgb first = picture.pixel(0, 1);
        if (layout.translucent) {
            // Fully transparent, which Qt writes as 00ffffff; the next one keeps its alpha.
            EXPECT_EQ(report.bytes.mid(static_cast<int>(layout.rowsOffset), 4), QByteArray("\xff\xff\xff\x00", 4));
            EXPECT_EQ(at(layout.rowsOffset + 7), qAlpha(picture.pixel(1, 1)));
        } else {
            EXPECT_EQ(at(layout.rowsOffset), qBlue(first));
            EXPECT_EQ(at(layout.rowsOffset + 1), qGreen(first));
            EXPECT_EQ(at(layout.rowsOffset + 2), qRed(first));
            // The first row's first pixel starts the next stored row, after the padding.
            EXPECT_EQ(at(layout.rowsOffset + stride + 1), qGreen(picture.pixel(0, 0)));
        }
    }
    EXPECT_EQ(checked, 2) << "no layouts for Qt " << QT_VERSION_MAJOR;
}

TEST_F(WindowsClipboard, SceneItemsReachAnotherProcessByteForByte)
{
    std::string items("\0items\0\0", 8);
    for (int i = 0; i < 256; ++i) {
        items += static_cast<char>(i);
    }
    items += std::string(3, '\0');
    ExpectIdentity(client, 0);
    Vexaro::PhotoUtil::CopyToClipboard(client, items);

    const PasteReport report = PasteInAnotherProcess(ClientName, ClientNumber);
    ASSERT_TRUE(report.ran) << report.failure.toStdString();
    EXPECT_EQ(report.probe, static_cast<int>(ClipboardDataKind::SceneItems));
    EXPECT_EQ(report.callbacks, 1);
    ASSERT_TRUE(report.sceneItems.has_value());
    EXPECT_EQ(*report.sceneItems, items);
}

TEST_F(WindowsClipboard, TheCopysEncodeServesAnotherProcessesPngRequests)
{
    const QPixmap pixmap = QPixmap::fromImage(Translucent(31, 7));
    const uint64_t before = Vexaro::PhotoUtil::PngEncodeCount();
    ExpectIdentity(client, 1);
    Vexaro::PhotoUtil::CopyToClipboard(client, pixmap, pixmap);
    const ReadReport asPng = ReadQtInAnotherProcess(QStringLiteral("image/png"));
    const ReadReport asPrivate = ReadQtInAnotherProcess(PrivateTypeFor(ClientName, ClientNumber));
    ASSERT_TRUE(asPng.ran) << asPng.failure.toStdString();
    ASSERT_TRUE(asPrivate.ran) << asPrivate.failure.toStdString();
    RecordProperty("qt_formats", asPng.nativeFormats.join(QStringLiteral(", ")).toStdString());
    ASSERT_TRUE(asPng.found);
    ASSERT_TRUE(asPrivate.found);
    // Both from the copy's one encode, which is the encoder's own writing.
    EXPECT_EQ(Vexaro::PhotoUtil::PngEncodeCount() - before, 1u);
    EXPECT_EQ(asPng.bytes, Vexaro::PhotoUtil::EncodePng(pixmap.toImage()));
    EXPECT_EQ(asPrivate.bytes, asPng.bytes);
}

// --- Offered by a Windows program without Qt ------------------------------------

// Qt 5's and Qt 6's CF_DIBV5 layouts, put by another program: the native layer
// reads either, whichever Qt wrote it.
struct OfferedBitmapCase
{
    const char* name;
    QString format;
    bool v5;
    bool masksAfterHeader;
};

class OfferedBitmap : public WindowsClipboard, public ::testing::WithParamInterface<OfferedBitmapCase>
{
};

TEST_P(OfferedBitmap, IsProbedAndPastedThroughTheNativeLayer)
{
    const OfferedBitmapCase& c = GetParam();
    const QImage picture = Opaque(9, 5, 17);
    const DibBlock block = c.v5 ? V5Block(picture, c.masksAfterHeader) : InfoBlock(picture);
    OfferFromAnotherProgram({{c.format, Bytes(block.Build())}});
    EXPECT_EQ(ProbeHere(), ClipboardDataKind::Image);
    // Qt's image data of a bitmap put without OLE reads 0x0 under Wine: the
    // pixels come from the native bitmap, which the paste tries first.
    EXPECT_EQ(PasteHere(), Pixels(picture));
}

INSTANTIATE_TEST_SUITE_P(Layouts, OfferedBitmap,
                         ::testing::Values(OfferedBitmapCase{"Qt5CfDibV5", CfDibV5, true, false},
                                           OfferedBitmapCase{"Qt6CfDibV5", CfDibV5, true, true},
                                           OfferedBitmapCase{"PlainCfDib", CfDib, false, false}),
                         [](const ::testing::TestParamInfo<OfferedBitmapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WindowsClipboard, TextAloneIsNoPicture)
{
    OfferFromAnotherProgram({{CfUnicodeText, QByteArray("h\0i\0\0\0", 6)}});
    EXPECT_EQ(ProbeHere(), ClipboardDataKind::NoData);
    EXPECT_TRUE(PasteHere().isNull());
}

// A program offering its own PNG beside a bitmap, as browsers and office
// programs do: Qt lists the PNG as a native format whose name holds the
// fragment the paste prefers, and hands its bytes out under that name.
TEST_F(WindowsClipboard, ARegisteredPngIsListedUnderThePreferredFragment)
{
    const QImage png = Translucent(12, 6);
    OfferFromAnotherProgram({{QStringLiteral("PNG"), Png(png)}, {CfDib, Bytes(InfoBlock(Opaque(12, 6)).Build())}});
    const QMimeData* content = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(content, nullptr);
    const QString preferred = QStringLiteral("application/x-qt-windows-mime;value=\"PNG\"");
    EXPECT_EQ(content->formats(), (QStringList{preferred, QStringLiteral("application/x-qt-image")}));
    EXPECT_TRUE(preferred.contains(Vexaro::PhotoUtil::PreferredNativeFormats.front()));
    EXPECT_EQ(Pixels(QImage::fromData(content->data(preferred), "PNG")), Pixels(png));
    EXPECT_EQ(ProbeHere(), ClipboardDataKind::Image);
}

// The paste delivers that PNG, transparency and all, not the opaque bitmap: the
// preferred format is read by its own bytes, since Qt on Windows lists no image
// types ("image/png", ...) for another program's data.
TEST_F(WindowsClipboard, ARegisteredPngBesideABitmapIsPastedWithItsTransparency)
{
    const QImage png = Translucent(12, 6);
    OfferFromAnotherProgram({{QStringLiteral("PNG"), Png(png)}, {CfDib, Bytes(InfoBlock(Opaque(12, 6)).Build())}});
    EXPECT_EQ(PasteHere(), Pixels(png));
}

TEST_F(WindowsClipboard, AChangeByAnotherProgramReachesTheSubscriber)
{
    int changes = 0;
    const QMetaObject::Connection connection =
        Vexaro::PhotoUtil::SubscribeOnClipboardDataChanged([&changes] { ++changes; });
    ASSERT_TRUE(connection);
    OfferFromAnotherProgram({{CfUnicodeText, QByteArray("a\0\0\0", 4)}});
    EXPECT_TRUE(SpinUntil([&changes] { return changes > 0; }, 5000));
    QObject::disconnect(connection);
    const int heard = changes;
    OfferFromAnotherProgram({{CfUnicodeText, QByteArray("b\0\0\0", 4)}});
    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(changes, heard);
}

TEST_F(WindowsClipboard, AWindowsBitmapOverTheDecodeBudgetIsNotDecoded)
{
    const QImage picture = Opaque(20, 10);
    OfferFromAnotherProgram({{CfDib, Bytes(InfoBlock(picture).Build())}});
    {
        const ScopedDecodeBudget budget(199);
        EXPECT_TRUE(PasteHere().isNull());
    }
    const LogRecord tooLarge{"Clipboard/Clipboard", 150, google::GLOG_WARNING,
                             "Clipboard picture of 20x10 pixels exceeds the decode budget of 199 pixels; not decoded"};
    EXPECT_THAT(Records(), Contains(tooLarge));
    const ScopedDecodeBudget budget(200);
    EXPECT_EQ(PasteHere(), Pixels(picture));
}

} // namespace
} // namespace PhotoUtilTest

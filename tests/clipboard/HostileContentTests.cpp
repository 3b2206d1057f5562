// What another program may put on the clipboard to hurt the host: pictures
// that declare more pixels than anyone can hold, readers that throw, special
// files behind file names, and format names made to look like log records.
// The probe and the paste answer once, log once, and go on to what is usable.
#include "ClipboardTestSupport.h"
#include "HandMadePictures.h"

#include "PhotoUtil/Clipboard/ClipboardDecode_p.h"
#include "PhotoUtil/Clipboard/DecodeBudget_p.h"
#include "PhotoUtil/Log_p.h"
#include "PhotoUtil/RegularFile_p.h"
#include "support/ExpectedRecords.h"
#include "support/LogCapture.h"
#include "support/ScopedDecodeBudget.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMap>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace PhotoUtilTest {
namespace {

// QMimeData::retrieveData names the wanted type by QMetaType from Qt 6 on.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using RetrievedKind = QMetaType;
#else
using RetrievedKind = QVariant::Type;
#endif

using Vexaro::PhotoUtil::ClipboardDecodeBudget;
using Vexaro::PhotoUtil::SceneItemsMimeType;
using Vexaro::PhotoUtil::SetClipboardDecodeBudget;

class HostileContent : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        ClearClipboard();
        ASSERT_TRUE(folder.IsValid());
    }
    void TearDown() override { ClearClipboard(); }

    QUrl FileUrl(const QString& name, const QImage& image) const
    {
        return QUrl::fromLocalFile(folder.Write(name, Encode(image, "PNG")));
    }

    TestFolder folder;
    const QImage nine = MakePattern(9, 9);
    const QImage small = MakePattern(4, 3);
    const QImage imageData = MakePattern(6, 3, QImage::Format_RGB32);
    StrictClient client;
};

// A 9x9 picture under budgets below and at its pixels: refused with one
// record, and the paste goes on to the next source or file; within the budget
// it pastes as before. The probe decodes nothing either way.
struct BudgetCase
{
    const char* name;
    uint64_t budget;
    enum class Offer
    {
        PrivatePngBesideImageData, // the 9x9 picture as the private PNG
        LargerFileFirst,           // the 9x9 picture's file, then a 4x3 one's
    } offer;
    enum class Pasted
    {
        Nine,
        Small,
        ImageData,
    } pasted;
    bool refused;
};

const BudgetCase BudgetCases[] = {
    {"PrivatePngOverTheBudgetFallsBackToTheImageDataBesideIt", 64, BudgetCase::Offer::PrivatePngBesideImageData,
     BudgetCase::Pasted::ImageData, true},
    {"FileOverTheBudgetIsPassedOverForTheNextFile", 64, BudgetCase::Offer::LargerFileFirst, BudgetCase::Pasted::Small,
     true},
    {"PictureWithinTheBudgetPastesAsBefore", 81, BudgetCase::Offer::PrivatePngBesideImageData, BudgetCase::Pasted::Nine,
     false},
};

void PrintTo(const BudgetCase& c, std::ostream* out)
{
    *out << c.name;
}

class DecodeBudgetPaste : public HostileContent, public ::testing::WithParamInterface<BudgetCase>
{
};

TEST_P(DecodeBudgetPaste, RefusesWhatIsOverAndGoesOn)
{
    const BudgetCase& c = GetParam();
    const ScopedDecodeBudget budget(c.budget);
    if (c.offer == BudgetCase::Offer::PrivatePngBesideImageData) {
        Content()
            .Data(PrivateTypeFor(ClientName, ClientNumber), Encode(nine, "PNG"))
            .ImageData(QVariant(imageData))
            .Put();
    } else {
        Content().Urls({FileUrl("nine.png", nine), FileUrl("small.png", small)}).Put();
    }
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image);
    EXPECT_TRUE(Records().empty()) << "the probe decodes nothing";
    ExpectIdentity(client, 1);
    const QImage& expected = c.pasted == BudgetCase::Pasted::Nine    ? nine
                             : c.pasted == BudgetCase::Pasted::Small ? small
                                                                     : imageData;
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(expected));
    const std::vector<LogRecord> refusals{Expected::PictureTooLarge(9, 9, c.budget)};
    EXPECT_EQ(Records(), c.refused ? refusals : std::vector<LogRecord>());
}

INSTANTIATE_TEST_SUITE_P(Budgets, DecodeBudgetPaste, ::testing::ValuesIn(BudgetCases),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) { return info.param.name; });

// 30000x30000 would take 3.4 GiB as 32-bit pixels; the file is under 200 bytes.
TEST_F(HostileContent, DefaultBudgetRefusesAPictureDeclaring30000Squared)
{
    const QByteArray bomb = DeclaringPng(30000, 30000);
    const std::vector<LogRecord> refused{Expected::PictureTooLarge(30000, 30000, 268435456)};

    Content().Data(PrivateTypeFor(ClientName, ClientNumber), bomb).Put();
    ExpectIdentity(client, 1);
    EXPECT_TRUE(PastePixmap(client).isNull());
    EXPECT_EQ(Records(), refused);

    Content().Urls({QUrl::fromLocalFile(folder.Write("bomb.png", bomb))}).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image) << "the probe looks the file up, never opens it";
    ExpectIdentity(client, 1);
    EXPECT_TRUE(PastePixmap(client).isNull());
    EXPECT_EQ(Records(), (std::vector<LogRecord>{refused[0], refused[0]}));
}

// A content that counts what is asked of it, to show what the probe and the
// paste ask: the list once per call, and no data that a probe does not need.
class CountingContent : public QMimeData
{
public:
    QStringList formats() const override
    {
        ++formatLists;
        return QMimeData::formats();
    }
    bool hasFormat(const QString& type) const override { return QMimeData::formats().contains(type); }

    mutable int formatLists = 0;
    mutable QMap<QString, int> reads;

protected:
    QVariant retrieveData(const QString& type, RetrievedKind kind) const override
    {
        ++reads[type];
        return QMimeData::retrieveData(type, kind);
    }
};

TEST_F(HostileContent, ProbeListsTheFormatsOnceAndReadsOnlyTheUrls)
{
    auto* content = new CountingContent;
    content->setData(PrivateTypeFor("Other", 1), Encode(nine, "PNG"));
    content->setImageData(QVariant(imageData));
    content->setUrls({QUrl::fromLocalFile(folder.Write("notes.txt", "text"))});
    QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);

    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image);
    EXPECT_EQ(content->formatLists, 1);
    EXPECT_EQ(content->reads, (QMap<QString, int>{{QStringLiteral("text/uri-list"), 1}}));

    content->formatLists = 0;
    content->reads.clear();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));
    EXPECT_EQ(content->formatLists, 1);
}

// Qt's readers throw what the owner makes them allocate (an INCR transfer may
// claim 2 GB); here the content throws it itself.
class ThrowingContent : public QMimeData
{
public:
    enum class Where
    {
        List,
        Read
    };
    explicit ThrowingContent(Where where) : m_where(where) {}

    QStringList formats() const override
    {
        if (m_where == Where::List) {
            throw std::bad_alloc();
        }
        return QMimeData::formats();
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, RetrievedKind kind) const override
    {
        if (m_where == Where::Read) {
            throw std::length_error("claimed 2147483647 bytes");
        }
        return QMimeData::retrieveData(type, kind);
    }

private:
    Where m_where;
};

TEST_F(HostileContent, ListThatThrowsGivesNothingWithOneWarningEach)
{
    auto* content = new ThrowingContent(ThrowingContent::Where::List);
    content->setData(SceneItemsMimeType, "items");
    QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::NoData);
    ExpectIdentity(client, 1);
    EXPECT_TRUE(PastePixmap(client).isNull());
    EXPECT_EQ(Records(),
              (std::vector<LogRecord>{Expected::ReadFailed("std::bad_alloc"), Expected::ReadFailed("std::bad_alloc")}));
}

TEST_F(HostileContent, ReadThatThrowsEndsTheReadsWithOneWarning)
{
    auto* content = new ThrowingContent(ThrowingContent::Where::Read);
    content->setData(SceneItemsMimeType, "items");
    content->setUrls({FileUrl("small.png", small)});
    QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);
    // The probe answers from the list and reads nothing.
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::SceneItems);
    EXPECT_TRUE(Records().empty());
    // The scene items' read throws: the URLs beside them are not asked for.
    EXPECT_TRUE(PastePixmap(client).isNull());
    EXPECT_EQ(Records(), std::vector<LogRecord>{Expected::ReadFailed("claimed 2147483647 bytes")});
}

#ifndef _WIN32 // FIFOs and /dev/zero are POSIX's
TEST_F(HostileContent, SpecialFilesBehindImageNamesAreNeverOpened)
{
    const QString fifo = folder.Path("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder.Path("zero.png");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString directory = folder.Path("x.png");
    ASSERT_TRUE(QDir().mkpath(directory));
    // 4 GiB of nothing: a regular file, so it is tried, and fails at its header.
    QFile sparse(folder.Path("big.png"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(qint64{4} << 30));
    sparse.close();

    QList<QUrl> urls;
    for (const QString& path : {fifo, zero, directory}) {
        urls.append(QUrl::fromLocalFile(path));
    }
    Content().Urls(urls).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::NoData);
    ExpectIdentity(client, 1);
    EXPECT_TRUE(PastePixmap(client).isNull());

    urls.append(QUrl::fromLocalFile(sparse.fileName()));
    urls.append(FileUrl("small.png", small));
    Content().Urls(urls).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(small));
}
#endif

TEST_F(HostileContent, AHundredThousandUrlsBeforeTheUsableOne)
{
    QList<QUrl> urls;
    for (int i = 0; i < 100000; ++i) {
        urls.append(QUrl::fromLocalFile(folder.Path(QStringLiteral("missing%1.png").arg(i))));
    }
    urls.append(FileUrl("small.png", small));
    Content().Urls(urls).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image);
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(small));
}

TEST_F(HostileContent, FormatNamesAreLoggedOneLineEach)
{
    SetVerbosity(30);
    const QString evil = QString::fromUtf8("evil\nE1224 ClipWrapper:12] Unable to access clipboard\x1b[31m");
    Content().Data(evil, "x").Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::NoData);
    const std::vector<LogRecord> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(),
              Expected::FormatName("evil\\nE1224 ClipWrapper:12] Unable to access clipboard\\x1b[31m"));
    for (const LogRecord& record : records) {
        EXPECT_EQ(record.text.find_first_of("\n\r\x1b"), std::string::npos) << record;
    }
}

TEST(ForeignText, ControlCharactersBecomeEscapes)
{
    using Vexaro::PhotoUtil::Log::EscapeForeignText;
    const std::pair<std::string, std::string> cases[] = {
        {"image/png", "image/png"},
        {"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
        {"caf\xc3\xa9", "caf\xc3\xa9"}, // é stays
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\u009b31m"}, // U+009B, a one-character escape introducer
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(EscapeForeignText(text), escaped);
    }
}

TEST(DecodeBudget, WidthTimesHeightAgainstTheBudgetWithoutOverflow)
{
    using Vexaro::PhotoUtil::FitsClipboardDecodeBudget;
    const ScopedDecodeBudget budget(Vexaro::PhotoUtil::DefaultClipboardDecodeBudget);
    EXPECT_TRUE(FitsClipboardDecodeBudget(16384, 16384));
    EXPECT_FALSE(FitsClipboardDecodeBudget(16385, 16384));
    EXPECT_FALSE(FitsClipboardDecodeBudget(1, (int64_t{1} << 28) + 1));
    EXPECT_FALSE(FitsClipboardDecodeBudget(std::numeric_limits<int64_t>::max(), 2));
    EXPECT_TRUE(FitsClipboardDecodeBudget(0, std::numeric_limits<int64_t>::max()));
    SetClipboardDecodeBudget(std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(FitsClipboardDecodeBudget(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()));
    SetClipboardDecodeBudget(0);
    EXPECT_FALSE(FitsClipboardDecodeBudget(1, 1));
}

// --- the picture that is decoded, not its container's word for it ------------

// Bytes of a format Qt writes here, or empty when no writer for it is installed.
QByteArray Written(const QImage& image, const char* format)
{
    if (!QImageWriter::supportedImageFormats().contains(QByteArray(format).toLower())) {
        return {};
    }
    return Encode(image, format);
}

QByteArray Svg(const QByteArray& inside, const QByteArray& size = "width=\"40\" height=\"30\"",
               const QByteArray& prologue = QByteArray())
{
    return prologue + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + size +
           ">" + inside + "</svg>";
}

const QByteArray Rect = "<rect width=\"40\" height=\"30\" fill=\"red\"/>";

// A gzip member around the bytes, as an .svgz holds its SVG.
QByteArray Gzip(const QByteArray& bytes)
{
    // qCompress: a 4-byte length, a 2-byte zlib header, raw deflate, a 4-byte Adler-32.
    const QByteArray zlib = qCompress(bytes);
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    gzip += zlib.mid(6, zlib.size() - 10);
    for (const uint32_t value : {Crc32(bytes), static_cast<uint32_t>(bytes.size())}) {
        for (int shift = 0; shift < 32; shift += 8) {
            gzip.append(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    return gzip;
}

struct MeasureCase
{
    std::string name;
    std::function<QByteArray()> bytes; // empty: no writer for the format here
    uint64_t budget;
    QSize decoded;                    // what decodes within the budget; invalid: refused
    std::optional<LogRecord> refusal; // the record of a refusal
    const char* suffix = "png";       // the pasted file's, which Qt's readers take as a hint
};

void PrintTo(const MeasureCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<MeasureCase> MeasureCases()
{
    const uint64_t defaultBudget = Vexaro::PhotoUtil::DefaultClipboardDecodeBudget;
    std::vector<MeasureCase> cases;
    // Every format Qt writes here, measured from its header: fits at exactly its
    // pixels, refused one pixel below.
    for (const char* format :
         {"PNG", "BMP", "JPEG", "PPM", "PGM", "PBM", "TIFF", "WEBP", "XBM", "XPM", "WBMP", "ICO", "CUR"}) {
        const auto bytes = [format] { return Written(MakePattern(16, 12), format); };
        cases.push_back({std::string(format) + "Within", bytes, 192, QSize(16, 12), std::nullopt});
        cases.push_back({std::string(format) + "Over", bytes, 191, QSize(), Expected::PictureTooLarge(16, 12, 191)});
    }
    const auto tga = [] { return GreyTga(16, 12, 0x80, "id"); };
    cases.push_back({"TGAWithin", tga, 192, QSize(16, 12), std::nullopt, "tga"});
    cases.push_back({"TGAOver", tga, 191, QSize(), Expected::PictureTooLarge(16, 12, 191), "tga"});
    // Containers: what they hold is measured, not what their directory says.
    const auto iconOfPng = [](bool cursor) {
        return [cursor] { return IconAround(Encode(MakePattern(300, 200), "PNG"), 16, 16, cursor); };
    };
    cases.push_back({"IconHoldingALargerPngWithin", iconOfPng(false), 60000, QSize(300, 200), std::nullopt});
    cases.push_back(
        {"IconHoldingALargerPngOver", iconOfPng(false), 59999, QSize(), Expected::PictureTooLarge(300, 200, 59999)});
    cases.push_back(
        {"CursorHoldingALargerPngOver", iconOfPng(true), 59999, QSize(), Expected::PictureTooLarge(300, 200, 59999)});
    cases.push_back({"IconListedAs256HoldingAPngBomb", [] { return IconAround(DeclaringPng(30000, 30000), 0, 0); },
                     defaultBudget, QSize(), Expected::PictureTooLarge(30000, 30000, defaultBudget)});
    cases.push_back(
        {"TiledTiffWithin", [] { return TiledGreyTiff(40, 24, 16, 0x80); }, 960, QSize(40, 24), std::nullopt});
    cases.push_back({"TiffTileLargerThanItsPage", [] { return TiledGreyTiff(8, 8, 4096, 0x80); }, 1000000, QSize(),
                     Expected::PictureTooLarge(4096, 4096, 1000000)});
    cases.push_back({"GifFrameClippedToItsScreen", [] { return GifWithFrame(10, 10, 3000, 2000); }, 100, QSize(10, 10),
                     std::nullopt});
    cases.push_back({"GifFrameWidensAScreenOfNothing", [] { return GifWithFrame(0, 0, 3000, 2000); }, 1000000, QSize(),
                     Expected::PictureTooLarge(3000, 2000, 1000000)});
    // SVG: its declared size, unless it could draw more than that.
    cases.push_back({"SvgWithin", [] { return Svg(Rect); }, 1200, QSize(40, 30), std::nullopt});
    cases.push_back({"SvgOver", [] { return Svg(Rect, "width=\"30000\" height=\"30000\""); }, defaultBudget, QSize(),
                     Expected::PictureTooLarge(30000, 30000, defaultBudget)});
    cases.push_back({"SvgEmbeddingAPngBomb",
                     [] {
                         return Svg("<image width=\"40\" height=\"30\" xlink:href=\"data:image/png;base64," +
                                    DeclaringPng(30000, 30000).toBase64() + "\"/>");
                     },
                     defaultBudget, QSize(), Expected::PictureSizeUnknown("SVG")});
    cases.push_back({"SvgNamingAFile",
                     [] { return Svg("<svg:image xmlns:svg=\"http://www.w3.org/2000/svg\" href=\"/dev/zero\"/>"); },
                     defaultBudget, QSize(), Expected::PictureSizeUnknown("SVG")});
    cases.push_back(
        {"SvgDeclaringEntities",
         [] { return Svg("&r;", "width=\"40\" height=\"30\"", "<!DOCTYPE svg [<!ENTITY r \"" + Rect + "\">]>"); },
         defaultBudget, QSize(), Expected::PictureSizeUnknown("SVG")});
    cases.push_back({"CompressedSvg", [] { return Gzip(Svg(Rect)); }, defaultBudget, QSize(),
                     Expected::PictureSizeUnknown("SVGZ")});
    // Formats whose size their header does not bound.
    cases.push_back({"Icns", [] { return Written(MakePattern(16, 16), "ICNS"); }, defaultBudget, QSize(),
                     Expected::PictureSizeUnknown("ICNS")});
    cases.push_back(
        {"Mng", [] { return DeclaringMng(16, 12); }, defaultBudget, QSize(), Expected::PictureSizeUnknown("MNG")});
    return cases;
}

class PictureMeasure : public HostileContent, public ::testing::WithParamInterface<MeasureCase>
{
};

// As another program's image data and as a pasted file named .png (the content
// decides the reader either way), the same measure and the same outcome.
TEST_P(PictureMeasure, DecodesWhatFitsAndRefusesTheRest)
{
    const MeasureCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    if (bytes.isEmpty()) {
        GTEST_SKIP() << "Qt has no writer for this format here";
    }
    const ScopedDecodeBudget budget(c.budget);

    const QVariant image = Vexaro::PhotoUtil::DecodeForeignImage(bytes);
    if (c.refusal) {
        EXPECT_FALSE(image.isValid());
        EXPECT_EQ(Records(), std::vector<LogRecord>{*c.refusal});
    } else {
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.value<QImage>().size(), c.decoded);
        EXPECT_TRUE(Records().empty());
    }

    Content().Urls({QUrl::fromLocalFile(folder.Write(QStringLiteral("picture.") + c.suffix, bytes))}).Put();
    ExpectIdentity(client, 1);
    const QPixmap pasted = PastePixmap(client);
    if (c.refusal) {
        EXPECT_TRUE(pasted.isNull());
        EXPECT_EQ(Records(), (std::vector<LogRecord>{*c.refusal, *c.refusal}));
    } else {
        EXPECT_EQ(pasted.size(), c.decoded);
        EXPECT_TRUE(Records().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureMeasure, ::testing::ValuesIn(MeasureCases()),
                         [](const ::testing::TestParamInfo<MeasureCase>& info) { return info.param.name; });

// A header its reader cannot read tells no size: refused like a picture whose
// size cannot be told, the decoder not tried.
TEST_F(HostileContent, DamagedHeaderIsRefusedAsOfUnknownSize)
{
    EXPECT_FALSE(Vexaro::PhotoUtil::DecodeForeignImage(Encode(small, "PNG").left(30)).isValid());
    EXPECT_EQ(Records(), std::vector<LogRecord>{Expected::PictureSizeUnknown("PNG")});
}

// The loader reads the checked file under a name of the same suffix: a TGA
// whose first bytes could begin an icon loads as the TGA its name says.
TEST_F(HostileContent, PastedFileIsReadWithItsSuffixAsAHint)
{
    const QByteArray tga = GreyTga(16, 12, 0x80);
    ASSERT_TRUE(Vexaro::PhotoUtil::DecodeForeignImage(tga).value<QImage>().isNull())
        << "by content alone Qt takes this TGA for an icon";
    Content().Urls({QUrl::fromLocalFile(folder.Write("picture.tga", tga))}).Put();
    ExpectIdentity(client, 1);
    const QImage pasted = PastePixmap(client).toImage();
    EXPECT_EQ(pasted.size(), QSize(16, 12));
    EXPECT_EQ(pasted.pixel(3, 4), qRgb(0x80, 0x80, 0x80));
}

// Content that Qt would take for another program's (a QInternalMimeData, as
// the platform's clipboard gives it): the library reads it as bytes.
class ForeignContent : public QMimeData
{
public:
    void* qt_metacast(const char* name) override
    {
        if (name != nullptr && std::strcmp(name, "QInternalMimeData") == 0) {
            return this;
        }
        return QMimeData::qt_metacast(name);
    }

    mutable QMap<QString, int> reads;

protected:
    QVariant retrieveData(const QString& type, RetrievedKind kind) const override
    {
        ++reads[type];
        return QMimeData::retrieveData(type, kind);
    }
};

ForeignContent* PutForeign(const QList<QPair<QString, QByteArray>>& offers)
{
    auto* content = new ForeignContent;
    for (const auto& [type, bytes] : offers) {
        content->setData(type, bytes);
    }
    QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);
    return content;
}

// What a Qt program leaves behind on weston: its picture under Qt's own type
// alone, as BMP.
TEST_F(HostileContent, QtImageTypeAloneIsAnotherProgramsPicture)
{
    const QString qtImage = QStringLiteral("application/x-qt-image");
    PutForeign({{qtImage, Encode(imageData, "BMP")}});
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image);
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));

    // Beside an image type it is Qt's name for that picture: only the image type is read.
    ForeignContent* content =
        PutForeign({{QStringLiteral("image/png"), Encode(small, "PNG")}, {qtImage, QByteArray("x")}});
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(small));
    EXPECT_EQ(content->reads.value(qtImage), 0);
    EXPECT_TRUE(Records().empty());
}

// An icon whose directory says 256x256 and whose entry is a PNG declaring
// 30000x30000, under every way another program may offer it.
TEST_F(HostileContent, IconHoldingAPngBombIsRefusedFromEveryType)
{
    const QByteArray bomb = IconAround(DeclaringPng(30000, 30000), 0, 0);
    const LogRecord refused = Expected::PictureTooLarge(30000, 30000, 268435456);
    for (const QString& type : {QStringLiteral("image/png"), QStringLiteral("image/ico"),
                                QStringLiteral("image/x-icon"), QStringLiteral("application/x-qt-image")}) {
        PutForeign({{type, bomb}, {QStringLiteral("image/x-icon"), bomb}});
        ExpectIdentity(client, 1);
        EXPECT_TRUE(PastePixmap(client).isNull()) << type.toStdString();
    }
    // image/x-icon is no type under which Qt reads a picture: it alone is never read.
    EXPECT_EQ(Records(), (std::vector<LogRecord>{refused, refused, refused}));

    Content().Urls({QUrl::fromLocalFile(folder.Write("icon.png", bomb)), FileUrl("small.png", small)}).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(small));
    EXPECT_EQ(Records().size(), 4u);
    EXPECT_EQ(Records().back(), refused);
}

// The private type holds this suite's PNG and nothing else: a picture in
// another format there is not this suite's copy, and the paste goes on.
TEST_F(HostileContent, PrivateTypeHoldingABitmapIsPassedOver)
{
    Content().Data(PrivateTypeFor(ClientName, ClientNumber), Encode(nine, "BMP")).ImageData(QVariant(imageData)).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));
    EXPECT_TRUE(Records().empty());
}

#ifndef _WIN32 // FIFOs and file leases are POSIX's
// --- one open file from the check to the load -----------------------------------

// Runs while a call that might block is made on this thread: once the limit has
// passed, `release` is called every 50 ms until the call is done (it must make
// the call go on: write to the FIFO it waits on, drop the lease it waits for),
// and the deadline is marked as missed.
class Deadline
{
public:
    Deadline(std::chrono::milliseconds limit, std::function<void()> release)
        : m_thread([this, limit, release = std::move(release)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  return;
              }
              m_missed = true;
              while (!m_done.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_finished; })) {
                  release();
              }
          })
    {
    }
    ~Deadline() { Finish(); }

    // Ends the watch; true when the call was done in time.
    bool Finish()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return !m_missed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_missed = false;
    std::thread m_thread;
};

constexpr std::chrono::milliseconds CallLimit(5000);

// A reader blocked opening the FIFO goes on once a writer has opened and closed it.
std::function<void()> OpenForWriting(const QString& fifo)
{
    return [name = QFile::encodeName(fifo)] {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    };
}

TEST_F(HostileContent, RegularFileOpenOfAFifoReturnsAtOnce)
{
    const QString fifo = folder.Path("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Deadline deadline(CallLimit, OpenForWriting(fifo));
    std::optional<Vexaro::PhotoUtil::OpenedFile> opened;
    std::thread opener([&] {
        QFile file;
        opened = Vexaro::PhotoUtil::OpenRegularFile(fifo, file);
    });
    opener.join();
    EXPECT_TRUE(deadline.Finish()) << "opening a FIFO waited for a writer";
    EXPECT_EQ(opened, Vexaro::PhotoUtil::OpenedFile::NotRegular);
}

class ScopedFileCheckedHook
{
public:
    explicit ScopedFileCheckedHook(std::function<void(const QString&)> hook)
    {
        Vexaro::PhotoUtil::SetFileCheckedHookForTesting(std::move(hook));
    }
    ~ScopedFileCheckedHook() { Vexaro::PhotoUtil::SetFileCheckedHookForTesting({}); }
    ScopedFileCheckedHook(const ScopedFileCheckedHook&) = delete;
    ScopedFileCheckedHook& operator=(const ScopedFileCheckedHook&) = delete;
};

// The file that was checked is the file that loads: a FIFO renamed over its
// name after the check neither stops the paste nor is read.
TEST_F(HostileContent, FifoRenamedOverAFileAfterItsCheckIsNotWhatLoads)
{
    const QString path = folder.Write("picture.png", Encode(small, "PNG"));
    const QString fifo = folder.Path("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    int renames = 0;
    const ScopedFileCheckedHook hook([&](const QString& checked) {
        EXPECT_EQ(checked, path);
        if (::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(checked).constData()) == 0) {
            ++renames;
        }
    });
    Content().Urls({QUrl::fromLocalFile(path)}).Put();
    Deadline deadline(CallLimit, OpenForWriting(path));
    ExpectIdentity(client, 1);
    const QPixmap pasted = PastePixmap(client);
    EXPECT_TRUE(deadline.Finish()) << "the load opened the FIFO";
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(Pixels(pasted), Pixels(small));
    EXPECT_TRUE(Records().empty());
}

// A file under another program's write lease cannot be opened without waiting
// for that program: it is passed over, not loaded once the lease is gone.
TEST_F(HostileContent, FileUnderAWriteLeaseIsPassedOver)
{
    const QString leased = folder.Write("leased.png", IconAround(DeclaringPng(30000, 30000), 0, 0));
    const int holder = ::open(QFile::encodeName(leased).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // Breaking the lease signals its holder, this process: SIGIO would end it.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGIO, &ignore, &previous), 0);
    if (fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
        const int error = errno;
        ::close(holder);
        sigaction(SIGIO, &previous, nullptr);
        GTEST_SKIP() << "no write lease on this file system: " << std::strerror(error);
    }
    Content().Urls({QUrl::fromLocalFile(leased), FileUrl("small.png", small)}).Put();
    {
        Deadline deadline(CallLimit, [holder] { fcntl(holder, F_SETLEASE, F_UNLCK); });
        ExpectIdentity(client, 1);
        const QPixmap pasted = PastePixmap(client);
        EXPECT_TRUE(deadline.Finish()) << "the paste waited for the lease holder";
        EXPECT_EQ(Pixels(pasted), Pixels(small));
    }
    fcntl(holder, F_SETLEASE, F_UNLCK);
    ::close(holder);
    sigaction(SIGIO, &previous, nullptr);
    EXPECT_EQ(Records(), std::vector<LogRecord>{Expected::FileNotOpened(leased.toStdString())});
}
#endif

} // namespace
} // namespace PhotoUtilTest

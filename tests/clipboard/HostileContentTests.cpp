// What another program may put on the clipboard to hurt the host: pictures
// that declare more pixels than anyone can hold, readers that throw, special
// files behind file names, and format names made to look like log records.
// The probe and the paste answer once, log once, and go on to what is usable.
#include "ClipboardTestSupport.h"

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"
#include "PhotoUtil/Log_p.h"
#include "support/LogCapture.h"
#include "support/ScopedDecodeBudget.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QStringList>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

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

LogRecord TooLarge(const char* size, const char* budget)
{
    return {"Clipboard/Clipboard", 150, google::GLOG_WARNING,
            std::string("Clipboard picture of ") + size + " pixels exceeds the decode budget of " + budget +
                " pixels; not decoded"};
}

LogRecord ReadFailed(const char* what)
{
    return {"Clipboard/Clipboard", 160, google::GLOG_WARNING, std::string("Clipboard read failed: ") + what};
}

void AppendU32(QByteArray& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

void AppendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    AppendU32(png, static_cast<uint32_t>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png.append(typed);
    AppendU32(png, Crc32(typed));
}

// A PNG that declares a size and holds one row of pixels: what a decoder would
// allocate for it is all the harm, so the header alone must refuse it.
QByteArray DeclaringPng(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendU32(header, width);
    AppendU32(header, height);
    header.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    AppendChunk(png, "IHDR", header);
    // qCompress gives a zlib stream behind a 4-byte length of its own.
    const QByteArray row(1 + 4 * static_cast<int>(width), '\0');
    AppendChunk(png, "IDAT", qCompress(row).mid(4));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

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

TEST_F(HostileContent, PrivatePngOverTheBudgetFallsBackToTheImageDataBesideIt)
{
    const ScopedDecodeBudget budget(64);
    Content().Data(PrivateTypeFor(ClientName, ClientNumber), Encode(nine, "PNG")).ImageData(QVariant(imageData)).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), ClipboardDataKind::Image);
    EXPECT_TRUE(Records().empty()) << "the probe decodes nothing";
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(imageData));
    EXPECT_EQ(Records(), std::vector<LogRecord>{TooLarge("9x9", "64")});
}

TEST_F(HostileContent, FileOverTheBudgetIsPassedOverForTheNextFile)
{
    const ScopedDecodeBudget budget(64);
    Content().Urls({FileUrl("nine.png", nine), FileUrl("small.png", small)}).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(small));
    EXPECT_EQ(Records(), std::vector<LogRecord>{TooLarge("9x9", "64")});
}

TEST_F(HostileContent, PictureWithinTheBudgetPastesAsBefore)
{
    const ScopedDecodeBudget budget(81);
    Content().Data(PrivateTypeFor(ClientName, ClientNumber), Encode(nine, "PNG")).ImageData(QVariant(imageData)).Put();
    ExpectIdentity(client, 1);
    EXPECT_EQ(Pixels(PastePixmap(client)), Pixels(nine));
    EXPECT_TRUE(Records().empty());
}

// 30000x30000 would take 3.4 GiB as 32-bit pixels; the file is under 200 bytes.
TEST_F(HostileContent, DefaultBudgetRefusesAPictureDeclaring30000Squared)
{
    const QByteArray bomb = DeclaringPng(30000, 30000);
    const std::vector<LogRecord> refused{TooLarge("30000x30000", "268435456")};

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
    EXPECT_EQ(Records(), (std::vector<LogRecord>{ReadFailed("std::bad_alloc"), ReadFailed("std::bad_alloc")}));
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
    EXPECT_EQ(Records(), std::vector<LogRecord>{ReadFailed("claimed 2147483647 bytes")});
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
    EXPECT_EQ(records.front(), (LogRecord{"Clipboard/Clipboard", 47, google::GLOG_INFO,
                                          "evil\\nE1224 ClipWrapper:12] Unable to access clipboard\\x1b[31m"}));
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

} // namespace
} // namespace PhotoUtilTest

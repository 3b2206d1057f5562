// Probing and pasting against clipboard owners that misbehave on purpose
// (hostile_owner.py): no answer at all, TARGETS and nothing more, an owner
// that dies, a stalled or inflated INCR transfer, the wrong type, pictures
// that declare billions of pixels, file lists that name FIFOs, devices and
// directories, and type names written to fool a log reader. Each call must
// return with exactly one answer to the client, and the owner's request
// counts show how often the library asked.
#include "HostileOwner.h"
#include "OpenWatch.h"
#include "X11Suite.h"
#include "clipboard/HandMadePictures.h"

#include "support/ExpectedRecords.h"
#include "support/LogCapture.h"
#include "support/ProcessMemory.h"
#include "support/ScopedDecodeBudget.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace PhotoUtilTest {
namespace {

using ::testing::_;
using ::testing::AnyNumber;
using ::testing::Return;
using Vexaro::PhotoUtil::SceneItemsMimeType;

const QString Png = QStringLiteral("image/png");
const QString UriList = QStringLiteral("text/uri-list");
const QString Targets = QStringLiteral("TARGETS");
const QString Marker = QStringLiteral("application/x-photoutil-test-marker");

constexpr uint64_t DefaultBudget = uint64_t{1} << 28;
constexpr const char* Source = "Clipboard/Clipboard";
constexpr int FormatNameLine = 47;
constexpr int TooLargeLine = 150;
constexpr int ReadFailedLine = 160;

std::vector<LogRecord> RecordsAt(const std::vector<LogRecord>& records, int line)
{
    std::vector<LogRecord> found;
    for (const LogRecord& record : records) {
        if (record.source == Source && record.line == line) {
            found.push_back(record);
        }
    }
    return found;
}

// Requests for picture data: anything but TARGETS, the list of file names and
// the scene items.
int PictureRequests(const HostileOwner& owner)
{
    int count = 0;
    for (const auto& [target, requests] : owner.Counts()) {
        if (target != Targets && target != UriList && target != SceneItemsMimeType) {
            count += requests;
        }
    }
    return count;
}

// Bytes this process has read through read(2) and its kin, sockets included.
qint64 BytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

QByteArray UriLine(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "\r\n";
}

struct PasteOutcome
{
    int pixmaps = 0;
    int sceneItems = 0;
    QPixmap pixmap;
    std::string items;

    int Callbacks() const { return pixmaps + sceneItems; }
};

class HostileOwnerTest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        picturePath = folder.Save(QStringLiteral("picture.png"), picture, "PNG");
        ASSERT_FALSE(picturePath.isEmpty());
    }

    void TearDown() override { owner.Stop(); }

    static QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

    static bool TakeClipboard() { return PhotoUtilTest::TakeClipboard(Marker); }

    // A fresh owner for each call: Qt keeps an owner's TARGETS once it has
    // them, so a second call against the same owner would not ask again.
    void StartOwner(const OwnerSetup& setup)
    {
        owner.Stop();
        ASSERT_TRUE(TakeClipboard()) << "this process could not take the clipboard";
        const QString problem = owner.Start(setup, folder.Path(QString()));
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ClearRecords();
    }

    void ExpectIdentity()
    {
        EXPECT_CALL(client, GetApplicationName()).Times(AnyNumber()).WillRepeatedly(Return(ClientName));
        EXPECT_CALL(client, GetApplicationNumber()).Times(AnyNumber()).WillRepeatedly(Return(ClientNumber));
    }

    // The answer of one probe; the strict client fails the test on any second answer.
    ClipboardDataKind Probe()
    {
        ExpectIdentity();
        return PhotoUtilTest::Probe(client);
    }

    PasteOutcome Paste()
    {
        ExpectIdentity();
        PasteOutcome outcome;
        EXPECT_CALL(client, OnClipboardPixmap(_)).Times(AnyNumber()).WillRepeatedly([&](const QPixmap& pixmap) {
            ++outcome.pixmaps;
            outcome.pixmap = pixmap;
        });
        EXPECT_CALL(client, OnClipboardSceneItems(_)).Times(AnyNumber()).WillRepeatedly([&](const std::string& items) {
            ++outcome.sceneItems;
            outcome.items = items;
        });
        Vexaro::PhotoUtil::GetClipboardData(client, converter);
        ::testing::Mock::VerifyAndClearExpectations(&client);
        return outcome;
    }

    // Expects a pasted pixmap with the pixels of the test's picture.
    void ExpectThePicture(const PasteOutcome& pasted)
    {
        EXPECT_EQ(pasted.Callbacks(), 1);
        ASSERT_EQ(pasted.pixmaps, 1);
        ASSERT_FALSE(pasted.pixmap.isNull());
        EXPECT_EQ(Pixels(pasted.pixmap.toImage()), Pixels(picture));
    }

    void ExpectNullPixmap(const PasteOutcome& pasted)
    {
        EXPECT_EQ(pasted.Callbacks(), 1);
        EXPECT_EQ(pasted.pixmaps, 1);
        EXPECT_TRUE(pasted.pixmap.isNull());
    }

    TestFolder folder;
    HostileOwner owner;
    StrictClient client;
    const Vexaro::Util::ImageUtils converter;
    const QImage picture = MakePattern(12, 7);
    QString picturePath;
};

// --- owners that never deliver ----------------------------------------------

struct StubbornCase
{
    const char* name;
    const char* mode;
    QStringList targets; // the answer to TARGETS; empty: the owner's default
    QStringList hostile; // the targets huge-incr or wrong-type apply to; empty: all but TARGETS
    bool offersPicture;  // the test's PNG is offered as image/png
    qint64 claim;        // huge-incr's claimed size; 0: 0x7FFFFFF0
    ClipboardDataKind probe;
    int probeRequests;     // in all, at most
    int pasteRequests;     // in all, at most
    int probeReadFailures; // "Clipboard read failed" records
    int pasteReadFailures;
};

void PrintTo(const StubbornCase& c, std::ostream* out)
{
    *out << c.name;
}

const QStringList ThreePictureTypes{Png, QStringLiteral("image/bmp"), QStringLiteral("image/jpeg"), Targets};
const QStringList FileListAndPictures{UriList, Png, QStringLiteral("image/bmp"), Targets};

// Qt 5's INCR reader reserves the size an owner claims at once, and throws
// std::bad_alloc for 2 GB; Qt 6's grows its buffer as data comes, so it throws
// nothing and the stalled transfer simply ends empty.
constexpr int IncrClaimThrows = QT_VERSION < QT_VERSION_CHECK(6, 0, 0) ? 1 : 0;

// One owner a row: name, mode, TARGETS answer, hostile targets, offers the
// picture, claim; then the probe's answer, the most requests of the probe and
// of the paste, and the read failures logged by each.
// clang-format off
const StubbornCase StubbornCases[] = {
    {"Silent",                          "silent",         {}, {}, false, 0,
     ClipboardDataKind::NoData,     1, 2, 0, 0},
    {"DiesOnTheFirstRequest",           "die-on-request", {}, {}, false, 0,
     ClipboardDataKind::NoData,     1, 2, 0, 0},
    {"OnlyTargetsOfThreePictureTypes",  "targets-only",   ThreePictureTypes, {}, false, 0,
     ClipboardDataKind::Image,      1, 2, 0, 0},
    // Scene items that never came are no scene items: a null pixmap.
    {"OnlyTargetsSceneItemsFirst",      "targets-only",   {SceneItemsMimeType, Png, UriList, Targets}, {}, false, 0,
     ClipboardDataKind::SceneItems, 1, 2, 0, 0},
    {"OnlyTargetsOurPrivateType",       "targets-only",   {OwnPrivateType, Png, Targets}, {}, false, 0,
     ClipboardDataKind::Image,      1, 2, 0, 0},
    // The probe reads the file list to look its files up: one request more.
    {"OnlyTargetsWithAFileList",        "targets-only",   FileListAndPictures, {}, false, 0,
     ClipboardDataKind::Image,      2, 2, 0, 0},
    {"StallsAnIncrTransfer",            "stall-incr",     {}, {}, true, 0,
     ClipboardDataKind::Image,      1, 2, 0, 0},
    {"DiesDuringAnIncrTransfer",        "die-incr",       {}, {}, true, 0,
     ClipboardDataKind::Image,      1, 2, 0, 0},
    {"ClaimsTwoGigabytesForAPicture",   "huge-incr",      {Png, Targets}, {}, false, 0,
     ClipboardDataKind::Image,      1, 2, 0, IncrClaimThrows},
    {"ClaimsTwoGigabytesForSceneItems", "huge-incr",      {SceneItemsMimeType, Targets}, {}, false, 0,
     ClipboardDataKind::SceneItems, 1, 2, 0, IncrClaimThrows},
    {"ClaimsTwoGigabytesForTheTargets", "huge-incr",      {Png, Targets}, {Targets}, false, 0,
     ClipboardDataKind::NoData,     1, 2, IncrClaimThrows, IncrClaimThrows},
    // 2^31 reads as a negative size: nothing is reserved and the transfer stalls.
    {"ClaimsTwoToTheThirtyFirstBytes",  "huge-incr",      {Png, Targets}, {}, false, qint64{1} << 31,
     ClipboardDataKind::Image,      1, 2, 0, 0},
    {"AnswersAPictureWithIntegers",     "wrong-type",     {Png, Targets}, {}, false, 0,
     ClipboardDataKind::Image,      1, 2, 0, 0},
    {"AnswersTargetsWithIntegers",      "wrong-type",     {Png, Targets}, {Targets}, false, 0,
     ClipboardDataKind::NoData,     1, 2, 0, 0},
};
// clang-format on

class StubbornOwner : public HostileOwnerTest, public ::testing::WithParamInterface<StubbornCase>
{
protected:
    OwnerSetup RowOwner() const
    {
        const StubbornCase& c = GetParam();
        OwnerSetup setup;
        setup.mode = QString::fromLatin1(c.mode);
        if (!c.targets.isEmpty()) {
            setup.targets = c.targets;
        }
        if (!c.hostile.isEmpty()) {
            setup.hostile = c.hostile;
        }
        if (c.offersPicture) {
            setup.offers.append({Png, picturePath});
        }
        setup.claim = c.claim;
        return setup;
    }
};

TEST_P(StubbornOwner, EveryCallAnswersOnceAndAsksLittle)
{
    const StubbornCase& c = GetParam();

    StartOwner(RowOwner());
    EXPECT_EQ(Probe(), c.probe);
    // A probe decides from the list of types: it asks for it once and for no picture.
    EXPECT_EQ(owner.Count(Targets), 1) << owner.DescribeCounts().toStdString();
    EXPECT_EQ(PictureRequests(owner), 0) << owner.DescribeCounts().toStdString();
    EXPECT_LE(owner.Total(), c.probeRequests) << owner.DescribeCounts().toStdString();
    std::vector<LogRecord> records = Records();
    const std::vector<LogRecord> probeFailures = RecordsAt(records, ReadFailedLine);
    EXPECT_EQ(probeFailures.size(), static_cast<size_t>(c.probeReadFailures)) << ::testing::PrintToString(records);
    EXPECT_TRUE(RecordsAt(records, TooLargeLine).empty());

    StartOwner(RowOwner());
    const PasteOutcome pasted = Paste();
    ExpectNullPixmap(pasted);
    EXPECT_EQ(pasted.sceneItems, 0) << "scene items that never came are no scene items";
    EXPECT_EQ(owner.Count(Targets), 1) << owner.DescribeCounts().toStdString();
    EXPECT_LE(owner.Total(), c.pasteRequests) << owner.DescribeCounts().toStdString();
    records = Records();
    const std::vector<LogRecord> pasteFailures = RecordsAt(records, ReadFailedLine);
    EXPECT_EQ(pasteFailures.size(), static_cast<size_t>(c.pasteReadFailures)) << ::testing::PrintToString(records);
    for (const LogRecord& failure : probeFailures) {
        EXPECT_EQ(failure.severity, google::GLOG_WARNING);
        EXPECT_THAT(failure.text, ::testing::StartsWith("Clipboard read failed: "));
    }
    for (const LogRecord& failure : pasteFailures) {
        EXPECT_EQ(failure.severity, google::GLOG_WARNING);
        EXPECT_THAT(failure.text, ::testing::StartsWith("Clipboard read failed: "));
    }
    EXPECT_TRUE(RecordsAt(records, TooLargeLine).empty());
}

INSTANTIATE_TEST_SUITE_P(Owners, StubbornOwner, ::testing::ValuesIn(StubbornCases),
                         [](const ::testing::TestParamInfo<StubbornCase>& info) { return info.param.name; });

// --- pictures that declare too many pixels ------------------------------------

struct Bomb
{
    int width;
    int height;
    int bits;
};

enum class Way
{
    AsPng,     // the bytes as image/png
    AsIcon,    // the bytes as image/x-icon and image/ico (the type Qt reads icons under)
    AsPrivate, // the bytes as this client's private pixmap
    AsFile,    // a file named in text/uri-list
};

struct BombCase
{
    const char* name;
    Bomb bomb;
    Way way;
    // A usable picture after it: image/png beside the private type, a second
    // file after the first.
    bool fallback;
    // The budget in force; 0: the default.
    uint64_t budget;
    // The PNG inside an icon whose directory says 256x256.
    bool inIcon = false;
};

void PrintTo(const BombCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr Bomb Grey23000{23000, 23000, 8};
constexpr Bomb Grey30000{30000, 30000, 8};
constexpr Bomb Mono100000{100000, 100000, 1};
constexpr Bomb Small{64, 48, 8};

const BombCase BombCases[] = {
    {"Png23000", Grey23000, Way::AsPng, false, 0},
    {"Png30000", Grey30000, Way::AsPng, false, 0},
    {"Png100000OneBit", Mono100000, Way::AsPng, false, 0},
    {"Private23000", Grey23000, Way::AsPrivate, false, 0},
    {"Private30000", Grey30000, Way::AsPrivate, false, 0},
    {"Private100000OneBit", Mono100000, Way::AsPrivate, false, 0},
    {"Private30000ThenPng", Grey30000, Way::AsPrivate, true, 0},
    {"File23000", Grey23000, Way::AsFile, false, 0},
    {"File30000", Grey30000, Way::AsFile, false, 0},
    {"File100000OneBit", Mono100000, Way::AsFile, false, 0},
    {"File30000ThenAnotherFile", Grey30000, Way::AsFile, true, 0},
    {"SmallPngOverALoweredBudget", Small, Way::AsPng, false, 1000},
    {"SmallFileOverALoweredBudgetThenAnotherFile", Small, Way::AsFile, true, 3000},
    // Containers: the picture inside is measured, not the directory's 256x256.
    {"IconOfPng23000AsPng", Grey23000, Way::AsPng, false, 0, true},
    {"IconOfPng23000AsIcon", Grey23000, Way::AsIcon, false, 0, true},
    {"IconOfPng23000AsFileNamedPng", Grey23000, Way::AsFile, false, 0, true},
    {"IconOfPng30000AsFileThenAnotherFile", Grey30000, Way::AsFile, true, 0, true},
};

class PictureBomb : public HostileOwnerTest, public ::testing::WithParamInterface<BombCase>
{
protected:
    // The pictures are made once: each is a valid PNG of zeros, about a megabyte.
    static void SetUpTestSuite() { s_bombs = new QTemporaryDir; }
    static void TearDownTestSuite()
    {
        delete s_bombs;
        s_bombs = nullptr;
    }

    static QString BombFile(const Bomb& bomb)
    {
        const QString path =
            s_bombs->filePath(QStringLiteral("bomb-%1x%2x%3.png").arg(bomb.width).arg(bomb.height).arg(bomb.bits));
        if (!QFile::exists(path)) {
            const ProcessOutcome made =
                RunWhileServing(QStringLiteral(PHOTOUTIL_TEST_PYTHON),
                                {QStringLiteral(PHOTOUTIL_PNG_BOMB), QString::number(bomb.width),
                                 QString::number(bomb.height), QString::number(bomb.bits), path});
            EXPECT_TRUE(made.finished && made.exitCode == 0) << made.Describe().toStdString();
        }
        return path;
    }

    // The bomb as the one entry of an icon whose directory lists it as 256x256.
    static QString IconFile(const Bomb& bomb)
    {
        const QString path = BombFile(bomb) + QStringLiteral(".ico");
        if (!QFile::exists(path)) {
            QFile png(BombFile(bomb));
            QFile icon(path);
            EXPECT_TRUE(png.open(QIODevice::ReadOnly) && icon.open(QIODevice::WriteOnly));
            EXPECT_GT(icon.write(IconAround(png.readAll(), 0, 0)), 0);
        }
        return path;
    }

    static QTemporaryDir* s_bombs;
};

QTemporaryDir* PictureBomb::s_bombs = nullptr;

TEST_P(PictureBomb, IsMeasuredAndRefusedWithoutDecoding)
{
    const BombCase& c = GetParam();
    const uint64_t budget = c.budget != 0 ? c.budget : DefaultBudget;
    const ScopedDecodeBudget scopedBudget(budget);
    ASSERT_EQ(Vexaro::PhotoUtil::ClipboardDecodeBudget(), budget);

    const QString bomb = c.inIcon ? IconFile(c.bomb) : BombFile(c.bomb);
    ASSERT_TRUE(QFile::exists(bomb));
    // For the file list: a copy named .png in the test's folder, then the picture.
    const QString bombCopy = folder.Path(QStringLiteral("bomb.png"));
    OwnerSetup setup;
    setup.mode = QStringLiteral("serve");
    QString bombType;
    switch (c.way) {
    case Way::AsPng:
        bombType = Png;
        setup.offers.append({Png, bomb});
        break;
    case Way::AsIcon:
        bombType = QStringLiteral("image/ico");
        setup.offers.append({QStringLiteral("image/x-icon"), bomb});
        setup.offers.append({bombType, bomb});
        break;
    case Way::AsPrivate:
        bombType = OwnPrivateType;
        setup.offers.append({OwnPrivateType, bomb});
        if (c.fallback) {
            setup.offers.append({Png, picturePath});
        }
        break;
    case Way::AsFile: {
        ASSERT_TRUE(QFile::copy(bomb, bombCopy));
        QByteArray list = UriLine(bombCopy);
        if (c.fallback) {
            list += UriLine(picturePath);
        }
        setup.offers.append({UriList, folder.Write(QStringLiteral("list.txt"), list)});
        break;
    }
    }

    StartOwner(setup);
    EXPECT_EQ(Probe(), ClipboardDataKind::Image);
    EXPECT_EQ(owner.Count(Targets), 1) << owner.DescribeCounts().toStdString();
    if (!bombType.isEmpty()) {
        EXPECT_EQ(owner.Count(bombType), 0)
            << "a probe decodes nothing, so it asks for no picture: " << owner.DescribeCounts().toStdString();
    }
    EXPECT_TRUE(RecordsAt(Records(), TooLargeLine).empty()) << ::testing::PrintToString(Records());

    StartOwner(setup);
    // Decoding even the smallest of them would take 500 MiB of pixels.
    ASSERT_TRUE(ResetPeakResident());
    const int64_t residentBefore = ProcessStatusKiB("VmRSS");
    const PasteOutcome pasted = Paste();
    const int64_t peakGrowthKiB = ProcessStatusKiB("VmHWM") - residentBefore;
    EXPECT_LT(peakGrowthKiB, 128 * 1024) << "the paste's memory grew by " << peakGrowthKiB << " KiB";
    if (c.fallback) {
        ExpectThePicture(pasted);
    } else {
        ExpectNullPixmap(pasted);
    }
    EXPECT_EQ(owner.Count(Targets), 1) << owner.DescribeCounts().toStdString();
    const std::vector<LogRecord> records = Records();
    const LogRecord expected = Expected::PictureTooLarge(c.bomb.width, c.bomb.height, budget);
    EXPECT_THAT(RecordsAt(records, TooLargeLine), ::testing::ElementsAre(expected))
        << ::testing::PrintToString(records);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureBomb, ::testing::ValuesIn(BombCases),
                         [](const ::testing::TestParamInfo<BombCase>& info) { return info.param.name; });

// --- file lists that name what must never be opened -----------------------------

struct FileListCase
{
    const char* name;
    // What the list holds, in order: FIFO, DEVICE (the link to /dev/zero),
    // NODE (a device node of the test's own), DIR, SPARSE (4 GiB of nothing),
    // MANY (100,000 names of all the above and of missing files), HUGE
    // (about 50 MB of names of missing files), PICTURE (a usable PNG).
    std::vector<const char*> entries;
    ClipboardDataKind probe;
    bool pastesThePicture;
};

void PrintTo(const FileListCase& c, std::ostream* out)
{
    *out << c.name;
}

const FileListCase FileListCases[] = {
    {"FifoDeviceDirectorySparseThenPicture",
     {"FIFO", "DEVICE", "NODE", "DIR", "SPARSE", "PICTURE"},
     ClipboardDataKind::Image,
     true},
    {"FifoDeviceAndDirectoryOnly", {"FIFO", "DEVICE", "NODE", "DIR"}, ClipboardDataKind::NoData, false},
    {"SparseFileOnly", {"SPARSE"}, ClipboardDataKind::Image, false},
    {"HundredThousandNamesThenPicture", {"MANY", "PICTURE"}, ClipboardDataKind::Image, true},
    {"FiftyMegabytesOfNamesThenPicture", {"HUGE", "PICTURE"}, ClipboardDataKind::Image, true},
};

class HostileFileList : public HostileOwnerTest, public ::testing::WithParamInterface<FileListCase>
{
protected:
    void SetUp() override
    {
        HostileOwnerTest::SetUp();
        ASSERT_TRUE(watch.IsValid());
        fifo = folder.Path(QStringLiteral("pipe.png"));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        device = folder.Path(QStringLiteral("zero.png"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
        // /dev/zero itself is not watched: anything on the machine may open it.
        // A node of our own for the same device can only be opened through our names.
        node = folder.Path(QStringLiteral("node"));
        if (mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
            nodeLink = folder.Path(QStringLiteral("node.png"));
            ASSERT_TRUE(QFile::link(node, nodeLink));
        } else {
            node.clear();
        }
        directory = folder.Path(QStringLiteral("x.png"));
        ASSERT_TRUE(QDir().mkpath(directory));
        sparse = folder.Path(QStringLiteral("big.png"));
        QFile big(sparse);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64{4} << 30));
        big.close();
        for (const QString& path : {fifo, directory, sparse, picturePath}) {
            ASSERT_TRUE(watch.Add(path)) << path.toStdString();
        }
        if (!node.isEmpty()) {
            ASSERT_TRUE(watch.Add(node));
        }
    }

    QByteArray List(const std::vector<const char*>& entries) const
    {
        QByteArray list;
        for (const std::string entry : entries) {
            if (entry == "FIFO") {
                list += UriLine(fifo);
            } else if (entry == "DEVICE") {
                list += UriLine(device);
            } else if (entry == "NODE") {
                list += nodeLink.isEmpty() ? QByteArray() : UriLine(nodeLink);
            } else if (entry == "DIR") {
                list += UriLine(directory);
            } else if (entry == "SPARSE") {
                list += UriLine(sparse);
            } else if (entry == "PICTURE") {
                list += UriLine(picturePath);
            } else if (entry == "MANY") {
                const QByteArray cycle[] = {UriLine(fifo), UriLine(device), UriLine(directory),
                                            nodeLink.isEmpty() ? UriLine(fifo) : UriLine(nodeLink)};
                for (int i = 0; i < 100000; ++i) {
                    list += i % 5 == 4 ? UriLine(folder.Path(QStringLiteral("missing-%1.png").arg(i))) : cycle[i % 5];
                }
            } else if (entry == "HUGE") {
                // 1 KiB a name, 50 MiB in all.
                const QString padding = QStringLiteral("d").repeated(200);
                for (int i = 0; list.size() < (50 << 20); ++i) {
                    QByteArray line = UriLine(QStringLiteral("/nonexistent/%1/%1/%1/%1/%2.png").arg(padding).arg(i));
                    line.insert(line.size() - 6, QByteArray(1024 - line.size(), 'e'));
                    list += line;
                }
            }
        }
        return list;
    }

    OpenWatch watch;
    QString fifo;
    QString device;
    QString node;
    QString nodeLink;
    QString directory;
    QString sparse;
};

TEST_P(HostileFileList, NothingButRegularFilesIsOpened)
{
    const FileListCase& c = GetParam();
    const QByteArray list = List(c.entries);
    OwnerSetup setup;
    setup.mode = QStringLiteral("serve");
    setup.offers.append({UriList, folder.Write(QStringLiteral("list.txt"), list)});

    StartOwner(setup);
    watch.TakeOpened();
    EXPECT_EQ(Probe(), c.probe);
    EXPECT_EQ(owner.Count(Targets), 1) << owner.DescribeCounts().toStdString();
    // A probe looks files up and opens none, not even the picture.
    EXPECT_THAT(watch.TakeOpened(), ::testing::IsEmpty());

    StartOwner(setup);
    watch.TakeOpened();
    const qint64 readBefore = BytesReadSoFar();
    const PasteOutcome pasted = Paste();
    const qint64 read = BytesReadSoFar() - readBefore;
    if (c.pastesThePicture) {
        ExpectThePicture(pasted);
    } else {
        ExpectNullPixmap(pasted);
    }
    EXPECT_EQ(owner.Count(Targets), 1) << owner.DescribeCounts().toStdString();
    QStringList opened = watch.TakeOpened();
    // The watch sees opens: the picture that was pasted was opened.
    EXPECT_EQ(opened.contains(picturePath), c.pastesThePicture) << opened.join(' ').toStdString();
    opened.removeAll(sparse);
    opened.removeAll(picturePath);
    EXPECT_THAT(opened, ::testing::IsEmpty()) << "only regular files are opened";
    // The list comes over the X connection; the 4 GiB file is not read through.
    ASSERT_GE(readBefore, 0);
    EXPECT_LT(read, list.size() + (qint64{64} << 20));
}

INSTANTIATE_TEST_SUITE_P(Lists, HostileFileList, ::testing::ValuesIn(FileListCases),
                         [](const ::testing::TestParamInfo<FileListCase>& info) { return info.param.name; });

// --- type names written to fool a log reader ------------------------------------

TEST_F(HostileOwnerTest, FormatNamesAreLoggedOneLineEachWithControlsEscaped)
{
    // Latin-1, as X atom names are: Qt reads the byte 0x9B as U+009B, a C1 control.
    const QString forged = QStringLiteral("evil\nE1224 ClipWrapper:12] Unable to access clipboard\x1b[31m");
    const QString controls = QString::fromLatin1("bell\x07 del\x7f csi\x9b"
                                                 "31m end");
    OwnerSetup setup;
    setup.mode = QStringLiteral("serve");
    const QString items = folder.Write(QStringLiteral("items"), QByteArray("items"));
    setup.offers = {{SceneItemsMimeType, items}, {forged, items}, {controls, items}};
    setup.targets = QStringList{SceneItemsMimeType, forged, controls, Targets};

    StartOwner(setup);
    SetVerbosity(30);
    EXPECT_EQ(Probe(), ClipboardDataKind::SceneItems);
    EXPECT_EQ(owner.Count(Targets), 1) << owner.DescribeCounts().toStdString();

    const std::vector<LogRecord> records = Records();
    std::vector<std::string> names;
    for (const LogRecord& record : RecordsAt(records, FormatNameLine)) {
        EXPECT_EQ(record.severity, google::GLOG_INFO);
        EXPECT_EQ(record.text.find_first_of("\n\r\x1b\x07\x7f"), std::string::npos) << record.text;
        EXPECT_EQ(record.text.find("\xc2\x9b"), std::string::npos) << record.text;
        names.push_back(record.text);
    }
    EXPECT_THAT(names, ::testing::ElementsAre(SceneItemsMimeType.toStdString(),
                                              "evil\\nE1224 ClipWrapper:12] Unable to access clipboard\\x1b[31m",
                                              "bell\\x07 del\\x7f csi\\u009b31m end", "TARGETS"))
        << ::testing::PrintToString(records);
}

} // namespace
} // namespace PhotoUtilTest

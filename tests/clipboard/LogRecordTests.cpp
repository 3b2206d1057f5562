// The verbose records of the probe and the paste, at and below their levels.
#include "ClipboardTestSupport.h"

#include "support/ExpectedRecords.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace PhotoUtilTest {
namespace {

// Both constants are defined ahead of RecordCases, which copies them while the constants of this
// file are initialised from top to bottom. Below the table they would be copied before they are
// constructed.
const LogRecord Unsupported = Expected::UnsupportedData();
const LogRecord NotValid = Expected::DataNotValid();
using Expected::FormatName;

enum class Operation
{
    Probe,
    Paste,
};

// One run of the probe or the paste: fill prepares the clipboard, verbosity is set before the
// operation, and expected is the complete list of records in order. An empty list asserts silence.
struct RecordCase
{
    const char* name;
    void (*fill)();
    Operation operation;
    int verbosity;
    std::vector<LogRecord> expected;
};

void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.name;
}

void Nothing() {}

void ThreeFormats()
{
    // The last one settles the probe; the order is Qt's.
    Content()
        .Data(QStringLiteral("text/plain"), "a")
        .Data(QString::fromUtf8("application/x-\xc3\xa4-format"), "b")
        .SceneItems("items")
        .Put();
}

// The single byte "x" is no picture and there is no image data beside it, so the format is listed
// but yields nothing. The table expects one Unsupported record from the probe and two from the
// paste.
void PreferredFormatWithoutImageData()
{
    Content().Data(QStringLiteral("application/x-qt-windows-mime;value=\"PNG\""), "x").Put();
}

void ImageDataOnly()
{
    Content().ImageData(QVariant(QImage(2, 2, QImage::Format_RGB32))).Put();
}

// Levels come in pairs around a threshold: the empty probe writes two records at 20 and none at
// 19, and the format names appear at 30 but not at 29.
const RecordCase RecordCases[] = {
    {"EmptyProbeAt20", Nothing, Operation::Probe, 20, {Unsupported, NotValid}},
    {"EmptyProbeAt29", Nothing, Operation::Probe, 29, {Unsupported, NotValid}},
    {"EmptyProbeAt19", Nothing, Operation::Probe, 19, {}},
    {"EmptyProbeAt0", Nothing, Operation::Probe, 0, {}},
    {"EmptyPasteAt20", Nothing, Operation::Paste, 20, {Unsupported}},
    {"EmptyPasteAt19", Nothing, Operation::Paste, 19, {}},
    {"FormatsAt30",
     ThreeFormats,
     Operation::Probe,
     30,
     {FormatName("text/plain"), FormatName("application/x-\xc3\xa4-format"),
      FormatName("application/x-vexaro-pe-scene-items")}},
    {"FormatsAt29", ThreeFormats, Operation::Probe, 29, {}},
    // Only the probe lists the formats.
    {"FormatsNotListedByThePaste", ThreeFormats, Operation::Paste, 30, {}},
    {"PreferredFormatWithoutImageDataAskedTwice",
     PreferredFormatWithoutImageData,
     Operation::Paste,
     20,
     {Unsupported, Unsupported}},
    {"PreferredFormatWithoutImageDataProbeAt30",
     PreferredFormatWithoutImageData,
     Operation::Probe,
     30,
     {FormatName("application/x-qt-windows-mime;value=\"PNG\""), Unsupported, NotValid}},
    {"ImageDataProbe", ImageDataOnly, Operation::Probe, 20, {}},
    {"ImageDataPaste", ImageDataOnly, Operation::Paste, 20, {}},
};

class ClipboardRecords : public LogCaptureTest, public ::testing::WithParamInterface<RecordCase>
{
protected:
    // Clearing comes before filling because Nothing puts no content of its own, and the empty
    // cases would otherwise see what an earlier test left.
    void SetUp() override
    {
        ClearClipboard();
        GetParam().fill();
    }
    void TearDown() override { ClearClipboard(); }
};

TEST_P(ClipboardRecords, ExactlyTheseRecordsInThisOrder)
{
    const RecordCase& c = GetParam();
    SetVerbosity(c.verbosity);
    ::testing::NiceMock<MockClipboardUser> client;
    // A nice mock with default answers accepts the identity questions and the callbacks in
    // whatever number they come, so a case can fail only by its records.
    ON_CALL(client, GetApplicationName()).WillByDefault(::testing::Return(ClientName));
    ON_CALL(client, GetApplicationNumber()).WillByDefault(::testing::Return(ClientNumber));
    if (c.operation == Operation::Probe) {
        Vexaro::PhotoUtil::CheckClipboardHasData(client);
    } else {
        const Vexaro::Util::ImageUtils converter;
        Vexaro::PhotoUtil::GetClipboardData(client, converter);
    }
    // Comparing whole vectors catches a missing, an additional and a reordered record alike.
    EXPECT_EQ(Records(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Verbosity, ClipboardRecords, ::testing::ValuesIn(RecordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

class QuietOperations : public LogCaptureTest
{
protected:
    void TearDown() override { ClearClipboard(); }
};

TEST_F(QuietOperations, CopyAndSubscriptionWriteNoRecord)
{
    // Well above the 20 and 30 at which the table's records appear, so silence here is not a
    // matter of level.
    SetVerbosity(100);
    ::testing::NiceMock<MockClipboardUser> client;
    ON_CALL(client, GetApplicationName()).WillByDefault(::testing::Return(ClientName));
    int changes = 0;
    const QMetaObject::Connection connection =
        Vexaro::PhotoUtil::SubscribeOnClipboardDataChanged([&changes] { ++changes; });
    Vexaro::PhotoUtil::CopyToClipboard(client, std::string("items"));
    const QPixmap pixmap = QPixmap::fromImage(QImage(3, 3, QImage::Format_RGB32));
    Vexaro::PhotoUtil::CopyToClipboard(client, pixmap, pixmap);
    Vexaro::PhotoUtil::CopyToClipboard(client, QPixmap(), pixmap);
    // The callback holds a reference to the local counter, so the connection ends before that
    // counter goes out of scope.
    QObject::disconnect(connection);
    // Three copies but two changes: the scene items and the first pair of pixmaps count, while the
    // copy whose first pixmap is null leaves the clipboard alone.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Records(), std::vector<LogRecord>());
}

} // namespace
} // namespace PhotoUtilTest

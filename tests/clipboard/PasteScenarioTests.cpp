// The probe and the paste over the same clipboard contents: each source alone,
// and the sources side by side where the two orders differ.
#include "ClipboardTestSupport.h"

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"
#include "fake/FakeNativeClipboard.h"
#include "support/ExpectedRecords.h"
#include "support/LogCapture.h"
#include "support/NativeBitmapBlocks.h"
#include "support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

namespace PhotoUtilTest {
namespace {

// The pictures of one scenario, each of its own size so a paste shows its source.
enum class Picture
{
    Null,
    Private,
    ImageData,
    File1,
    File2,
    Native,
    PreferredPng,
};

const QString PreferredNativeName = QStringLiteral("application/x-qt-windows-mime;value=\"PNG\"");

// Everything one scenario can put on the clipboard: the pictures, the files made from them, the Qt
// content and the optional fake native clipboard. A case's fill function only selects from it, and
// Expected maps the case's Picture back to the pixels to compare with.
struct Scene
{
    // The body runs after all members are initialised, so the folder and the pictures declared
    // further down are ready to be saved.
    Scene()
    {
        file1Url = QUrl::fromLocalFile(folder.Save(QStringLiteral("first.png"), file1, "PNG"));
        file2Url = QUrl::fromLocalFile(folder.Save(QStringLiteral("second.png"), file2, "PNG"));
        // The name and the first bytes look like a PNG, but the rest does not decode. The probe,
        // which loads nothing, is therefore expected to answer Image while the paste has to go on
        // to another source.
        brokenUrl = QUrl::fromLocalFile(folder.Write(QStringLiteral("broken.png"), "\x89PNG but no picture"));
        textUrl = QUrl::fromLocalFile(folder.Write(QStringLiteral("notes.txt"), "text"));
        missingUrl = QUrl::fromLocalFile(folder.Path(QStringLiteral("missing.png")));
        // A real directory with an image suffix, so that only the check for a regular file can
        // turn it down.
        QDir(folder.Path(QString())).mkdir(QStringLiteral("folder.png"));
        folderUrl = QUrl::fromLocalFile(folder.Path(QStringLiteral("folder.png")));
    }

    // Null, which has no picture, leaves the switch and gives a null QImage. The paste test
    // handles Null before it calls this.
    QImage Expected(Picture picture) const
    {
        switch (picture) {
        case Picture::Private:
            return privatePicture;
        case Picture::ImageData:
            return imageData;
        case Picture::File1:
            return file1;
        case Picture::File2:
            return file2;
        case Picture::Native:
            return nativePicture;
        case Picture::PreferredPng:
            return preferredPicture;
        case Picture::Null:
            break;
        }
        return {};
    }

    // The simulated Windows clipboard, installed on first use; without it the
    // platform's own native clipboard is in use, which here offers nothing.
    FakeNativeClipboard& Native()
    {
        // Created on demand, so a scenario that never touches the native side keeps the optional
        // empty. The tests use that to decide whether there are calls to count.
        if (!native) {
            native.emplace();
        }
        return *native;
    }
    void NativeBitmap() { Native().SetBlock(Vexaro::PhotoUtil::Native::CF_DIB_FORMAT, Dib32(nativePicture)); }
    // A 16-bit bitmap of the same size as the native picture, 3 by 6. The cases using it expect
    // the probe to report an image and the paste to pass over it.
    void NativeBitmapNotConverted()
    {
        Native().SetBlock(Vexaro::PhotoUtil::Native::CF_DIB_FORMAT,
                          Dib16(nativePicture.width(), nativePicture.height()));
    }

    // Stores the private picture as PNG under the type built from this client's name and number,
    // and returns the content so that a case can chain further formats.
    Content& OwnPrivatePixmap()
    {
        return content.Data(PrivateTypeFor(ClientName, ClientNumber), Encode(privatePicture, "PNG"));
    }

    // Declared first and so destroyed last: the files exist for as long as the URLs and the
    // content that name them.
    TestFolder folder;
    const QImage privatePicture = MakePattern(7, 2);
    const QImage imageData = MakePattern(6, 3, QImage::Format_RGB32);
    const QImage file1 = MakePattern(5, 4);
    const QImage file2 = MakePattern(4, 5, QImage::Format_RGB32);
    const QImage nativePicture = MakePattern(3, 6);
    // Translucent, as a Windows program's own PNG beside its bitmap is.
    const QImage preferredPicture = MakePattern(5, 4, QImage::Format_ARGB32);
    QUrl file1Url;
    QUrl file2Url;
    QUrl brokenUrl;
    QUrl textUrl;
    QUrl missingUrl;
    QUrl folderUrl;
    Content content;
    std::optional<ScopedFakeNativeClipboard> native;
};

// One clipboard content with both answers, since the probe and the paste may differ. The fill
// functions are plain function pointers, so the lambdas in the table cannot capture and take all
// they need from the scene.
struct ScenarioCase
{
    const char* name;
    void (*fill)(Scene& scene);
    ClipboardDataKind probe;
    Picture pixmap;                        // what a pixmap paste delivers
    // An empty string is still a delivery: SceneItemsEmpty expects the callback with no bytes,
    // whereas an unset value expects a pixmap callback.
    std::optional<std::string> sceneItems; // set when the paste delivers scene items instead
};

void PrintTo(const ScenarioCase& c, std::ostream* out)
{
    *out << c.name;
}

// Taken together the cases fix the paste's order: scene items, the client's own private pixmap,
// the preferred native format, files, the native bitmap, and last Qt's image data. Each "Beside"
// case puts two or more sources together to show which one wins, and the "FailsToLoad" and
// "NotConverted" cases show where the paste goes next.
const ScenarioCase Scenarios[] = {
    {"Empty", [](Scene&) {}, ClipboardDataKind::NoData, Picture::Null, {}},
    {"OtherProgramsText",
     [](Scene& s) { s.content.Data(QStringLiteral("text/plain"), "hello"); },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},

    // The suite's own formats.
    {"SceneItems", [](Scene& s) { s.content.SceneItems(QByteArray("scene", 5)); }, ClipboardDataKind::SceneItems,
     Picture::Null, std::string("scene")},
    {"SceneItemsEmpty", [](Scene& s) { s.content.SceneItems(QByteArray()); }, ClipboardDataKind::SceneItems,
     Picture::Null, std::string()},
    {"SceneItemsWithZeroBytes", [](Scene& s) { s.content.SceneItems(QByteArray("\0a\0\0b\0", 6)); },
     ClipboardDataKind::SceneItems, Picture::Null, std::string("\0a\0\0b\0", 6)},
    {"SceneItemsBesideImageData", [](Scene& s) { s.content.SceneItems("items").ImageData(QVariant(s.imageData)); },
     ClipboardDataKind::SceneItems, Picture::Null, std::string("items")},
    // The probe names the private pixmap first, the paste takes the scene items first.
    {"SceneItemsBesideOwnPrivatePixmap", [](Scene& s) { s.OwnPrivatePixmap().SceneItems("items"); },
     ClipboardDataKind::Image, Picture::Null, std::string("items")},
    {"OwnPrivatePixmap", [](Scene& s) { s.OwnPrivatePixmap(); }, ClipboardDataKind::Image, Picture::Private, {}},
    {"OwnPrivatePixmapBesideImageData",
     [](Scene& s) { s.OwnPrivatePixmap().ImageData(QVariant(s.imageData)); },
     ClipboardDataKind::Image,
     Picture::Private,
     {}},
    {"OwnPrivatePixmapBesideFile",
     [](Scene& s) { s.OwnPrivatePixmap().Urls({s.file1Url}); },
     ClipboardDataKind::Image,
     Picture::Private,
     {}},
    {"PrivateDataNotPngBesideImageData",
     [](Scene& s) {
         // The probe goes by the presence of the private type and the paste by its content: bytes
         // that do not decode send it on to the image data.
         s.content.Data(PrivateTypeFor(ClientName, ClientNumber), "not a png").ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"PrivateDataNotPngAlone",
     [](Scene& s) { s.content.Data(PrivateTypeFor(ClientName, ClientNumber), "not a png"); },
     ClipboardDataKind::Image,
     Picture::Null,
     {}},
    {"PrivateDataEmpty",
     [](Scene& s) { s.content.Data(PrivateTypeFor(ClientName, ClientNumber), QByteArray()); },
     ClipboardDataKind::Image,
     Picture::Null,
     {}},
    {"PrivatePixmapOfAnotherNumber",
     [](Scene& s) { s.content.Data(PrivateTypeFor(ClientName, ClientNumber + 1), Encode(s.privatePicture, "PNG")); },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},
    {"PrivatePixmapOfAnotherNameBesideImageData",
     [](Scene& s) {
         // The number matches but the name does not, so the private type is not this client's and
         // the image data is delivered instead.
         s.content.Data(PrivateTypeFor("Viewer", ClientNumber), Encode(s.privatePicture, "PNG"))
             .ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},

    // Files named by URLs.
    {"LocalFile", [](Scene& s) { s.content.Urls({s.file1Url}); }, ClipboardDataKind::Image, Picture::File1, {}},
    {"LocalFileBesideImageData",
     [](Scene& s) { s.content.Urls({s.file1Url}).ImageData(QVariant(s.imageData)); },
     ClipboardDataKind::Image,
     Picture::File1,
     {}},
    {"LocalhostFile",
     [](Scene& s) {
         // A file URL may name the local machine as its host. This one must be treated like the
         // URL with an empty host.
         QUrl url = s.file1Url;
         url.setHost(QStringLiteral("localhost"));
         s.content.Urls({url});
     },
     ClipboardDataKind::Image,
     Picture::File1,
     {}},
    {"TwoLoadableFiles",
     [](Scene& s) {
         s.content.Urls({s.file1Url, s.file2Url});
     },
     ClipboardDataKind::Image,
     Picture::File1,
     {}},
    {"FileThatFailsToLoadThenLoadable",
     [](Scene& s) {
         // A failed load does not end the search through the URLs: the second file is delivered.
         s.content.Urls({s.brokenUrl, s.file2Url});
     },
     ClipboardDataKind::Image,
     Picture::File2,
     {}},
    {"FileThatFailsToLoadAlone",
     [](Scene& s) { s.content.Urls({s.brokenUrl}); },
     ClipboardDataKind::Image,
     Picture::Null,
     {}},
    {"FileThatFailsToLoadBesideImageData",
     [](Scene& s) { s.content.Urls({s.brokenUrl}).ImageData(QVariant(s.imageData)); },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    // Only regular files count: a folder is no picture, even by its name.
    {"FolderNamedLikeAnImage",
     [](Scene& s) { s.content.Urls({s.folderUrl}); },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},
    {"NotAnImageThenLoadable",
     [](Scene& s) {
         // The text file is passed over by the probe as well, which still answers Image because of
         // the second URL.
         s.content.Urls({s.textUrl, s.file2Url});
     },
     ClipboardDataKind::Image,
     Picture::File2,
     {}},
    {"NotAnImageAlone", [](Scene& s) { s.content.Urls({s.textUrl}); }, ClipboardDataKind::NoData, Picture::Null, {}},
    {"MissingFile", [](Scene& s) { s.content.Urls({s.missingUrl}); }, ClipboardDataKind::NoData, Picture::Null, {}},
    {"RemoteUrl",
     [](Scene& s) { s.content.Urls({QUrl(QStringLiteral("https://example.com/a.png"))}); },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},
    {"RemoteUrlBesideImageData",
     [](Scene& s) {
         // A remote URL is not fetched and does not block the sources after it, so the image data
         // is delivered.
         s.content.Urls({QUrl(QStringLiteral("https://example.com/a.png"))}).ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"FileOnAnotherHost",
     [](Scene& s) {
         // The path exists on this machine, so only the host name can be the reason for the NoData
         // answer.
         QUrl url = s.file1Url;
         url.setHost(QStringLiteral("server"));
         s.content.Urls({url});
     },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},
    // On this system "//tmp/..." is the same file as "/tmp/...": only the rule
    // against network-share paths keeps it out.
    {"FileWithNetworkSharePath",
     [](Scene& s) { s.content.Urls({QUrl(QStringLiteral("file:///") + s.file1Url.path())}); },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},

    // The preferred native format puts Qt's image data before files.
    {"FileBesidePreferredNativeFormatWithImageData",
     [](Scene& s) {
         // The bytes "native png" hold no picture, so the format acts only as a sign that the
         // image data goes ahead of the file.
         s.content.Urls({s.file1Url}).Data(PreferredNativeName, "native png").ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"FileBesidePreferredNativeFormatWithoutImageData",
     [](Scene& s) { s.content.Urls({s.file1Url}).Data(PreferredNativeName, "native png"); },
     ClipboardDataKind::Image,
     Picture::File1,
     {}},
    // Its own bytes, when they hold a picture: on Windows Qt lists the format
    // but not the image types its image data would be read by.
    {"PreferredNativePngBesideImageData",
     [](Scene& s) {
         // All three sources are usable here. The format's own bytes win over both the file and
         // the image data because they decode.
         s.content.Urls({s.file1Url})
             .Data(PreferredNativeName, Encode(s.preferredPicture, "PNG"))
             .ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::PreferredPng,
     {}},
    {"PreferredNativePngBesideAFileWithoutImageData",
     [](Scene& s) { s.content.Urls({s.file1Url}).Data(PreferredNativeName, Encode(s.preferredPicture, "PNG")); },
     ClipboardDataKind::Image,
     Picture::PreferredPng,
     {}},
    {"PreferredNativeFormatAlone",
     [](Scene& s) { s.content.Data(PreferredNativeName, "native png"); },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},
    {"LowerCasePreferredNameIsNotPreferred",
     [](Scene& s) {
         // Differs from the preferred name only in the case of "png". The match is exact, so the
         // usual order applies and the file comes before the image data.
         s.content.Urls({s.file1Url})
             .Data(QStringLiteral("application/x-qt-windows-mime;value=\"png\""), "native png")
             .ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::File1,
     {}},

    // Native device-independent bitmaps. On Windows Qt offers such a bitmap as
    // image data too; the paste prefers the native reading.
    {"NativeBitmap", [](Scene& s) { s.NativeBitmap(); }, ClipboardDataKind::Image, Picture::Native, {}},
    {"NativeBitmapBesideImageData",
     [](Scene& s) {
         s.NativeBitmap();
         s.content.ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::Native,
     {}},
    {"NativeBitmapNotConvertedBesideImageData",
     [](Scene& s) {
         // The native bitmap comes first in the order but gives no pixmap, so the paste falls back
         // to the image data instead of delivering null.
         s.NativeBitmapNotConverted();
         s.content.ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"NativeBitmapNotConvertedAlone",
     [](Scene& s) { s.NativeBitmapNotConverted(); },
     ClipboardDataKind::Image,
     Picture::Null,
     {}},
    {"NativeBitmapAnnouncedWithoutData",
     [](Scene& s) { s.Native().AnnounceWithoutData(Vexaro::PhotoUtil::Native::CF_DIB_FORMAT); },
     ClipboardDataKind::NoData,
     Picture::Null,
     {}},
    {"NativeClipboardHeldByAnotherProgramBesideImageData",
     [](Scene& s) {
         // The bitmap is there but the clipboard cannot be opened, so both the probe and the paste
         // have to answer from Qt's image data.
         s.NativeBitmap();
         s.Native().SetBusyForever();
         s.content.ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"FileBesideNativeBitmap",
     [](Scene& s) {
         s.NativeBitmap();
         s.content.Urls({s.file1Url});
     },
     ClipboardDataKind::Image,
     Picture::File1,
     {}},
    {"FileThatFailsToLoadBesideNativeBitmap",
     [](Scene& s) {
         // Three sources in a row: the file does not load, the native bitmap converts, and the
         // image data is not reached.
         s.NativeBitmap();
         s.content.Urls({s.brokenUrl}).ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::Native,
     {}},
    {"NativeBitmapBesidePreferredNativeFormatWithImageData",
     [](Scene& s) {
         // The preferred format lifts Qt's image data above the native bitmap too, the reverse of
         // NativeBitmapBesideImageData.
         s.NativeBitmap();
         s.content.Data(PreferredNativeName, "native png").ImageData(QVariant(s.imageData));
     },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"NativeBitmapBesideOwnPrivatePixmap",
     [](Scene& s) {
         s.NativeBitmap();
         s.OwnPrivatePixmap();
     },
     ClipboardDataKind::Image,
     Picture::Private,
     {}},
    {"NativeBitmapBesideSceneItems",
     [](Scene& s) {
         // The one case where scene items meet a native bitmap. Probe and paste agree on the scene
         // items, unlike beside the client's own private pixmap.
         s.NativeBitmap();
         s.content.SceneItems("items");
     },
     ClipboardDataKind::SceneItems, Picture::Null, std::string("items")},

    // Qt's image data, as an image or as a pixmap.
    {"ImageDataAsImage",
     [](Scene& s) { s.content.ImageData(QVariant(s.imageData)); },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"ImageDataAsPixmap",
     [](Scene& s) { s.content.ImageData(QVariant(QPixmap::fromImage(s.imageData))); },
     ClipboardDataKind::Image,
     Picture::ImageData,
     {}},
    {"ImageDataQtCannotConvert",
     [](Scene& s) { s.content.ImageData(QVariant(QStringLiteral("no picture"))); },
     ClipboardDataKind::Image,
     Picture::Null,
     {}},
    {"PreferredNativeFormatWithImageDataQtCannotConvert",
     [](Scene& s) {
         // Once the preferred format has chosen the image data, that choice is final: the paste
         // delivers null although a loadable file lies beside it.
         s.content.Urls({s.file1Url}).Data(PreferredNativeName, "x").ImageData(QVariant(QStringLiteral("none")));
     },
     ClipboardDataKind::Image,
     Picture::Null,
     {}},
};

// Each test of each case gets its own scene and strict client. The log capture runs alongside so
// that the probe's records can be examined too.
class ClipboardScenario : public LogCaptureTest, public ::testing::WithParamInterface<ScenarioCase>
{
protected:
    void SetUp() override
    {
        ClearClipboard();
        // Filling only collects formats in the scene. Put then hands them to the clipboard in one
        // go, also for the cases that added none.
        GetParam().fill(scene);
        scene.content.Put();
    }
    void TearDown() override { ClearClipboard(); }

    Scene scene;
    StrictClient client;
};

TEST_P(ClipboardScenario, ProbeAnswersOnceAfterAskingTheIdentityOnce)
{
    // Set before the probe, because gMock needs its expectations in place before the mock is
    // called.
    ExpectIdentity(client, 1);
    EXPECT_EQ(Probe(client), GetParam().probe);
    // The probe loads no file (a load that fails would leave a warning) and
    // reads no native bitmap; only a busy native clipboard is worth a record.
    for (const LogRecord& record : Records()) {
        // Only the source is compared, so a record about access to the native clipboard passes
        // whatever its text, and one from a failed file load does not.
        EXPECT_EQ(record.source, Expected::ClipboardAccess("").source) << record;
    }
    if (scene.native) {
        // Reading a bitmap's memory requires GlobalLock, so a count of zero shows that the probe
        // looked for the format without touching its bytes.
        EXPECT_EQ(scene.native->CountCalls("GlobalLock"), 0u);
    }
}

// Follows the case's expectation to the matching callback. The strict client fails the test if the
// other callback, or a second one, arrives.
TEST_P(ClipboardScenario, PasteDeliversOneResultByItsOrder)
{
    const ScenarioCase& c = GetParam();
    if (c.sceneItems) {
        // Scene items are taken before the private type is even built.
        EXPECT_EQ(PasteSceneItems(client), *c.sceneItems);
    } else {
        ExpectIdentity(client, 1);
        const QPixmap pixmap = PastePixmap(client);
        if (c.pixmap == Picture::Null) {
            EXPECT_TRUE(pixmap.isNull());
        } else {
            // Stops here on a null pixmap, since comparing pixels would only bury the real
            // failure.
            ASSERT_FALSE(pixmap.isNull());
            // Both sides go through Pixels, so the comparison is about content and not about the
            // storage format of the QPixmap.
            EXPECT_EQ(Pixels(pixmap), Pixels(scene.Expected(c.pixmap)));
        }
    }
    // A file frame or one of the suite's own formats makes the native bitmap
    // unnecessary: the native clipboard is left alone.
    const bool answeredBeforeNative =
        c.sceneItems || c.pixmap == Picture::Private || c.pixmap == Picture::File1 || c.pixmap == Picture::File2;
    // Without the fake there are no calls to count. Results from the preferred format are left out
    // of the list, so nothing is asserted for them.
    if (scene.native && answeredBeforeNative) {
        EXPECT_EQ(scene.native->CountCalls("OpenClipboard"), 0u);
    }
}

TEST_P(ClipboardScenario, ProbeAndPasteLeaveTheClipboardAsTheyFoundIt)
{
    // The pointer and a copy of the format list are both kept: the pointer shows whether the
    // content was replaced, the list whether it was altered in place.
    const QMimeData* before = ClipboardContent();
    const QStringList formats = before != nullptr ? before->formats() : QStringList();
    ExpectIdentity(client, 1);
    Probe(client);
    ::testing::Mock::VerifyAndClearExpectations(&client);
    ::testing::NiceMock<MockClipboardUser> host;
    // The paste may end in either callback depending on the case, so a nice mock with default
    // answers replaces the strict client for this half.
    ON_CALL(host, GetApplicationName()).WillByDefault(::testing::Return(ClientName));
    ON_CALL(host, GetApplicationNumber()).WillByDefault(::testing::Return(ClientNumber));
    const Vexaro::Util::ImageUtils converter;
    Vexaro::PhotoUtil::GetClipboardData(host, converter);
    // No new content object may have been set, not even one with equal formats, since other
    // programs would be told of a change.
    EXPECT_EQ(ClipboardContent(), before);
    EXPECT_EQ(ClipboardContent() != nullptr ? ClipboardContent()->formats() : QStringList(), formats);
}

// The case names become part of the test names, so a new case needs a unique name made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Contents, ClipboardScenario, ::testing::ValuesIn(Scenarios),
                         [](const ::testing::TestParamInfo<ScenarioCase>& info) { return info.param.name; });

} // namespace
} // namespace PhotoUtilTest

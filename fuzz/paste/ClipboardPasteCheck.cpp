/*
 * Puts a fuzz input on Qt's clipboard and on a simulated native one, runs the library's probe and
 * then its paste with a counting client, and compares both with a model of the input. The model
 * lists, by source name, the answers a source may give; the library's own walk then runs over the
 * combinations, so the order of sources is not repeated here. The probe goes first because its
 * answer limits what the paste may do. The checks return a failure message, or an empty string on
 * success.
 */
#include "paste/ClipboardPasteCheck.h"

#include "paste/PasteFixture.h"
#include "support/EncodedImage.h"
#include "support/FuzzBytes.h"

#include "fake/FakeNativeClipboard.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/Clipboard/ClipboardSources_p.h>
#include <PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h>
#include <framework/QtImageUtils.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace PhotoUtilFuzz {
namespace {

using Vexaro::PhotoUtil::ClipboardDataKind;
using Vexaro::PhotoUtil::ClipboardSource;
using Vexaro::PhotoUtil::IClipboardUser;
using Vexaro::PhotoUtil::SourceYield;

const std::string ClientName = "FuzzHost";
constexpr int32_t ClientNumber = 7;
// The model counts on the native bitmap only when fewer attempts than this are busy: with
// busyAttempts 4 the block can still be read, with 5 to 7 it cannot.
constexpr int OpenAttempts = 5;

// LocalFile skips these addresses and UrlsArePlain counts them as plain, so an address added here
// must be one that the paste does not load as a local file.
const char* const RemoteUrls[] = {
    "http://example.invalid/good.png", "https://example.invalid/a/b.jpg?x=1#y", "ftp://example.invalid/good.png",
    "smb://server/share/good.png",     "data:image/png;base64,iVBORw0KGgo=",    "qrc:/good.png",
};
// MakeUrl reduces the input's index by this count, so with six addresses index 8 picks entry 2,
// the ftp one.
constexpr std::size_t RemoteUrlCount = sizeof RemoteUrls / sizeof RemoteUrls[0];

// Counts every call of the client and keeps what it was given.
class Client : public IClipboardUser
{
public:
    void OnClipboardHasData(ClipboardDataKind value) override
    {
        ++answers;
        kind = value;
    }
    void OnClipboardPixmap(const QPixmap& value) override
    {
        ++pixmaps;
        pixmap = value;
    }
    void OnClipboardSceneItems(const std::string& value) override
    {
        ++items;
        sceneItems = value;
    }
    int32_t GetApplicationNumber() override
    {
        ++numbers;
        return ClientNumber;
    }
    std::string GetApplicationName() override
    {
        ++names;
        return ClientName;
    }

    // The counters tell an answer from the starting values: a delivered null pixmap and no
    // delivery both leave `pixmap` null, and a NoData answer looks like the initial `kind`.
    int answers = 0;
    int pixmaps = 0;
    int items = 0;
    int numbers = 0;
    int names = 0;
    ClipboardDataKind kind = ClipboardDataKind::NoData;
    QPixmap pixmap;
    std::string sceneItems;
};

// For the name FuzzHost and the number 7 this gives application/x-vexaro-FuzzHost-7-pixmap. Both
// parts count, so a change of either makes the type another application's.
QString PrivateType(const QString& name, int32_t number)
{
    return QStringLiteral("application/x-vexaro-%1-%2-pixmap").arg(name).arg(number);
}

// Built from the same two constants that Client hands to the library, so the data stored under
// this type is what the library should see as this client's own.
QString OwnPrivateType()
{
    return PrivateType(QString::fromStdString(ClientName), ClientNumber);
}

QString PreferredFormatName()
{
    return QStringLiteral("application/x-qt-windows-mime") + Vexaro::PhotoUtil::PreferredNativeFormats.value(0);
}

const QString UriListType = QStringLiteral("text/uri-list");
const QString QtImageType = QStringLiteral("application/x-qt-image");

QByteArray Png(const QImage& image)
{
    return PhotoUtilTest::Encode(image, "PNG");
}

// A fixed size and content let HoldingsOf demand an exact match, because MakeContent encodes this
// same picture as lossless PNG.
QImage PrivatePicture()
{
    return FixturePicture(3, 2);
}

// Four input bytes make one pixel, row by row, so in a picture 3 wide the pixel (2, 1) starts at
// byte 4 * (1 * 3 + 2) = 20. The result depends on the input alone, which lets the model rebuild
// the picture that MakeContent put on the clipboard.
QImage PictureFromPixels(const PasteInput& input)
{
    const int width = input.imageWidth;
    const int height = input.imageHeight;
    const bool alpha = input.imageKind == PasteImageKind::Argb32;
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QByteArray& bytes = input.imagePixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int at = 4 * (y * width + x);
            // Bytes past the end of the input read as 0, so short pixel data gives black pixels,
            // or fully transparent ones for Argb32, instead of a read out of range.
            auto byte = [&bytes, at](int k) { return at + k < bytes.size() ? static_cast<uint8_t>(bytes[at + k]) : 0; };
            // Every pixel is written, because a new QImage of a given size starts with
            // uninitialised data. Without alpha the fourth byte is passed over and the pixel is
            // opaque.
            image.setPixel(x, y, qRgba(byte(0), byte(1), byte(2), alpha ? byte(3) : 255));
        }
    }
    if (input.imageKind == PasteImageKind::Rgb888) {
        return image.convertToFormat(QImage::Format_RGB888);
    }
    return image;
}

QByteArray WithFixture(QByteArray text)
{
    // The marker becomes an encoded file URL and not a bare path, so "$FIXTURE/good.png" parses as
    // a URL with the file scheme.
    return text.replace("$FIXTURE", QUrl::fromLocalFile(PasteFixture::Get().Root()).toEncoded());
}

QUrl MakeUrl(const PasteUrl& url)
{
    const PasteFixture& fixture = PasteFixture::Get();
    // Used as a divisor below, so the fixture must hold at least one file.
    const std::size_t files = fixture.Files().size();
    switch (url.kind) {
    case PasteUrlKind::Fixture:
        return QUrl::fromLocalFile(fixture.Path(url.index % files));
    case PasteUrlKind::Remote:
        return QUrl(QString::fromLatin1(RemoteUrls[url.index % RemoteUrlCount]));
    case PasteUrlKind::Text:
        return QUrl(QString::fromUtf8(WithFixture(url.text)), QUrl::TolerantMode);
    case PasteUrlKind::HostFile: {
        // The lowest bit of the index picks the host and the rest picks the file: 4 and 5 name the
        // same file, 4 with localhost and 5 with otherhost.
        QUrl file = QUrl::fromLocalFile(fixture.Path((url.index / 2) % files));
        file.setHost(url.index % 2 ? QStringLiteral("otherhost") : QStringLiteral("localhost"));
        return file;
    }
    case PasteUrlKind::FixtureSuffix:
        // The text is taken as part of a path and not as URL syntax, so a '#' or '?' in it belongs
        // to the file name.
        return QUrl::fromLocalFile(fixture.Root() + QLatin1Char('/') + QString::fromUtf8(url.text));
    }
    return QUrl();
}

// The caller owns the result until it hands it to the clipboard. The order matters at the end:
// extra formats go in last, so one with the name of an earlier format replaces that format's data.
QMimeData* MakeContent(const PasteInput& input)
{
    auto* mime = new QMimeData;
    if (input.content & PasteContent::SceneItems) {
        mime->setData(Vexaro::PhotoUtil::SceneItemsMimeType, input.sceneItems);
    }
    if (input.content & PasteContent::OwnPixmap) {
        QByteArray bytes = Png(PrivatePicture());
        if (input.privateKind == PastePrivateKind::NotPng) {
            bytes = "no picture at all";
        } else if (input.privateKind == PastePrivateKind::Bytes) {
            bytes = input.privateBytes;
        }
        mime->setData(OwnPrivateType(), bytes);
    }
    // Each of the two types differs from the client's own in one part, the name or the number.
    // HoldingsOf gives them no entry, so a paste that takes one of them is caught by the
    // prediction.
    if (input.content & PasteContent::OtherPixmap) {
        const QByteArray png = Png(PrivatePicture());
        mime->setData(PrivateType(QStringLiteral("OtherHost"), ClientNumber), png);
        mime->setData(PrivateType(QString::fromStdString(ClientName), ClientNumber + 1), png);
    }
    if (input.content & PasteContent::ImageData) {
        switch (input.imageKind) {
        case PasteImageKind::Rgb32:
        case PasteImageKind::Rgb888:
        case PasteImageKind::Argb32:
            mime->setImageData(PictureFromPixels(input));
            break;
        case PasteImageKind::Pixmap:
            mime->setImageData(QPixmap::fromImage(PictureFromPixels(input)));
            break;
        // The variant holds a string where an image is expected; ImageDataOutcome asks for a null
        // pixmap here, not for a fall through to some other source.
        case PasteImageKind::Text:
            mime->setImageData(QString::fromUtf8(input.imagePixels));
            break;
        case PasteImageKind::Bytes:
            mime->setData(QtImageType, input.imagePixels);
            break;
        }
    }
    if (input.content & PasteContent::Urls) {
        // Raw bytes reach the library without passing through QUrl first, so malformed lists can
        // be tried. The model then leaves the outcome for local files open.
        if (input.rawUriList) {
            mime->setData(UriListType, WithFixture(input.uriList));
        } else {
            QList<QUrl> urls;
            for (const PasteUrl& url : input.urls) {
                urls << MakeUrl(url);
            }
            mime->setUrls(urls);
        }
    }
    if (input.content & PasteContent::PreferredFormat) {
        mime->setData(PreferredFormatName(), input.preferredBytes);
    }
    if (input.content & PasteContent::ExtraFormats) {
        for (const PasteFormat& format : input.extraFormats) {
            mime->setData(QString::fromUtf8(format.name), format.data);
        }
    }
    return mime;
}

// Extra formats named like the ones that decide: the input no longer says plainly
// what a paste yields.
bool ExtraFormatsInterfere(const PasteInput& input)
{
    if (!(input.content & PasteContent::ExtraFormats)) {
        return false;
    }
    const QStringList deciding = {Vexaro::PhotoUtil::SceneItemsMimeType, OwnPrivateType(), UriListType, QtImageType};
    for (const PasteFormat& format : input.extraFormats) {
        // The first four names must match in full, while the preferred native format is looked for
        // anywhere in the name, because it appears there behind a prefix, as in
        // PreferredFormatName.
        const QString name = QString::fromUtf8(format.name);
        if (deciding.contains(name) || name.contains(Vexaro::PhotoUtil::PreferredNativeFormats.value(0))) {
            return true;
        }
    }
    return false;
}

// What a paste delivers when the input says it plainly.
struct Expected
{
    enum Kind
    {
        SceneItems,
        Picture, // a pixmap of `picture`, pixel for pixel unless only the size is known
        NullPixmap,
        // Makes no demand on the answer itself, which is why it is the default: JudgeAgainst
        // accepts what comes, apart from the rule on the native clipboard.
        AnyPixmap,
    } kind = AnyPixmap;
    QImage picture{};
    bool exact = true;
    // No source the paste asked opens the native clipboard: it stays shut.
    bool nativeUntouched = false;
};

Expected ImageDataOutcome(const PasteInput& input)
{
    switch (input.imageKind) {
    case PasteImageKind::Text:
    case PasteImageKind::Bytes:
        return Expected{Expected::NullPixmap};
    case PasteImageKind::Argb32:
        // Premultiplying rounds the colours of translucent pixels, so only the size is compared.
        return Expected{Expected::Picture, PictureFromPixels(input), false}; // premultiplied on the way
    default:
        return Expected{Expected::Picture, PictureFromPixels(input)};
    }
}

// One answer the paste's read of a source may give, and what the paste then delivers.
struct PasteRead
{
    SourceYield yield = SourceYield::Nothing;
    Expected delivers{};
};

// One source of a generated clipboard: the answers the probe's test may give
// and those the paste's read may give. One each where the input says it
// plainly; several where it does not (a damaged file, bytes that may decode,
// URLs of other kinds).
struct Holding
{
    // Neither list may be empty: the walks read an entry with at(), and index 0 is tried first.
    // The two lists vary independently, one for the probe and one for the paste.
    std::vector<SourceYield> probed{SourceYield::Nothing};
    std::vector<PasteRead> pasted{PasteRead()};
    bool opensNative = false; // asking it opens the native clipboard
};

using Holdings = std::map<std::string, Holding>;
// The answer each source gives in one run of a walk, by the index in its list.
using Picks = std::map<std::string, std::size_t>;

// Runs `run` once for every way the answers may fall, counted like an
// odometer over the sources; `answers` says how many a source may give.
template <typename Answers, typename Run> void ForEachWay(const Holdings& held, Answers answers, Run run)
{
    // Starts empty, so the first run reads index 0 for each source through operator[], which
    // inserts the missing zeros.
    Picks picks;
    for (;;) {
        run(picks);
        auto source = held.begin();
        for (; source != held.end(); ++source) {
            std::size_t& pick = picks[source->first];
            // A source with answers left moves on and ends the step; one that has run out goes
            // back to 0 and carries to the next. Sources with 2, 1 and 2 answers give four runs:
            // 000, 100, 001, 101.
            if (++pick < answers(source->second)) {
                break;
            }
            pick = 0;
        }
        // The carry went past the last source, so all indexes are back at 0 and every combination
        // has had its run. At least one run takes place, even when each source has a single
        // answer.
        if (source == held.end()) {
            return;
        }
    }
}

SourceYield TakenIf(bool there)
{
    return there ? SourceYield::Taken : SourceYield::Nothing;
}

PasteRead TakenWith(Expected delivers)
{
    return {SourceYield::Taken, std::move(delivers)};
}

// Only fixture files and remote addresses say plainly what the URLs hold.
bool UrlsArePlain(const PasteInput& input)
{
    if (!(input.content & PasteContent::Urls)) {
        return true;
    }
    if (input.rawUriList) {
        return false;
    }
    for (const PasteUrl& url : input.urls) {
        if (url.kind != PasteUrlKind::Fixture && url.kind != PasteUrlKind::Remote) {
            return false;
        }
    }
    return true;
}

// The probe counts regular files of an image's kind (not the text, the missing
// name or the folder); the paste takes the first file that loads. A file whose
// loading is uncertain may deliver whatever Qt's reader made of it, or give way
// to the files after it.
Holding LocalFile(const PasteInput& input)
{
    Holding file;
    if (!(input.content & PasteContent::Urls)) {
        return file;
    }
    if (!UrlsArePlain(input)) {
        // Here both the probe and the paste may find a file or none, and a file that is found may
        // deliver any picture.
        return {{SourceYield::Taken, SourceYield::Nothing}, {TakenWith(Expected()), PasteRead()}};
    }
    // The default Nothing is dropped so that the list holds just what the URLs lead to; it is put
    // back at the end if no file is sure to load.
    file.pasted.clear();
    const std::vector<FixtureFile>& files = PasteFixture::Get().Files();
    const QStringList unopenable = {QStringLiteral("notes.txt"), QStringLiteral("missing.png"),
                                    QStringLiteral("folder.png")};
    for (const PasteUrl& url : input.urls) {
        const FixtureFile& fixture = files.at(url.index % files.size());
        if (url.kind == PasteUrlKind::Remote) {
            continue;
        }
        // Set before the `decided` test, as the probe looks at the kind of file and not at whether
        // it loads. A damaged image therefore counts for the probe even when the paste gets
        // nothing from it.
        if (!unopenable.contains(fixture.name)) {
            file.probed = {SourceYield::Taken};
        }
        // A file that surely loads ends the paste's search, so later URLs add no outcome. An
        // uncertain file does not end it, because the paste may pass over it.
        const bool decided = !file.pasted.empty() && file.pasted.back().yield == SourceYield::Taken &&
                             file.pasted.back().delivers.kind == Expected::Picture;
        if (decided) {
            continue;
        }
        // For an uncertain file followed by a good one the list becomes any pixmap, then the good
        // picture. With the uncertain file alone it becomes any pixmap, then Nothing.
        if (fixture.loads == Loads::Yes) {
            file.pasted.push_back(TakenWith(Expected{Expected::Picture, fixture.image, fixture.lossless}));
        } else if (fixture.loads == Loads::Unknown) {
            file.pasted.push_back(TakenWith(Expected()));
        }
    }
    if (file.pasted.empty() || file.pasted.back().delivers.kind != Expected::Picture) {
        file.pasted.push_back(PasteRead()); // no file loads
    }
    return file;
}

// What the input holds, by the names of the library's sources; which of them
// wins is the library's table's to say. The input is never this process's own
// copy, and a private pixmap of bytes decodes to whatever they hold. A source
// the check knows nothing of makes the lookup throw. Not for an input whose
// extra formats interfere: that one says nothing plainly.
Holdings HoldingsOf(const PasteInput& input)
{
    Holdings held;
    const uint8_t content = input.content;
    const bool items = content & PasteContent::SceneItems;
    const bool own = content & PasteContent::OwnPixmap;
    const bool image = content & PasteContent::ImageData;
    // The block has to be there and the clipboard has to open within the attempts; otherwise the
    // source is expected to yield nothing.
    const bool native = (content & PasteContent::NativeBitmap) && input.busyAttempts < OpenAttempts;
    held["own copy"] = Holding();
    held["scene items"] = {{TakenIf(items)}, {{TakenIf(items), Expected{Expected::SceneItems}}}};
    // A private type that holds no picture still counts for the probe, but its paste list stays at
    // Nothing, so later sources get their turn.
    Holding privatePixmap{{TakenIf(own)}};
    if (own && input.privateKind == PastePrivateKind::Png) {
        privatePixmap.pasted = {TakenWith(Expected{Expected::Picture, PrivatePicture()})};
    } else if (own && input.privateKind == PastePrivateKind::Bytes) {
        privatePixmap.pasted = {TakenWith(Expected()), PasteRead()};
    }
    held["private pixmap"] = privatePixmap;
    held["local file"] = LocalFile(input);
    // The preferred format's own bytes come first when they hold a picture
    // (within the budget); else the image data beside it.
    const bool preferred = content & PasteContent::PreferredFormat;
    const bool preferredDecodes = preferred && !QImage::fromData(input.preferredBytes).isNull();
    // The image data serves this source only when the preferred format is present too. With image
    // data alone, the delivery comes from the "image data" entry.
    const PasteRead besideIt = image && preferred ? TakenWith(ImageDataOutcome(input)) : PasteRead();
    held["preferred native format"].pasted = {besideIt};
    // Bytes that decode here may still be refused by the library, so both outcomes stay possible.
    if (preferredDecodes) {
        held["preferred native format"].pasted = {TakenWith(Expected()), besideIt};
    }
    // Whatever the block converts to, if anything.
    held["native bitmap"] = {{TakenIf(native)}, {PasteRead()}, true};
    if (native) {
        held["native bitmap"].pasted = {TakenWith(Expected()), PasteRead()};
    }
    held["image data"] = {{TakenIf(image)}, {{TakenIf(image), ImageDataOutcome(input)}}};
    return held;
}

// A source added to the library's table must be taught here too: say so by name.
const Holding& HoldingOf(const Holdings& held, const char* source)
{
    const auto found = held.find(source);
    if (found == held.end()) {
        // Raised when a walk reaches the unknown source, so a new source is noticed even if the
        // input holds nothing for it.
        throw std::logic_error(std::string("the paste check does not know what a clipboard holds of the source \"") +
                               source + "\"");
    }
    return found->second;
}

// What the paste may deliver: the library's walk run once for each way the
// answers of the sources that the input leaves open may fall (a few dozen at
// the most), each run giving its winner's delivery. Any of them is right.
std::vector<Expected> PredictPaste(const PasteInput& input)
{
    // A single open expectation with no rule on the native clipboard, so JudgePaste accepts any
    // answer.
    if (ExtraFormatsInterfere(input)) {
        return {Expected()};
    }
    const Holdings held = HoldingsOf(input);
    std::vector<Expected> winners;
    // Four URLs of uncertain files give 5 answers; private bytes, decodable preferred bytes and a
    // readable native block give 2 each, which makes 5 * 2 * 2 * 2 = 40 runs.
    ForEachWay(
        held, [](const Holding& holding) { return holding.pasted.size(); },
        [&](Picks& picks) {
            // Kept per run, because whether the walk gets as far as the native bitmap depends on
            // the answers picked for the sources before it.
            bool nativeAsked = false;
            const ClipboardSource* winner = Vexaro::PhotoUtil::WalkPaste([&](const ClipboardSource& source) {
                const Holding& holding = HoldingOf(held, source.name);
                nativeAsked = nativeAsked || holding.opensNative;
                return holding.pasted.at(picks[source.name]).yield;
            });
            // No winner is an outcome of its own: the paste must still answer, with a null pixmap.
            Expected expected = winner != nullptr
                                    ? HoldingOf(held, winner->name).pasted.at(picks[winner->name]).delivers
                                    : Expected{Expected::NullPixmap};
            expected.nativeUntouched = !nativeAsked;
            winners.push_back(expected);
        });
    return winners;
}

// What the probe may answer, found the same way; empty when the input says
// nothing plainly.
std::vector<ClipboardDataKind> PredictProbe(const PasteInput& input)
{
    if (ExtraFormatsInterfere(input)) {
        // CheckProbe takes an empty list as "no prediction" and skips the comparison. In other
        // cases the list has at least one entry.
        return {};
    }
    const Holdings held = HoldingsOf(input);
    std::vector<ClipboardDataKind> answers;
    ForEachWay(
        held, [](const Holding& holding) { return holding.probed.size(); },
        [&](Picks& picks) {
            const ClipboardSource* winner = Vexaro::PhotoUtil::WalkProbe([&](const ClipboardSource& source) {
                return HoldingOf(held, source.name).probed.at(picks[source.name]);
            });
            answers.push_back(winner != nullptr ? winner->probeAnswer : ClipboardDataKind::NoData);
        });
    return answers;
}

const char* KindName(ClipboardDataKind kind)
{
    switch (kind) {
    case ClipboardDataKind::NoData:
        return "NoData";
    case ClipboardDataKind::Image:
        return "Image";
    case ClipboardDataKind::SceneItems:
        return "SceneItems";
    }
    return "an unknown kind";
}

std::string NativeLeftClean(const PhotoUtilTest::FakeNativeClipboard& fake, const char* after)
{
    // Checks the balance as well as the present state: an open without its close shows in the
    // counts even if the clipboard looks closed now.
    if (fake.IsOpen() || fake.OutstandingLocks() != 0 || fake.SuccessfulOpens() != fake.Closes()) {
        return std::string("the native clipboard is left open or locked after ") + after;
    }
    if (!fake.Misuses().empty()) {
        return std::string("misuse of the native clipboard in ") + after + ": " + fake.Misuses().front();
    }
    return std::string();
}

std::string ComparePicture(const QPixmap& pixmap, const Expected& expected)
{
    if (pixmap.isNull()) {
        return "a null pixmap instead of a picture";
    }
    if (pixmap.size() != expected.picture.size()) {
        return "a pixmap of " + std::to_string(pixmap.width()) + "x" + std::to_string(pixmap.height()) +
               " instead of " + std::to_string(expected.picture.width()) + "x" +
               std::to_string(expected.picture.height());
    }
    // Both sides are brought to one format first, so a different pixel layout, such as Rgb888
    // against the pixmap's own, does not count as a difference.
    if (expected.exact && pixmap.toImage().convertToFormat(QImage::Format_RGB32) !=
                              expected.picture.convertToFormat(QImage::Format_RGB32)) {
        return "the pixmap's pixels differ from the picture";
    }
    return std::string();
}

std::string CheckProbe(const PasteInput& input, PhotoUtilTest::FakeNativeClipboard& fake, ClipboardDataKind& answer)
{
    Client client;
    fake.SetBusyFor(input.busyAttempts);
    Vexaro::PhotoUtil::CheckClipboardHasData(client);
    // One probe answer and no delivery: a probe that hands over data fails as surely as one that
    // stays silent or answers twice.
    if (client.answers != 1 || client.pixmaps != 0 || client.items != 0) {
        return "the probe answered " + std::to_string(client.answers) + " times, with " +
               std::to_string(client.pixmaps) + " pixmaps and " + std::to_string(client.items) + " item lists";
    }
    if (client.names != 1 || client.numbers != 1) {
        return "the probe asked for the name " + std::to_string(client.names) + " times and the number " +
               std::to_string(client.numbers) + " times";
    }
    std::string failure = NativeLeftClean(fake, "the probe");
    if (!failure.empty()) {
        return failure;
    }
    // Set only once the call counts and the native clipboard have passed. On an earlier failure it
    // keeps the caller's value, and the paste is not run.
    answer = client.kind;
    const std::vector<ClipboardDataKind> predicted = PredictProbe(input);
    if (!predicted.empty() && std::find(predicted.begin(), predicted.end(), answer) == predicted.end()) {
        return std::string("the probe answered ") + KindName(answer) + " instead of " + KindName(predicted.front());
    }
    return std::string();
}

std::string CheckPaste(const PasteInput& input, PhotoUtilTest::FakeNativeClipboard& fake, ClipboardDataKind probed)
{
    static const Vexaro::Util::ImageUtils converter;
    Client client;
    // The probe's calls must be forgotten, or CountCalls below would blame the paste for an
    // opening made by the probe. The busy count is set anew so that the paste meets the same
    // conditions as the probe did.
    fake.ClearCalls();
    fake.SetBusyFor(input.busyAttempts);
    Vexaro::PhotoUtil::GetClipboardData(client, converter);
    if (client.pixmaps + client.items != 1 || client.answers != 0) {
        return "the paste answered with " + std::to_string(client.pixmaps) + " pixmaps, " +
               std::to_string(client.items) + " item lists and " + std::to_string(client.answers) + " probe answers";
    }
    // Unlike the probe, the paste may do without the name and number, but it must ask for both or
    // for neither.
    if (client.names > 1 || client.numbers > 1 || client.names != client.numbers) {
        return "the paste asked for the name " + std::to_string(client.names) + " times and the number " +
               std::to_string(client.numbers) + " times";
    }
    std::string failure = NativeLeftClean(fake, "the paste");
    if (!failure.empty()) {
        return failure;
    }

    // The probe tells what the paste must do, whatever the input.
    if (probed == ClipboardDataKind::SceneItems && client.items != 1) {
        return "the probe answered SceneItems but the paste delivered a pixmap";
    }
    if (probed == ClipboardDataKind::NoData && (client.pixmaps != 1 || !client.pixmap.isNull())) {
        return "the probe answered NoData but the paste delivered something";
    }
    if (client.items == 1) {
        const QByteArray& put = input.sceneItems;
        if (!(input.content & PasteContent::SceneItems) && !ExtraFormatsInterfere(input)) {
            return "scene items from a clipboard that holds none";
        }
        // The length is passed along so that zero bytes inside the scene items are compared too,
        // instead of ending the string.
        if ((input.content & PasteContent::SceneItems) && !ExtraFormatsInterfere(input) &&
            client.sceneItems != std::string(put.constData(), static_cast<std::size_t>(put.size()))) {
            return "the scene items came back changed: " + std::to_string(client.sceneItems.size()) + " bytes for " +
                   std::to_string(put.size());
        }
    }

    PasteAnswer answer;
    answer.sceneItems = client.items == 1;
    answer.pixmap = client.pixmap;
    answer.nativeOpened = fake.CountCalls("OpenClipboard") != 0;
    return JudgePaste(input, answer);
}

} // namespace

// Fields are read in a fixed order whatever the content bits say, so switching a bit on or off
// does not shift the fields behind it. EncodePasteInput must write the same order.
PasteInput DecodePasteInput(const uint8_t* data, std::size_t size)
{
    ByteReader reader(data, size);
    PasteInput input;
    input.content = reader.Byte();
    // The remainder turns any byte into a valid enumerator, so a count such as PastePrivateKinds
    // must grow along with its enum.
    input.privateKind = static_cast<PastePrivateKind>(reader.Byte() % PastePrivateKinds);
    input.imageKind = static_cast<PasteImageKind>(reader.Byte() % PasteImageKinds);
    input.imageWidth = static_cast<uint8_t>(1 + reader.Byte() % 8);
    input.imageHeight = static_cast<uint8_t>(1 + reader.Byte() % 8);
    const uint8_t urls = reader.Byte();
    input.rawUriList = (urls & 0x80) != 0;
    // The top bit is the raw-list flag and the rest gives 0 to 4 URLs: 0x87 means a raw list and 7
    // % 5 = 2 URLs. The URLs are read even when the raw list is the one used.
    for (int i = 0; i < (urls & 0x7F) % 5; ++i) {
        PasteUrl url;
        url.kind = static_cast<PasteUrlKind>(reader.Byte() % PasteUrlKinds);
        url.index = reader.Byte();
        url.text = reader.Bytes(256);
        input.urls.push_back(url);
    }
    input.busyAttempts = reader.Byte() & 7;
    input.sceneItems = reader.Bytes(1024);
    input.privateBytes = reader.Bytes(2048);
    // Enough for the largest picture, 8 by 8 pixels of four bytes.
    input.imagePixels = reader.Bytes(8 * 8 * 4);
    input.preferredBytes = reader.Bytes(256);
    const int extra = reader.Byte() % 3;
    for (int i = 0; i < extra; ++i) {
        PasteFormat format;
        format.name = reader.Bytes(64);
        format.data = reader.Bytes(256);
        input.extraFormats.push_back(format);
    }
    input.uriList = reader.Bytes(1024);
    // Has no length of its own and takes what remains, so it must stay the last field.
    input.nativeBlock = reader.Rest();
    return input;
}

// The inverse of DecodePasteInput for inputs within its ranges: the size is stored less one, so a
// width of 8 is written as 7 and read back as 1 + 7. URLs after the fourth and extra formats after
// the second are dropped, and the counts are capped to match.
QByteArray EncodePasteInput(const PasteInput& input)
{
    ByteWriter writer;
    writer.Byte(input.content)
        .Byte(static_cast<uint8_t>(input.privateKind))
        .Byte(static_cast<uint8_t>(input.imageKind))
        .Byte(static_cast<uint8_t>(input.imageWidth - 1))
        .Byte(static_cast<uint8_t>(input.imageHeight - 1))
        .Byte(static_cast<uint8_t>((input.rawUriList ? 0x80 : 0) | std::min<std::size_t>(input.urls.size(), 4)));
    for (std::size_t i = 0; i < input.urls.size() && i < 4; ++i) {
        writer.Byte(static_cast<uint8_t>(input.urls[i].kind)).Byte(input.urls[i].index).Bytes(input.urls[i].text);
    }
    writer.Byte(input.busyAttempts)
        .Bytes(input.sceneItems)
        .Bytes(input.privateBytes)
        .Bytes(input.imagePixels)
        .Bytes(input.preferredBytes)
        .Byte(static_cast<uint8_t>(std::min<std::size_t>(input.extraFormats.size(), 2)));
    for (std::size_t i = 0; i < input.extraFormats.size() && i < 2; ++i) {
        writer.Bytes(input.extraFormats[i].name).Bytes(input.extraFormats[i].data);
    }
    return writer.Bytes(input.uriList).Raw(input.nativeBlock).Data();
}

namespace {

std::string JudgeAgainst(const Expected& expected, const PasteAnswer& answer)
{
    // Works one way only: a paste that was free to open the native clipboard and did not is no
    // failure.
    if (expected.nativeUntouched && answer.nativeOpened) {
        return "the paste opened the native clipboard although an earlier source decided";
    }
    switch (expected.kind) {
    case Expected::SceneItems:
        return answer.sceneItems ? std::string() : "a pixmap instead of the scene items";
    case Expected::NullPixmap:
        if (answer.sceneItems || !answer.pixmap.isNull()) {
            return "something instead of a null pixmap";
        }
        return std::string();
    case Expected::Picture:
        if (answer.sceneItems) {
            return "scene items instead of a picture";
        }
        return ComparePicture(answer.pixmap, expected);
    case Expected::AnyPixmap:
        break;
    }
    return std::string();
}

} // namespace

std::string JudgePaste(const PasteInput& input, const PasteAnswer& answer)
{
    std::string failures;
    for (const Expected& expected : PredictPaste(input)) {
        const std::string failure = JudgeAgainst(expected, answer);
        // One match is enough, and the reasons gathered from the other predictions are thrown
        // away. PredictPaste returns at least one entry, so an empty result means a real match and
        // not a lack of predictions.
        if (failure.empty()) {
            return failure;
        }
        failures += (failures.empty() ? "" : "; nor ") + failure;
    }
    return failures;
}

std::string CheckClipboardPaste(const uint8_t* data, std::size_t size)
{
    return CheckClipboardPaste(DecodePasteInput(data, size));
}

std::string CheckClipboardPaste(const PasteInput& input)
{
    // Must be in place before the probe and outlive the paste, because both are meant to reach the
    // simulated clipboard through it.
    PhotoUtilTest::ScopedFakeNativeClipboard fake;
    if (input.content & PasteContent::NativeBitmap) {
        fake.SetBlock(Vexaro::PhotoUtil::Native::CF_DIB_FORMAT,
                      std::vector<uint8_t>(input.nativeBlock.begin(), input.nativeBlock.end()));
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the content. It is set once for both calls, since their
    // answers can be compared only if they saw the same data. A QGuiApplication must already
    // exist.
    clipboard->setMimeData(MakeContent(input), QClipboard::Clipboard);

    ClipboardDataKind probed = ClipboardDataKind::NoData;
    std::string failure = CheckProbe(input, fake, probed);
    if (failure.empty()) {
        failure = CheckPaste(input, fake, probed);
    }
    // Runs after a reported failure as well, so the content does not carry over into the next
    // input.
    clipboard->clear(QClipboard::Clipboard);
    return failure;
}

} // namespace PhotoUtilFuzz

/*
 * Builds the starting corpus of the paste target by describing clipboards as PasteInput values
 * instead of raw bytes. Each seed begins as a copy of one filled base input, changes the few
 * fields under test and joins a list. The content bits say which sources a clipboard offers, so
 * data can be present in a field whose bit is off. At the end the list goes through
 * EncodePasteInput in order, which gives the byte strings that MakeSeeds writes to disk.
 */
#include "paste/ClipboardPasteCheck.h"

#include "dib/DibReadingCheck.h"

namespace PhotoUtilFuzz {
namespace {

PasteUrl Url(PasteUrlKind kind, uint8_t index, const QByteArray& text = QByteArray())
{
    PasteUrl url;
    url.kind = kind;
    url.index = index;
    url.text = text;
    return url;
}

// Takes the same 3x2 size as the base image; the shape's other fields keep their defaults.
QByteArray NativeBlock()
{
    DibBlockShape shape;
    shape.width = 3;
    shape.height = 2;
    return MakeDibBlock(shape);
}

} // namespace

std::vector<QByteArray> ClipboardPasteSeeds()
{
    std::vector<PasteInput> inputs;
    PasteInput base;
    // The explicit length of 12 keeps the zero byte in the middle, where a plain C string would
    // end after "scene".
    base.sceneItems = QByteArray("scene\0items\xff", 12);
    base.imageWidth = 3;
    base.imageHeight = 2;
    // 24 bytes are four for each of the 3x2 pixels, and the largest value, 23 * 11 = 253, still
    // fits a byte. A change of the size above needs a matching count here.
    for (int i = 0; i < 24; ++i) {
        base.imagePixels.append(static_cast<char>(i * 11));
    }
    base.preferredBytes = "\x89PNG";
    base.nativeBlock = NativeBlock();

    // Each source alone, then the pairs whose order of preference matters.
    const uint8_t single[] = {0,
                              PasteContent::SceneItems,
                              PasteContent::OwnPixmap,
                              PasteContent::OtherPixmap,
                              PasteContent::ImageData,
                              PasteContent::Urls,
                              PasteContent::NativeBitmap,
                              PasteContent::PreferredFormat,
                              PasteContent::SceneItems | PasteContent::OwnPixmap,
                              PasteContent::Urls | PasteContent::PreferredFormat | PasteContent::ImageData,
                              PasteContent::Urls | PasteContent::NativeBitmap | PasteContent::ImageData,
                              PasteContent::NativeBitmap | PasteContent::ImageData,
                              PasteContent::OwnPixmap | PasteContent::ImageData,
                              0xFF};
    for (uint8_t content : single) {
        PasteInput input = base;
        input.content = content;
        // Set whatever the content bits say; index 0 is good.png in the fixture's order.
        input.urls = {Url(PasteUrlKind::Fixture, 0)};
        inputs.push_back(input);
    }

    // Every fixture file and remote address, alone and before an image that loads.
    for (uint8_t index = 0; index < 13; ++index) {
        // The bound 13 matches the list PasteFixture builds: six pictures, five other files, the
        // folder and the missing name. A fixture added there needs a higher bound here.
        PasteInput input = base;
        input.content = PasteContent::Urls | PasteContent::ImageData;
        // Index 1 is good.bmp, the file to fall back on; at index 1 the list therefore holds the
        // same file twice.
        input.urls = {Url(PasteUrlKind::Fixture, index), Url(PasteUrlKind::Fixture, 1)};
        inputs.push_back(input);
        // push_back stored a copy, so the same input can be changed into the next seed, still with
        // image data on offer.
        input.urls = {Url(PasteUrlKind::Remote, index)};
        inputs.push_back(input);
    }

    // URLs from text, with hosts, with odd suffixes, and as raw uri-list bytes.
    const QByteArray texts[] = {"$FIXTURE/good.png",
                                "$FIXTURE/with%20space%20%231%2541.png",
                                "$FIXTURE/good.png#fragment",
                                "file:relative.png",
                                "file://",
                                "file:////server/share/good.png",
                                "://broken",
                                "http://[::1",
                                "$FIXTURE/../good.png",
                                "$FIXTURE/%00.png"};
    // The second text unescapes to the fixture name "with space #1%41.png": %20 is a space, %23 is
    // # and %25 is %, so the 41 after it must stay literal. In the third, the bare # starts a
    // fragment instead of belonging to the name.
    for (const QByteArray& text : texts) {
        PasteInput input = base;
        input.content = PasteContent::Urls;
        input.urls = {Url(PasteUrlKind::Text, 0, text)};
        inputs.push_back(input);
    }
    for (uint8_t index = 0; index < 4; ++index) {
        PasteInput input = base;
        input.content = PasteContent::Urls;
        input.urls = {Url(PasteUrlKind::HostFile, index)};
        inputs.push_back(input);
    }
    // "PHOTO.png" differs from the fixture PHOTO.PNG only in the case of its suffix.
    for (const char* suffix : {"good.png", "good.png/", "PHOTO.png", "good.", "good", ".png", "x.png|jpg"}) {
        PasteInput input = base;
        input.content = PasteContent::Urls;
        input.urls = {Url(PasteUrlKind::FixtureSuffix, 0, suffix)};
        inputs.push_back(input);
    }
    {
        PasteInput input = base;
        input.content = PasteContent::Urls;
        input.rawUriList = true;
        // Lines end in CRLF and # starts a comment, as in text/uri-list. A file that fails to load
        // stands before one that loads, and the last line is no URL.
        input.uriList = "# comment\r\n$FIXTURE/corrupt.png\r\n$FIXTURE/good.bmp\r\nnot a url\r\n";
        inputs.push_back(input);
    }

    // Private pixmaps that are no PNG; every kind of image data.
    for (PastePrivateKind kind : {PastePrivateKind::NotPng, PastePrivateKind::Bytes}) {
        PasteInput input = base;
        input.content = PasteContent::OwnPixmap | PasteContent::ImageData;
        input.privateKind = kind;
        // The PNG signature, then a chunk length of 13 (the \r) and the type IHDR, but none of the
        // 13 header bytes: 8 + 4 + 4 = 16. The length must be given because of the zero bytes.
        input.privateBytes = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        inputs.push_back(input);
    }
    // Casting the counter to the enum relies on its values running from 0 to PasteImageKinds - 1
    // without gaps.
    for (uint8_t kind = 0; kind < PasteImageKinds; ++kind) {
        for (uint8_t content :
             {PasteContent::ImageData, static_cast<uint8_t>(PasteContent::ImageData | PasteContent::PreferredFormat)}) {
            PasteInput input = base;
            input.content = content;
            input.imageKind = static_cast<PasteImageKind>(kind);
            inputs.push_back(input);
        }
    }

    // A native bitmap behind a busy clipboard, and an empty or refused one.
    for (uint8_t busy : {3, 5}) {
        PasteInput input = base;
        input.content = PasteContent::NativeBitmap | PasteContent::ImageData;
        input.busyAttempts = busy;
        inputs.push_back(input);
    }
    {
        PasteInput input = base;
        input.content = PasteContent::NativeBitmap | PasteContent::ImageData;
        input.nativeBlock = QByteArray();
        inputs.push_back(input);
        // The same input again, now with a block of 16 bits per pixel in place of the empty one.
        DibBlockShape sixteen;
        sixteen.bitCount = 16;
        input.nativeBlock = MakeDibBlock(sixteen);
        inputs.push_back(input);
    }

    // Formats of other programs, one named like ours.
    {
        PasteInput input = base;
        input.content = PasteContent::ExtraFormats | PasteContent::ImageData;
        // The second name is the scene items type itself, offered while the SceneItems bit is off.
        input.extraFormats = {{"text/plain", "hello"}, {"application/x-vexaro-pe-scene-items", "extra"}};
        inputs.push_back(input);
    }
    // Scene items that are empty, and large.
    {
        PasteInput input = base;
        input.content = PasteContent::SceneItems;
        input.sceneItems = QByteArray();
        inputs.push_back(input);
        input.sceneItems = QByteArray(1024, '\0');
        inputs.push_back(input);
    }

    // The position in this list becomes the number in the seed's file name, so an input inserted
    // further up renumbers those after it.
    std::vector<QByteArray> seeds;
    for (const PasteInput& input : inputs) {
        seeds.push_back(EncodePasteInput(input));
    }
    return seeds;
}

} // namespace PhotoUtilFuzz

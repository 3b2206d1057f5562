#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PhotoUtilFuzz {

// What Qt's image data on the clipboard is.
enum class PasteImageKind : uint8_t
{
    Rgb32 = 0,  // an opaque QImage
    Rgb888 = 1, // an opaque QImage, three bytes a pixel
    Argb32 = 2, // a QImage with alpha
    Pixmap = 3, // a QPixmap of an opaque picture
    Text = 4,   // a variant Qt cannot turn into a pixmap
    Bytes = 5,  // raw bytes under Qt's image type
};
inline constexpr uint8_t PasteImageKinds = 6;

// How a clipboard URL is made.
enum class PasteUrlKind : uint8_t
{
    Fixture = 0,       // a file of the fixture folder, by index
    Remote = 1,        // a web or network address, by index
    Text = 2,          // text parsed as a URL; "$FIXTURE" stands for the fixture folder
    HostFile = 3,      // a file URL with a host: localhost or another machine
    FixtureSuffix = 4, // a fixture folder path with text appended
};
inline constexpr uint8_t PasteUrlKinds = 5;

// What the private pixmap type holds.
enum class PastePrivateKind : uint8_t
{
    Png = 0,    // a PNG of a known picture
    NotPng = 1, // text that is no image
    Bytes = 2,  // the input's bytes
};
inline constexpr uint8_t PastePrivateKinds = 3;

namespace PasteContent {
inline constexpr uint8_t SceneItems = 0x01;
inline constexpr uint8_t OwnPixmap = 0x02;
inline constexpr uint8_t OtherPixmap = 0x04; // another application's private type
inline constexpr uint8_t ImageData = 0x08;
inline constexpr uint8_t Urls = 0x10;
inline constexpr uint8_t PreferredFormat = 0x20; // a native format name holding ;value="PNG"
inline constexpr uint8_t NativeBitmap = 0x40;    // a CF_DIB block on the simulated Windows clipboard
inline constexpr uint8_t ExtraFormats = 0x80;
} // namespace PasteContent

struct PasteUrl
{
    PasteUrlKind kind = PasteUrlKind::Fixture;
    uint8_t index = 0;
    QByteArray text;
};

struct PasteFormat
{
    QByteArray name;
    QByteArray data;
};

// One fuzz input of the probe and the paste, decoded.
struct PasteInput
{
    uint8_t content = 0; // PasteContent bits
    PastePrivateKind privateKind = PastePrivateKind::Png;
    PasteImageKind imageKind = PasteImageKind::Rgb32;
    uint8_t imageWidth = 1;  // 1 to 8
    uint8_t imageHeight = 1; // 1 to 8
    bool rawUriList = false; // the URLs as text/uri-list bytes instead of a URL list
    std::vector<PasteUrl> urls;
    uint8_t busyAttempts = 0; // of the simulated Windows clipboard
    QByteArray sceneItems;
    QByteArray privateBytes;
    QByteArray imagePixels;
    QByteArray preferredBytes;
    std::vector<PasteFormat> extraFormats;
    QByteArray uriList;
    QByteArray nativeBlock;
};

PasteInput DecodePasteInput(const uint8_t* data, std::size_t size);
QByteArray EncodePasteInput(const PasteInput& input);

// Puts the input on Qt's clipboard (and a native bitmap on the simulated Windows
// clipboard), probes and pastes, and judges: exactly one answer to each, the
// scene items' bytes unchanged, the probe and the paste agreeing, the native
// clipboard closed after each, and where the input makes it plain which source
// wins, that source's picture delivered. Empty when all held.
std::string CheckClipboardPaste(const uint8_t* data, std::size_t size);
std::string CheckClipboardPaste(const PasteInput& input);

// What a paste handed the client, and whether it opened the native clipboard.
struct PasteAnswer
{
    bool sceneItems = false; // scene items rather than a pixmap
    QPixmap pixmap;
    bool nativeOpened = false;
};

// The answer judged by the sources that may win for the input, in the library's
// order of sources (one, unless the input leaves some source's answer open):
// empty when it is right for one of them.
std::string JudgePaste(const PasteInput& input, const PasteAnswer& answer);

std::vector<QByteArray> ClipboardPasteSeeds();

} // namespace PhotoUtilFuzz

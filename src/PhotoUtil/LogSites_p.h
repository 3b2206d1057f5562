#pragma once

namespace Vexaro::PhotoUtil::Log {

// Where a log record says it comes from. Hosts filter and search their logs by
// these exact sources and lines, so they are fixed here rather than taken from
// wherever the code happens to sit.
struct Site
{
    const char* source;
    int line;
};

namespace Sites {
// Written by Native/NativeBitmap.cpp; the source keeps the name hosts know.
inline constexpr Site ClipboardAccess{"Clipboard/ClipWrapper", 12};
inline constexpr Site ClipboardFormatName{"Clipboard/Clipboard", 47};
inline constexpr Site UnsupportedClipboardData{"Clipboard/Clipboard", 111};
inline constexpr Site ClipboardDataNotValid{"Clipboard/Clipboard", 280};
// The library's own guards against what other programs put on the clipboard.
inline constexpr Site ClipboardPictureTooLarge{"Clipboard/Clipboard", 150};
inline constexpr Site ClipboardPictureSizeUnknown{"Clipboard/Clipboard", 151};
inline constexpr Site ClipboardReadFailed{"Clipboard/Clipboard", 160};
// The copy's PNG could not be made: the request it was for is served nothing.
inline constexpr Site ClipboardPngEncodeFailed{"Clipboard/Clipboard", 170};
inline constexpr Site ClipboardFileNotOpened{"Clipboard/Clipboard", 180};
inline constexpr Site ClipboardOwnerSilent{"Clipboard/Clipboard", 172};
inline constexpr Site ColorspaceNotSupported{"ImageUtils", 44};
inline constexpr Site ImageToFrameStdException{"ImageUtils", 63};
inline constexpr Site ImageToFrameUnknownError{"ImageUtils", 68};
inline constexpr Site LoadFrameFrameworkException{"ImageUtils", 87};
inline constexpr Site LoadFrameStdException{"ImageUtils", 91};
inline constexpr Site LoadFrameUnknownError{"ImageUtils", 95};
inline constexpr Site LoadPixmapWithoutGuiApplication{"ImageUtils", 103};
} // namespace Sites

// Verbosity levels of the verbose records.
inline constexpr int VerboseFormats = 30;
inline constexpr int VerboseDetails = 20;

} // namespace Vexaro::PhotoUtil::Log

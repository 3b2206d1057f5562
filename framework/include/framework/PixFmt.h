#pragma once

#include <cstdint>

namespace Vexaro {

// Pixel formats, numbered as FFmpeg's pixel formats. Only the values the suite
// exchanges with Qt are named; any other number is a valid PixFmt too.
enum PixFmt : int32_t
{
    PIX_FMT_NONE = -1,
    PIX_FMT_RGB24 = 2, // R, G, B
    PIX_FMT_BGR24 = 3, // B, G, R
    PIX_FMT_PAL8 = 11, // one index per pixel, 256-entry palette in plane 1
    PIX_FMT_RGBA = 28, // R, G, B, A
    PIX_FMT_BGRA = 30, // B, G, R, A
};

} // namespace Vexaro

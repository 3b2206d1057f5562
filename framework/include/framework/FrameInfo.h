#pragma once

#include <cstdint>

namespace Vexaro::Conf {

// Geometry of a video frame. The two further fields are the pixel aspect ratio,
// 1:1 for every picture the suite exchanges with Qt.
struct FrameInfo
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t aspectNum = 1;
    int32_t aspectDen = 1;
};

} // namespace Vexaro::Conf

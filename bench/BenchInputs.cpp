/*
 * Fills a picture from a fixed formula of x and y, so each run measures the same pixels.
 */
#include "BenchInputs.h"

#include <cstdint>

namespace PhotoUtilBench {

QImage MakePicture(int width, int height, QImage::Format format)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Alpha stays within 128 to 255; pixel (1, 0) gets alpha 129, red 7, green 1 and blue
            // 1, stored as 0x81070101.
            const uint32_t alpha = 128 + static_cast<uint32_t>((x + y) % 128);
            row[x] = (alpha << 24) | (static_cast<uint32_t>(x * 7 + y) & 0xFF) << 16 |
                     (static_cast<uint32_t>(x + y * 3) & 0xFF) << 8 | (static_cast<uint32_t>(x ^ y) & 0xFF);
        }
    }
    return format == QImage::Format_ARGB32 ? picture : picture.convertToFormat(format);
}

} // namespace PhotoUtilBench

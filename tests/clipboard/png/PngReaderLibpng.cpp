/*
 * Decodes a PNG in memory to RGBA through libpng's simplified API, giving an empty result if
 * either the header or the pixel read fails.
 */
#include "PngReaders.h"

#include <png.h>

namespace PhotoUtilTest {

StraightPixels DecodeWithLibpng(const QByteArray& png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.constData(), static_cast<size_t>(png.size())) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    StraightPixels pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    // The size follows from the format set above: 12x7 at 4 bytes a pixel is 336.
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

} // namespace PhotoUtilTest

#pragma once

#include <cstdint>

namespace PhotoUtilBench {

// How many PNG pictures Qt's own writer (QImage::save and the clipboard's
// conversion of image data to "image/png") has begun in this process: the
// writer's libpng write structures created, counted where the program takes
// libpng's function in their place.
uint64_t QtPngWriteCount();

} // namespace PhotoUtilBench

#pragma once

#include <QImage>

namespace PhotoUtilBench {

// The large picture of the conversion cases: 24 megapixels, as a camera gives.
inline constexpr int LargeWidth = 6000;
inline constexpr int LargeHeight = 4000;

// The picture of the copy-and-paste case: 12 megapixels.
inline constexpr int MediumWidth = 4000;
inline constexpr int MediumHeight = 3000;

// A 32-bit picture whose pixels all differ from their neighbours, with alpha
// varying across it; every page of its memory is written.
QImage MakePicture(int width, int height, QImage::Format format = QImage::Format_ARGB32);

} // namespace PhotoUtilBench

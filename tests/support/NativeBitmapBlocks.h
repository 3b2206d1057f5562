#pragma once

// Device-independent bitmap blocks as a Windows program leaves them on the
// clipboard, for the simulated native clipboard: the clipboard suites' blocks,
// and the rows of a QImage for the test kit's writer (the benchmarks' blocks too).

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace PhotoUtilTest {

// The stored rows of a 32-bit bitmap holding the picture bottom-up, for
// DibBlock::rowBytes: each pixel blue, green, red, alpha (the memory of a
// QImage::Format_ARGB32 row).
std::function<std::vector<uint8_t>(int32_t storedRow)> BottomUpArgbRows(const QImage& picture);

// A CF_DIB block: 40-byte header, 32 bits, no compression, rows bottom-up, each
// pixel blue, green, red, alpha.
std::vector<uint8_t> Dib32(const QImage& picture);
// A 16-bit CF_DIB block, which the native layer announces but does not convert.
std::vector<uint8_t> Dib16(int32_t width, int32_t height);

} // namespace PhotoUtilTest

#pragma once

// Pixel-for-pixel comparison of pictures, with Qt alone (no framework), so that
// every suite can link it, the Windows tool's suite among them.

#include <QImage>
#include <gtest/gtest.h>

namespace PhotoUtilTest {

// The two pictures have the same size and the same pixel() everywhere; a
// failure names the sizes or the first pixel that differs.
::testing::AssertionResult SamePixels(const QImage& got, const QImage& expected);

} // namespace PhotoUtilTest

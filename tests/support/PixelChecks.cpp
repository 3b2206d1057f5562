/*
 * Compares sizes first, so that the loops stay inside both pictures, then goes row by row and
 * stops at the first difference. Because pixel() gives an ARGB value whatever the storage,
 * pictures of different formats can match; two null pictures match too.
 */
#include "support/PixelChecks.h"

namespace PhotoUtilTest {

::testing::AssertionResult SamePixels(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size()) {
        return ::testing::AssertionFailure() << "the picture is " << got.width() << "x" << got.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    }
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            if (got.pixel(x, y) != expected.pixel(x, y)) {
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                     << got.pixel(x, y) << ", expected " << expected.pixel(x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace PhotoUtilTest

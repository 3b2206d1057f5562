#pragma once

// What both imaging suites work with: the library's conversions, the light
// framework's frame controls, the frame checks, test files and log capture.

#include "support/FrameTestUtils.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include "PhotoUtil/ImageUtils.h"

#include <framework-lite/FrameControls.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace PhotoUtilTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vexaro::PhotoUtil::ImageUtils;

} // namespace PhotoUtilTest

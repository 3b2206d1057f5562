#pragma once

// Frames checked against the device-independent bitmap blocks they were read
// from.

#include "support/DibBlock.h"

#include <framework/DataVideo.h>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PhotoUtilTest {

// Whether the frame holds exactly the block's rows: geometry, pixel format, and
// every pixel byte of every row where the stored row order puts it. With
// `opaque`, the fourth byte of every 32-bit pixel is expected to be 255 instead.
::testing::AssertionResult FrameHoldsRows(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                          const DibBlock& block, Vexaro::PixFmt format, bool opaque = false);

// The first `count` palette entries of a PAL8 frame, as little-endian words.
std::vector<uint32_t> FramePalette(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame, std::size_t count);

} // namespace PhotoUtilTest

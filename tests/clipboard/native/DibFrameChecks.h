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

// Colours as 0xAARRGGBB words, one list per stored row of a block.
using ColourRows = std::vector<std::vector<uint32_t>>;

// Whether the frame, of the given pixel format (BGRA, RGBA, BGR24 or RGB24),
// shows exactly these colours: geometry, pixel format, and every pixel of
// every row where the block's stored row order puts it. 24-bit frames show
// every colour opaque.
::testing::AssertionResult FrameShowsColours(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                             const DibBlock& block, Vexaro::PixFmt format, const ColourRows& colours);

// The first `count` palette entries of a PAL8 frame, as little-endian words.
std::vector<uint32_t> FramePalette(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame, std::size_t count);

} // namespace PhotoUtilTest

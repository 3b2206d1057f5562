#pragma once

// Checks on what comes off the clipboard: the blocks themselves, and the frames
// the DIB reading makes of them.

#include "DibPicture.h"

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <framework/DataVideo.h>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PhotoUtilTest {

// One format's block as the clipboard hands it out, copied while locked.
struct ClipboardBlock
{
    bool available = false; // IsClipboardFormatAvailable
    bool handle = false;    // GetClipboardData gave a handle
    std::size_t globalSize = 0;
    std::vector<uint8_t> bytes;
};

// Reads one format through the seam; call with the clipboard open.
ClipboardBlock ReadBlock(Vexaro::PhotoUtil::Native::NativeClipboardApi& api, uint32_t format);

// The bytes a DIB's header says the block holds: the header, the masks after a
// 40-byte bit-field header, the palette or colour table, and every row padded
// to 4 bytes.
std::size_t DescribedSize(const std::vector<uint8_t>& block);

// The header fields, the masks and the block size, for the record.
std::string DescribeHeader(const std::vector<uint8_t>& block, std::size_t globalSize);

// The frame holds the picture: its size, pixel format, every pixel
// byte (a 32-bit picture whose fourth bytes are all zero comes back opaque; a
// 16-bit one as the BGRA its 5-5-5 channels show), and
// for 8 bits the palette made opaque.
::testing::AssertionResult FrameShowsPicture(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                             const DibPicture& picture);

// The frame is a BGRA picture of that size whose every pixel is the colour, opaque.
::testing::AssertionResult FrameIsFilled(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame, int32_t width,
                                         int32_t height, uint32_t rgb);

} // namespace PhotoUtilTest

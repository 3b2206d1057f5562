#pragma once

#include "dib/DibBlockShape.h"

#include <framework/DataVideo.h>

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PhotoUtilFuzz {

// What the simulated Windows clipboard holds for one bitmap format.
enum class DibOffer : uint8_t
{
    Absent = 0,
    Block = 1,       // the block, allocated to its exact size
    WithoutData = 2, // announced, but no handle
    LockFails = 3,   // a handle whose lock yields no address
};

// A failure of the platform during the read.
enum class DibFault : uint8_t
{
    None = 0,
    RuntimeError = 1, // the layer's own kind: caught and logged, an empty frame
    LogicError = 2,   // any other kind: passes to the caller, the clipboard closed
};

// A failure of the framework when the frame is created.
enum class FrameFault : uint8_t
{
    None = 0,
    FrameworkError = 1, // the framework's exception: passes to the caller
    RuntimeError = 2,   // a std::runtime_error: caught as the layer's own kind
    NonStandard = 3,    // not derived from std::exception: passes to the caller
};

// The pixel formats factoryFormats' bits stand for, bit 0 first.
inline constexpr Vexaro::PixFmt FactoryFormatBits[] = {
    Vexaro::PIX_FMT_RGB24, Vexaro::PIX_FMT_BGR24, Vexaro::PIX_FMT_PAL8, Vexaro::PIX_FMT_RGBA, Vexaro::PIX_FMT_BGRA};

// One fuzz input of the DIB reading, decoded.
struct DibInput
{
    DibOffer v5 = DibOffer::Absent;
    DibOffer dib = DibOffer::Absent;
    // GlobalSize of the block reports this many bytes fewer than it holds.
    uint16_t v5Shortfall = 0;
    uint16_t dibShortfall = 0;
    // How many attempts to open the clipboard fail before it is free.
    uint8_t busyAttempts = 0;
    DibFault fault = DibFault::None;
    uint8_t faultCall = 0; // index into the calls of the seam that can fail
    // The formats the frame factory lists (FactoryFormatBits); 0: all it has.
    uint8_t factoryFormats = 0;
    FrameFault frameFault = FrameFault::None;
    // The clipboard decode budget in pixels during the reads; none: the default.
    std::optional<uint16_t> decodeBudget;
    QByteArray v5Block;
    QByteArray dibBlock;
};

DibInput DecodeDibInput(const uint8_t* data, std::size_t size);
QByteArray EncodeDibInput(const DibInput& input);

// Offers the input through the simulated clipboard, asks HasNativeBitmap and
// ReadNativeBitmap, and judges the outcome: the clipboard closed and every block
// unlocked after each call, no misuse of the platform, the layer's own error
// caught and any other passed on (from the platform or the framework), a frame
// only of a format the factory lists, and a returned frame holding exactly what one
// offered block's header names (size, pixel format, palette, every pixel byte).
// Under a decode budget a frame is given exactly when the read without faults
// reaches a block that converts on its own, within the budget, to a listed format.
// Empty when all held; otherwise what went wrong.
std::string CheckDibReading(const uint8_t* data, std::size_t size);
std::string CheckDibReading(const DibInput& input);

// Empty when the frame is what the block's header names (size, pixel format) and
// holds the block's palette and rows where the header puts them; otherwise why
// not. `size` is what GlobalSize reported for the block.
std::string DescribeFrameMismatch(Vexaro::Proc::IDataVideo& frame, const QByteArray& block, std::size_t size);

std::vector<QByteArray> DibReadingSeeds();

} // namespace PhotoUtilFuzz

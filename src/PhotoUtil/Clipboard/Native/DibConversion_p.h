#pragma once

// Device-independent bitmap blocks converted into frames: bytes in, a frame out,
// no clipboard. The blocks come from other programs and may lie about
// themselves, so every read is bounded by the block's size and every write by
// the frame's plane.
//
// Standard library, boost, the framework's frame and factory headers and the
// decode budget only: the fuzz targets feed it bytes directly, and it builds for
// Windows without Qt or glog.

#include <framework/DataVideo.h>
#include <framework/PixFmt.h>

#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace Vexaro::PhotoUtil::Native {

inline constexpr uint32_t DibCompressionRgb = 0;       // BI_RGB
inline constexpr uint32_t DibCompressionBitFields = 3; // BI_BITFIELDS
inline constexpr uint32_t DibInfoHeaderSize = 40;      // BITMAPINFOHEADER, shared by every later header
inline constexpr uint32_t DibMaskBytes = 12;           // red, green and blue masks
inline constexpr uint32_t DibMaxPaletteEntries = 256;
inline constexpr uint32_t DibPaletteEntryBytes = 4;

// The header fields the conversion reads.
struct DibHeader
{
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;

    // The three masks at offset 40, read for a bit-field bitmap: after a 40-byte
    // header they are the masks that follow it, in a longer header they are the
    // header's own. A header of 41 to 51 bytes has neither.
    bool hasMasks = false;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    // The alpha mask at offset 52, read for a bit-field bitmap whose header
    // reaches it (56 bytes or more: the version-4 and version-5 headers); 0
    // otherwise, as for a header that names no alpha.
    uint32_t alphaMask = 0;

    // A version-5 header (124 bytes or more) that embeds or links a colour
    // profile: where the profile begins, in bytes from the block's start, and
    // how long it is. In a packed bitmap the profile follows the rows.
    bool hasProfile = false;
    uint32_t profileOffset = 0;
    uint32_t profileSize = 0;
};

// One channel of a bit-field pixel: its mask, the lowest bit it covers and how
// many bits it has; 0 bits when the channel is absent.
struct DibChannel
{
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t bits = 0;
};

// The checked channels of a bit-field bitmap. Alpha is absent when the header
// names no alpha mask.
struct DibBitFields
{
    DibChannel red;
    DibChannel green;
    DibChannel blue;
    DibChannel alpha;
};

// The channels of a 16-, 24- or 32-bit BI_BITFIELDS bitmap, or nothing when its
// masks do not describe a pixel: red, green and blue each non-empty, each mask
// (alpha's too, when there is one) one run of bits inside the pixel, and no two
// sharing a bit.
std::optional<DibBitFields> CheckDibBitFields(const DibHeader& header);

// How an accepted bitmap's stored pixels become the frame's.
struct DibPixelChoice
{
    PixFmt format = PIX_FMT_NONE;
    // Bit fields that no frame format holds byte for byte: each pixel is taken
    // apart by its masks into BGRA. Absent: the stored bytes are copied as they
    // are.
    std::optional<DibBitFields> convert;
};

// The header of a block, or nothing when the block is shorter than 40 bytes or
// than the header it announces, or the header is shorter than 40 bytes.
std::optional<DibHeader> ParseDibHeader(const uint8_t* block, std::size_t size);

// The frame format of a bitmap, and whether its pixels are converted; format
// PIX_FMT_NONE when the bitmap is refused. 8 bits: PAL8. Without compression: 24
// bits BGR24, 32 bits BGRA. Bit fields at 16, 24 and 32 bits with valid masks
// (CheckDibBitFields): the masks of blue-first bytes give BGR24 or BGRA, those of
// red-first bytes RGB24 or RGBA, copied (at 32 bits only with no alpha mask or
// the fourth byte's); any other set of masks gives BGRA, converted. Every other
// depth and compression is refused.
DibPixelChoice ChooseDibPixels(const DibHeader& header);

// ChooseDibPixels' format alone.
PixFmt ChooseDibPixelFormat(const DibHeader& header);

// Where the palette and the rows of an accepted bitmap lie in its block.
struct DibLayout
{
    std::size_t paletteOffset = 0;
    uint32_t paletteEntries = 0; // 8-bit bitmaps only
    std::size_t rowsOffset = 0;
    std::size_t rowLength = 0;    // pixel bytes of one row
    std::size_t storedStride = 0; // the row length padded to 4 bytes
    int32_t rows = 0;
    bool bottomUp = true; // a positive stored height
};

// The layout of the block, or nothing when its geometry is refused (width of 0
// or less, height 0 or the most negative height, more than 256 colours) or the
// block has no room for its palette and every row. Bit-field rows follow the
// three masks after a 40-byte header; after a longer header they follow only
// when the 12 bytes there repeat the header's own masks and the block has room
// for them and every row, otherwise the rows begin right after the header.
// A true-colour bitmap may carry a colour table as well, for displays with a
// palette: coloursUsed entries of 4 bytes where its rows would otherwise begin.
// The table is skipped, never read, and must fit in the block with every row.
// A colour profile must lie inside the block, and everything before the
// profile (palette or table, masks, rows) must end where it begins: "room" then
// means room before the profile.
std::optional<DibLayout> LocateDibData(const DibHeader& header, const uint8_t* block, std::size_t size);

// The palette of a bitmap whose reserved bytes are all zero carries no alpha:
// every entry then becomes opaque. A palette with any non-zero fourth byte is
// left exactly as it is. entries points at count entries of 4 bytes.
void MakePaletteOpaque(uint8_t* entries, uint32_t count);

// Whether a frame plane has room for `rows` rows of `rowLength` bytes: the
// framework's own rows, row length and stride are checked, not assumed.
bool PlaneHoldsRows(const Proc::Details::PlaneTemplate<0>& plane, std::size_t rowLength, int32_t rows);

// The bytes of a plane that can be written in one piece from its start: its
// first row, or every row when they follow each other without a gap.
std::size_t PlaneContiguousBytes(const Proc::Details::PlaneTemplate<0>& plane);

// A well-formed bitmap refused only because it declares more pixels than the
// clipboard decode budget allows (DecodeBudget_p.h). This reading cannot log, so
// it hands the size back for the caller's record.
struct DibOverBudget
{
    int32_t width = 0;
    int32_t rows = 0; // the absolute value of the height
};

// A block of `size` bytes converted into a new frame from the framework's frame
// factory; empty when it is refused. A block that holds its rows but is over the
// budget is refused before the factory is asked, and then sets *overBudget when
// given (which is otherwise reset). Exceptions of the framework pass through.
boost::intrusive_ptr<Proc::IDataVideo> ConvertDibBlock(const uint8_t* block, std::size_t size,
                                                       std::optional<DibOverBudget>* overBudget = nullptr);

} // namespace Vexaro::PhotoUtil::Native

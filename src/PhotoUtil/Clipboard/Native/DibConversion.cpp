#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"

#include <framework/CoreManager.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Vexaro::PhotoUtil {

namespace {

// Header field offsets, shared by BITMAPINFOHEADER and the later headers.
constexpr std::size_t OffsetHeaderSize = 0;
constexpr std::size_t OffsetWidth = 4;
constexpr std::size_t OffsetHeight = 8;
constexpr std::size_t OffsetBitCount = 14;
constexpr std::size_t OffsetCompression = 16;
constexpr std::size_t OffsetColoursUsed = 32;
constexpr std::size_t OffsetMasks = 40;

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t ReadI32(const uint8_t* p)
{
    const uint32_t value = ReadU32(p);
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

bool IsTrueColour(uint16_t bitCount)
{
    return bitCount == 24 || bitCount == 32;
}

// Whether `rows` rows of `rowLength` bytes, `stride` bytes apart, fit in
// `available` bytes. Only the last row's pixels are needed, not its padding.
// Division keeps the test free of overflow for any header.
bool RowsFit(std::size_t available, std::size_t rowLength, std::size_t stride, uint32_t rows)
{
    if (rows == 0 || available < rowLength) {
        return rows == 0;
    }
    return static_cast<uint64_t>(rows - 1) <= (available - rowLength) / stride;
}

bool RowsFitFrom(std::size_t offset, std::size_t size, const DibLayout& layout)
{
    return offset <= size &&
           RowsFit(size - offset, layout.rowLength, layout.storedStride, static_cast<uint32_t>(layout.rows));
}

// The offset just past `bytes` bytes that begin at `offset`, or nothing when
// they run past the block. Any count a header can name is tested without
// overflow: it is compared with what is left, never added first.
std::optional<std::size_t> SkipWithin(std::size_t offset, uint64_t bytes, std::size_t size)
{
    if (offset > size || bytes > static_cast<uint64_t>(size - offset)) {
        return std::nullopt;
    }
    return offset + static_cast<std::size_t>(bytes);
}

// A mask selecting the fourth byte of every 4-byte pixel in a word, built from
// bytes so that it holds whatever the machine's byte order.
template <class Word> Word FourthByteMask()
{
    uint8_t bytes[sizeof(Word)] = {};
    for (std::size_t i = 3; i < sizeof(Word); i += 4) {
        bytes[i] = 0xFF;
    }
    Word mask;
    std::memcpy(&mask, bytes, sizeof mask);
    return mask;
}

// True when no stored 32-bit pixel has a non-zero fourth byte. Stops at the
// first row that has one, which for a picture with alpha is usually the first.
bool FourthBytesAllZero(const uint8_t* rows, const DibLayout& layout)
{
    const uint64_t mask = FourthByteMask<uint64_t>();
    for (int32_t i = 0; i < layout.rows; ++i) {
        const uint8_t* row = rows + static_cast<std::size_t>(i) * layout.storedStride;
        uint64_t seen = 0;
        std::size_t j = 0;
        for (; j + sizeof seen <= layout.rowLength; j += sizeof seen) {
            uint64_t word;
            std::memcpy(&word, row + j, sizeof word);
            seen |= word;
        }
        seen &= mask;
        if (j < layout.rowLength) {
            seen |= row[j + 3];
        }
        if (seen != 0) {
            return false;
        }
    }
    return true;
}

// Copies one row of 32-bit pixels and makes every pixel opaque.
void CopyRowOpaque(uint8_t* destination, const uint8_t* source, std::size_t length)
{
    const uint32_t opaque = FourthByteMask<uint32_t>();
    for (std::size_t k = 0; k + 4 <= length; k += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, source + k, sizeof pixel);
        pixel |= opaque;
        std::memcpy(destination + k, &pixel, sizeof pixel);
    }
}

} // namespace

bool PlaneHoldsRows(const Proc::Details::PlaneTemplate<0>& plane, std::size_t rowLength, int32_t rows)
{
    if (plane.GetData() == nullptr || plane.GetRows() < rows || plane.GetRowLength() < 0 ||
        static_cast<std::size_t>(plane.GetRowLength()) < rowLength) {
        return false;
    }
    const int64_t stride = plane.GetStride();
    const uint64_t stepBytes = stride < 0 ? 0 - static_cast<uint64_t>(stride) : static_cast<uint64_t>(stride);
    return rows <= 1 || stepBytes >= rowLength;
}

std::size_t PlaneContiguousBytes(const Proc::Details::PlaneTemplate<0>& plane)
{
    if (plane.GetData() == nullptr || plane.GetRows() < 1 || plane.GetRowLength() < 0) {
        return 0;
    }
    const auto rowLength = static_cast<std::size_t>(plane.GetRowLength());
    if (plane.GetRows() > 1 && plane.GetStride() == plane.GetRowLength()) {
        return rowLength * static_cast<std::size_t>(plane.GetRows());
    }
    return rowLength;
}

std::optional<DibHeader> ParseDibHeader(const uint8_t* block, std::size_t size)
{
    if (block == nullptr || size < DibInfoHeaderSize) {
        return std::nullopt;
    }
    DibHeader header;
    header.headerSize = ReadU32(block + OffsetHeaderSize);
    if (header.headerSize < DibInfoHeaderSize || header.headerSize > size) {
        return std::nullopt;
    }
    header.width = ReadI32(block + OffsetWidth);
    header.height = ReadI32(block + OffsetHeight);
    header.bitCount = ReadU16(block + OffsetBitCount);
    header.compression = ReadU32(block + OffsetCompression);
    header.coloursUsed = ReadU32(block + OffsetColoursUsed);

    const bool masksAfterHeader = header.headerSize == DibInfoHeaderSize;
    const bool masksInHeader = header.headerSize >= OffsetMasks + DibMaskBytes;
    if (header.compression == DibCompressionBitFields && (masksAfterHeader || masksInHeader) &&
        size >= OffsetMasks + DibMaskBytes) {
        header.hasMasks = true;
        header.redMask = ReadU32(block + OffsetMasks);
        header.greenMask = ReadU32(block + OffsetMasks + 4);
        header.blueMask = ReadU32(block + OffsetMasks + 8);
    }
    return header;
}

PixFmt ChooseDibPixelFormat(const DibHeader& header)
{
    if (header.compression != DibCompressionRgb && header.compression != DibCompressionBitFields) {
        return PIX_FMT_NONE;
    }
    if (header.bitCount == 8) {
        return PIX_FMT_PAL8;
    }
    if (!IsTrueColour(header.bitCount)) {
        return PIX_FMT_NONE;
    }
    const bool is24 = header.bitCount == 24;
    if (header.compression == DibCompressionRgb) {
        return is24 ? PIX_FMT_BGR24 : PIX_FMT_BGRA;
    }
    if (!header.hasMasks) {
        return PIX_FMT_NONE;
    }
    if ((header.redMask & 0x00FF0000u) != 0) {
        return is24 ? PIX_FMT_BGR24 : PIX_FMT_BGRA;
    }
    if ((header.redMask & 0x000000FFu) != 0) {
        return is24 ? PIX_FMT_RGB24 : PIX_FMT_RGBA;
    }
    return PIX_FMT_NONE;
}

std::optional<DibLayout> LocateDibData(const DibHeader& header, const uint8_t* block, std::size_t size)
{
    if (block == nullptr || header.width <= 0 || header.height == 0 ||
        header.height == std::numeric_limits<int32_t>::min() || header.headerSize < DibInfoHeaderSize ||
        header.headerSize > size) {
        return std::nullopt;
    }
    if (header.bitCount != 8 && !IsTrueColour(header.bitCount)) {
        return std::nullopt;
    }

    DibLayout layout;
    layout.rows = header.height < 0 ? -header.height : header.height;
    layout.bottomUp = header.height > 0;
    // At most 4 x (2^31 - 1) bytes: no overflow in 64 bits.
    layout.rowLength = static_cast<std::size_t>(header.bitCount / 8) * static_cast<uint32_t>(header.width);
    layout.storedStride = (layout.rowLength + 3) & ~static_cast<std::size_t>(3);

    const std::size_t afterHeader = header.headerSize;
    if (header.bitCount == 8) {
        const uint32_t entries = header.coloursUsed == 0 ? DibMaxPaletteEntries : header.coloursUsed;
        // More entries than an 8-bit index can reach: the header is broken and
        // there is no telling where its rows begin.
        if (entries > DibMaxPaletteEntries) {
            return std::nullopt;
        }
        layout.paletteOffset = afterHeader;
        layout.paletteEntries = entries;
        const std::size_t paletteBytes = static_cast<std::size_t>(entries) * DibPaletteEntryBytes;
        if (paletteBytes > size - afterHeader) {
            return std::nullopt;
        }
        layout.rowsOffset = afterHeader + paletteBytes;
    } else {
        // At true-colour depths the colours used count a table that is there
        // only for displays with a palette; the rows follow it. Up to 4 x
        // (2^32 - 1) bytes: no overflow in 64 bits.
        const uint64_t tableBytes = uint64_t{header.coloursUsed} * DibPaletteEntryBytes;
        std::size_t tableOffset = afterHeader;
        if (header.compression == DibCompressionBitFields) {
            if (!header.hasMasks) {
                return std::nullopt;
            }
            if (header.headerSize == DibInfoHeaderSize) {
                tableOffset = afterHeader + DibMaskBytes;
            } else {
                // A longer header holds its own masks. Some writers repeat them
                // after the header (Qt does, for a picture with alpha), others put
                // the rows right there (the system's synthesised blocks): only a
                // repeat with room for the table and every row behind it counts
                // as masks.
                const std::optional<std::size_t> rowsAfterRepeat =
                    SkipWithin(afterHeader + DibMaskBytes, tableBytes, size);
                const bool repeated = size - afterHeader >= DibMaskBytes &&
                                      ReadU32(block + afterHeader) == header.redMask &&
                                      ReadU32(block + afterHeader + 4) == header.greenMask &&
                                      ReadU32(block + afterHeader + 8) == header.blueMask && rowsAfterRepeat &&
                                      RowsFitFrom(*rowsAfterRepeat, size, layout);
                tableOffset = repeated ? afterHeader + DibMaskBytes : afterHeader;
            }
        }
        const std::optional<std::size_t> rowsOffset = SkipWithin(tableOffset, tableBytes, size);
        if (!rowsOffset) {
            return std::nullopt;
        }
        layout.rowsOffset = *rowsOffset;
    }

    if (!RowsFitFrom(layout.rowsOffset, size, layout)) {
        return std::nullopt;
    }
    return layout;
}

void MakePaletteOpaque(uint8_t* entries, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i * DibPaletteEntryBytes + 3] != 0) {
            return;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        entries[i * DibPaletteEntryBytes + 3] = 0xFF;
    }
}

boost::intrusive_ptr<Proc::IDataVideo> ConvertDibBlock(const uint8_t* block, std::size_t size,
                                                       std::optional<DibOverBudget>* overBudget)
{
    if (overBudget != nullptr) {
        overBudget->reset();
    }
    const std::optional<DibHeader> header = ParseDibHeader(block, size);
    if (!header) {
        return {};
    }
    const PixFmt format = ChooseDibPixelFormat(*header);
    if (format == PIX_FMT_NONE) {
        return {};
    }
    const std::optional<DibLayout> layout = LocateDibData(*header, block, size);
    if (!layout) {
        return {};
    }
    // Measured only once the block is known to hold every row: a header that
    // merely claims a huge picture is broken, not too large.
    if (!FitsClipboardDecodeBudget(header->width, layout->rows)) {
        if (overBudget != nullptr) {
            *overBudget = DibOverBudget{header->width, layout->rows};
        }
        return {};
    }

    const boost::intrusive_ptr<const Proc::IFactoryDataVideo> factory =
        Core::CoreManager::Instance().GetDataVideoFFFactory();
    const std::vector<PixFmt> supported = factory->GetSupportedPixFmts();
    if (std::find(supported.begin(), supported.end(), format) == supported.end()) {
        return {};
    }
    boost::intrusive_ptr<Proc::IDataVideo> frame =
        factory->CreateFrame(format, Conf::FrameInfo{header->width, layout->rows, 1, 1});
    if (!frame) {
        return {};
    }

    const Proc::Details::PlaneTemplate<0> pixels = frame->GetPlane(0);
    if (!PlaneHoldsRows(pixels, layout->rowLength, layout->rows)) {
        return {};
    }
    const int32_t lastRow = layout->rows - 1;
    uint8_t* const firstDestination = pixels.GetOffsetPtr(0, layout->bottomUp ? lastRow : 0);

    if (format == PIX_FMT_PAL8) {
        const Proc::Details::PlaneTemplate<0> palette = frame->GetPlane(1);
        const std::size_t paletteBytes = static_cast<std::size_t>(layout->paletteEntries) * DibPaletteEntryBytes;
        if (PlaneContiguousBytes(palette) < paletteBytes) {
            return {};
        }
        std::memcpy(palette.GetData(), block + layout->paletteOffset, paletteBytes);
        MakePaletteOpaque(palette.GetData(), layout->paletteEntries);
    }

    // A bottom-up picture fills the frame from its last row, each next stored
    // row one frame stride lower in memory.
    const int64_t step = layout->bottomUp ? -pixels.GetStride() : pixels.GetStride();
    const uint8_t* const rows = block + layout->rowsOffset;
    const bool makeOpaque = header->bitCount == 32 && FourthBytesAllZero(rows, *layout);
    for (int32_t i = 0; i < layout->rows; ++i) {
        uint8_t* destination = firstDestination + step * i;
        const uint8_t* source = rows + static_cast<std::size_t>(i) * layout->storedStride;
        if (makeOpaque) {
            CopyRowOpaque(destination, source, layout->rowLength);
        } else {
            std::memcpy(destination, source, layout->rowLength);
        }
    }
    return frame;
}

} // namespace Vexaro::PhotoUtil

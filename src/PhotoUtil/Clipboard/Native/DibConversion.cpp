#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"

#include <framework/CoreManager.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace Vexaro::PhotoUtil::Native {

namespace {

// Header field offsets, shared by BITMAPINFOHEADER and the later headers.
constexpr std::size_t OffsetHeaderSize = 0;
constexpr std::size_t OffsetWidth = 4;
constexpr std::size_t OffsetHeight = 8;
constexpr std::size_t OffsetBitCount = 14;
constexpr std::size_t OffsetCompression = 16;
constexpr std::size_t OffsetColoursUsed = 32;
constexpr std::size_t OffsetMasks = 40;
constexpr std::size_t OffsetAlphaMask = 52;
constexpr std::size_t OffsetColourSpaceType = 56;
constexpr std::size_t OffsetProfileData = 112;
constexpr std::size_t OffsetProfileSize = 116;
constexpr uint32_t V5HeaderSize = 124; // BITMAPV5HEADER, the first to name a profile

// bV5CSType values of a header whose profile lies in the block: its bytes, or
// the name of its file.
constexpr uint32_t ProfileEmbedded = 0x4D424544; // PROFILE_EMBEDDED, 'MBED'
constexpr uint32_t ProfileLinked = 0x4C494E4B;   // PROFILE_LINKED, 'LINK'

// The fourth byte of a 32-bit pixel, alpha when no colour mask uses it.
constexpr uint32_t FourthByte = 0xFF000000;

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

// The depths whose pixels are colours, not palette indices.
bool IsDirectColour(uint16_t bitCount)
{
    return bitCount == 16 || IsTrueColour(bitCount);
}

// The mask as a channel, or nothing when it is not one run of set bits inside
// a pixel of `bitCount` bits. An empty mask is an absent channel.
std::optional<DibChannel> ChannelOf(uint32_t mask, uint16_t bitCount)
{
    DibChannel channel;
    channel.mask = mask;
    if (mask == 0) {
        return channel;
    }
    if (bitCount < 32 && (mask >> bitCount) != 0) {
        return std::nullopt;
    }
    while (((mask >> channel.shift) & 1u) == 0) {
        ++channel.shift;
    }
    const uint64_t run = uint64_t{mask} >> channel.shift;
    if ((run & (run + 1)) != 0) {
        return std::nullopt; // a gap: more than one run
    }
    while ((run >> channel.bits) != 0) {
        ++channel.bits;
    }
    return channel;
}

// A channel's value scaled to 8 bits as v * 255 / max rounded to the nearest,
// max being the channel's largest value: 0 stays 0, max becomes 255, and
// every value in between the 8-bit intensity nearest to it. (Channels of up to
// 8 bits keep every value apart.) An absent channel reads as 255, so that a
// pixel without alpha is opaque. Channels of up to 12 bits (every 16-bit
// layout, 10-10-10) look their values up in a table.
class ChannelTo8Bits
{
public:
    explicit ChannelTo8Bits(const DibChannel& channel)
        : m_mask(channel.mask), m_shift(channel.shift), m_max((uint64_t{1} << channel.bits) - 1)
    {
        if (channel.bits <= 12) {
            m_table.resize(static_cast<std::size_t>(m_max) + 1);
            for (uint64_t v = 0; v <= m_max; ++v) {
                m_table[static_cast<std::size_t>(v)] = Scale(v);
            }
        }
    }

    uint8_t operator()(uint32_t pixel) const
    {
        const uint32_t value = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? Scale(value) : m_table[value];
    }

private:
    uint8_t Scale(uint64_t value) const
    {
        return m_max == 0 ? 0xFF : static_cast<uint8_t>((value * 255 + m_max / 2) / m_max);
    }

    uint32_t m_mask;
    uint32_t m_shift;
    uint64_t m_max;
    std::vector<uint8_t> m_table;
};

// One stored pixel of 2, 3 or 4 bytes, little-endian.
uint32_t ReadPixel(const uint8_t* p, std::size_t bytes)
{
    uint32_t pixel = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    if (bytes > 2) {
        pixel |= static_cast<uint32_t>(p[2]) << 16;
    }
    if (bytes > 3) {
        pixel |= static_cast<uint32_t>(p[3]) << 24;
    }
    return pixel;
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

// Whether any stored pixel has a bit of `mask` set; stops at the first.
bool AnyPixelHas(const uint8_t* rows, const DibLayout& layout, std::size_t pixelBytes, uint32_t mask)
{
    for (int32_t i = 0; i < layout.rows; ++i) {
        const uint8_t* row = rows + static_cast<std::size_t>(i) * layout.storedStride;
        for (std::size_t k = 0; k + pixelBytes <= layout.rowLength; k += pixelBytes) {
            if ((ReadPixel(row + k, pixelBytes) & mask) != 0) {
                return true;
            }
        }
    }
    return false;
}

// Bit-field pixels taken apart into blue, green, red and alpha bytes.
class BitFieldsToBgra
{
public:
    explicit BitFieldsToBgra(const DibBitFields& fields)
        : m_red(fields.red), m_green(fields.green), m_blue(fields.blue), m_alpha(fields.alpha)
    {
    }

    void Row(uint8_t* destination, const uint8_t* source, std::size_t pixels, std::size_t pixelBytes) const
    {
        for (std::size_t x = 0; x < pixels; ++x) {
            const uint32_t pixel = ReadPixel(source + x * pixelBytes, pixelBytes);
            uint8_t* out = destination + 4 * x;
            out[0] = m_blue(pixel);
            out[1] = m_green(pixel);
            out[2] = m_red(pixel);
            out[3] = m_alpha(pixel);
        }
    }

private:
    ChannelTo8Bits m_red;
    ChannelTo8Bits m_green;
    ChannelTo8Bits m_blue;
    ChannelTo8Bits m_alpha;
};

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
        if (header.headerSize >= OffsetAlphaMask + 4) {
            header.alphaMask = ReadU32(block + OffsetAlphaMask);
        }
    }
    if (header.headerSize >= V5HeaderSize) {
        const uint32_t colourSpace = ReadU32(block + OffsetColourSpaceType);
        const uint32_t profileSize = ReadU32(block + OffsetProfileSize);
        // A profile of no bytes takes no room in the block: none is named.
        if ((colourSpace == ProfileEmbedded || colourSpace == ProfileLinked) && profileSize != 0) {
            header.hasProfile = true;
            header.profileOffset = ReadU32(block + OffsetProfileData);
            header.profileSize = profileSize;
        }
    }
    return header;
}

std::optional<DibBitFields> CheckDibBitFields(const DibHeader& header)
{
    if (header.compression != DibCompressionBitFields || !header.hasMasks || !IsDirectColour(header.bitCount)) {
        return std::nullopt;
    }
    const auto red = ChannelOf(header.redMask, header.bitCount);
    const auto green = ChannelOf(header.greenMask, header.bitCount);
    const auto blue = ChannelOf(header.blueMask, header.bitCount);
    const auto alpha = ChannelOf(header.alphaMask, header.bitCount);
    if (!red || !green || !blue || !alpha || red->bits == 0 || green->bits == 0 || blue->bits == 0) {
        return std::nullopt;
    }
    const uint32_t masks[] = {header.redMask, header.greenMask, header.blueMask, header.alphaMask};
    uint32_t seen = 0;
    for (const uint32_t mask : masks) {
        if ((seen & mask) != 0) {
            return std::nullopt;
        }
        seen |= mask;
    }
    return DibBitFields{*red, *green, *blue, *alpha};
}

DibPixelChoice ChooseDibPixels(const DibHeader& header)
{
    DibPixelChoice choice;
    if (header.compression != DibCompressionRgb && header.compression != DibCompressionBitFields) {
        return choice;
    }
    if (header.bitCount == 8) {
        choice.format = PIX_FMT_PAL8;
        return choice;
    }
    const bool is24 = header.bitCount == 24;
    if (header.compression == DibCompressionRgb) {
        if (IsTrueColour(header.bitCount)) {
            choice.format = is24 ? PIX_FMT_BGR24 : PIX_FMT_BGRA;
        }
        return choice;
    }
    std::optional<DibBitFields> fields = CheckDibBitFields(header);
    if (!fields) {
        return choice;
    }
    // The byte layouts of the frame formats, copied as they are. At 32 bits the
    // fourth byte is then the frame's alpha, named so or not.
    const bool alphaIsFourthByte = header.alphaMask == 0 || header.alphaMask == FourthByte;
    if (IsTrueColour(header.bitCount) && (is24 ? header.alphaMask == 0 : alphaIsFourthByte)) {
        if (header.redMask == 0x00FF0000u && header.greenMask == 0x0000FF00u && header.blueMask == 0x000000FFu) {
            choice.format = is24 ? PIX_FMT_BGR24 : PIX_FMT_BGRA;
            return choice;
        }
        if (header.redMask == 0x000000FFu && header.greenMask == 0x0000FF00u && header.blueMask == 0x00FF0000u) {
            choice.format = is24 ? PIX_FMT_RGB24 : PIX_FMT_RGBA;
            return choice;
        }
    }
    // Any other masks: BGRA, channel by channel. A 32-bit pixel without an alpha
    // mask has its fourth byte as alpha when no colour uses it, as in the byte
    // layouts above.
    const uint32_t colours = header.redMask | header.greenMask | header.blueMask;
    if (fields->alpha.bits == 0 && header.bitCount == 32 && (colours & FourthByte) == 0) {
        fields->alpha = *ChannelOf(FourthByte, header.bitCount);
    }
    choice.format = PIX_FMT_BGRA;
    choice.convert = fields;
    return choice;
}

PixFmt ChooseDibPixelFormat(const DibHeader& header)
{
    return ChooseDibPixels(header).format;
}

std::optional<DibLayout> LocateDibData(const DibHeader& header, const uint8_t* block, std::size_t size)
{
    if (block == nullptr || header.width <= 0 || header.height == 0 ||
        header.height == std::numeric_limits<int32_t>::min() || header.headerSize < DibInfoHeaderSize ||
        header.headerSize > size) {
        return std::nullopt;
    }
    if (header.bitCount != 8 && !IsDirectColour(header.bitCount)) {
        return std::nullopt;
    }

    DibLayout layout;
    layout.rows = header.height < 0 ? -header.height : header.height;
    layout.bottomUp = header.height > 0;
    // At most 4 x (2^31 - 1) bytes: no overflow in 64 bits.
    layout.rowLength = static_cast<std::size_t>(header.bitCount / 8) * static_cast<uint32_t>(header.width);
    layout.storedStride = (layout.rowLength + 3) & ~static_cast<std::size_t>(3);

    const std::size_t afterHeader = header.headerSize;
    // A profile follows the rows of a packed bitmap: what comes before it ends
    // where it begins, so that no profile byte is read as a pixel and the guess
    // below finds no room for masks in the profile. A profile inside the header
    // or past the block's end is a header that lies.
    std::size_t end = size;
    if (header.hasProfile) {
        if (header.profileOffset < afterHeader || header.profileOffset > size ||
            header.profileSize > size - header.profileOffset) {
            return std::nullopt;
        }
        end = header.profileOffset;
    }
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
        if (paletteBytes > end - afterHeader) {
            return std::nullopt;
        }
        layout.rowsOffset = afterHeader + paletteBytes;
    } else {
        // At 16, 24 and 32 bits the colours used count a table that is there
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
                    SkipWithin(afterHeader + DibMaskBytes, tableBytes, end);
                const bool repeated = end - afterHeader >= DibMaskBytes &&
                                      ReadU32(block + afterHeader) == header.redMask &&
                                      ReadU32(block + afterHeader + 4) == header.greenMask &&
                                      ReadU32(block + afterHeader + 8) == header.blueMask && rowsAfterRepeat &&
                                      RowsFitFrom(*rowsAfterRepeat, end, layout);
                tableOffset = repeated ? afterHeader + DibMaskBytes : afterHeader;
            }
        }
        const std::optional<std::size_t> rowsOffset = SkipWithin(tableOffset, tableBytes, end);
        if (!rowsOffset) {
            return std::nullopt;
        }
        layout.rowsOffset = *rowsOffset;
    }

    if (!RowsFitFrom(layout.rowsOffset, end, layout)) {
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
    const DibPixelChoice choice = ChooseDibPixels(*header);
    const PixFmt format = choice.format;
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
    const std::size_t pixelBytes = header->bitCount / 8;
    const auto width = static_cast<std::size_t>(header->width);
    const std::size_t frameRowLength = choice.convert ? 4 * width : layout->rowLength;
    if (!PlaneHoldsRows(pixels, frameRowLength, layout->rows)) {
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
    if (choice.convert) {
        // An alpha of 0 in every pixel is a writer that left the channel
        // unset, as for the copied layouts: the picture is opaque.
        DibBitFields fields = *choice.convert;
        if (fields.alpha.bits != 0 && !AnyPixelHas(rows, *layout, pixelBytes, fields.alpha.mask)) {
            fields.alpha = DibChannel{};
        }
        const BitFieldsToBgra convert(fields);
        for (int32_t i = 0; i < layout->rows; ++i) {
            convert.Row(firstDestination + step * i, rows + static_cast<std::size_t>(i) * layout->storedStride, width,
                        pixelBytes);
        }
        return frame;
    }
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

} // namespace Vexaro::PhotoUtil::Native

/*
 * Turns a picture description into the bytes of a device-independent bitmap, and into command-line
 * words and back. BuildDibBlock first works out the size of each part (header, masks, palette or
 * colour table, rows), then writes the header fields and copies in the rows that PictureRow
 * generates. Pixel bytes depend only on the description and the position, so two processes that
 * hold the same description get the same bytes without passing pixels between them.
 * HelperArguments and ParseHelperArguments carry the description across and must agree on the
 * order of the words.
 */
#include "DibBlock.h"

#include <cstdlib>
#include <cstring>

namespace PhotoUtilWine {

namespace {

constexpr uint32_t Rgb = 0;
constexpr uint32_t BitFields = 3;

// Writes the low byte first whatever the host's byte order. The caller must have sized the block,
// as the offset is not checked.
void Put16(std::vector<uint8_t>& block, std::size_t offset, uint16_t value)
{
    block[offset] = static_cast<uint8_t>(value);
    block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& block, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Bytes that differ from pixel to pixel, row to row and channel to channel, so
// a shifted, swapped or mirrored copy never matches.
uint8_t PatternByte(int32_t x, int32_t y, int channel)
{
    // The cast keeps the sum modulo 256. Pixel (0, 0) gives 11, 70 and 129 for its three channels.
    return static_cast<uint8_t>(x * 37 + y * 101 + channel * 59 + 11);
}

// Every third pixel transparent, the others partly or fully opaque.
uint8_t PatternAlpha(int32_t x, int32_t y)
{
    // Pixel (1, 0) gives 0x40 + 29 = 93, while (1, 2) gives 0 because its coordinates add up to 3.
    return (x + y) % 3 == 0 ? 0 : static_cast<uint8_t>(0x40 + x * 29 + y * 7);
}

// Only ever clears ok, so a caller can parse several words in a row and test once at the end. The
// value means something only while ok holds: "12x" returns 12 but clears it.
int ParseInt(const std::string& word, bool& ok)
{
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // An empty word needs its own test: strtol stops at its terminator, which would otherwise look
    // like a complete number.
    ok = ok && !word.empty() && *end == '\0';
    return static_cast<int>(value);
}

} // namespace

uint32_t HeaderSize(const DibPicture& picture)
{
    return picture.format == 17 ? 124 : 40;
}

int32_t Rows(const DibPicture& picture)
{
    return picture.height < 0 ? -picture.height : picture.height;
}

std::size_t RowLength(const DibPicture& picture)
{
    return static_cast<std::size_t>(picture.bitCount / 8) * static_cast<std::size_t>(picture.width);
}

// Rounds the row up to a multiple of 4, as DIB rows require: 15 bytes become 18 & ~3 = 16, and 16
// stay 16.
std::size_t StoredStride(const DibPicture& picture)
{
    return (RowLength(picture) + 3) & ~static_cast<std::size_t>(3);
}

// Row 0 is the top row of the picture, however the block stores it; BuildDibBlock does the
// flipping.
std::vector<uint8_t> PictureRow(const DibPicture& picture, int32_t row)
{
    std::vector<uint8_t> bytes(RowLength(picture));
    const int bytesPerPixel = picture.bitCount / 8;
    for (int32_t x = 0; x < picture.width; ++x) {
        uint8_t* pixel = bytes.data() + static_cast<std::size_t>(x) * bytesPerPixel;
        switch (picture.bitCount) {
        case 8:
            // The pixel is a palette index, and the remainder keeps it inside the palette.
            pixel[0] = static_cast<uint8_t>((x + 3 * row) % PaletteEntries);
            break;
        case 32:
            // Alpha is written first, then the case falls through for the three colour bytes. The
            // limit of 3 in that loop keeps the alpha byte from being overwritten.
            pixel[3] = picture.alpha == AlphaBytes::Zero ? 0 : PatternAlpha(x, row);
            [[fallthrough]];
        default:
            for (int channel = 0; channel < bytesPerPixel && channel < 3; ++channel) {
                pixel[channel] = PatternByte(x, row, channel);
            }
        }
    }
    return bytes;
}

std::vector<uint8_t> Palette()
{
    std::vector<uint8_t> entries(PaletteEntries * 4);
    for (uint32_t i = 0; i < PaletteEntries; ++i) {
        // Blue, green, red, then the reserved byte: entry 1 is 15, 248, 4, 0.
        entries[i * 4] = static_cast<uint8_t>(i * 15);
        entries[i * 4 + 1] = static_cast<uint8_t>(255 - i * 7);
        entries[i * 4 + 2] = static_cast<uint8_t>(i * 3 + 1);
        entries[i * 4 + 3] = 0;
    }
    return entries;
}

std::vector<uint8_t> ColourTable(uint32_t entries)
{
    std::vector<uint8_t> table(static_cast<std::size_t>(entries) * 4);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The first entry is C3 C8 CD D2 in hex; byte 13 is the first to wrap round, to 4. Zero
        // entries give an empty table.
        table[i] = static_cast<uint8_t>(0xC3 + i * 5);
    }
    return table;
}

std::vector<uint8_t> BuildDibBlock(const DibPicture& picture)
{
    const uint32_t headerSize = HeaderSize(picture);
    const bool bitFields = picture.compression == BitFields;
    // Only a 40-byte header is followed by its three masks of 4 bytes; the 124-byte header has
    // fields for them.
    const std::size_t masksAfterHeader = bitFields && headerSize == 40 ? 12 : 0;
    const std::vector<uint8_t> palette =
        picture.bitCount == 8 ? Palette() : ColourTable(picture.bitCount > 8 ? picture.colourTable : 0);
    const uint32_t coloursUsed = static_cast<uint32_t>(palette.size() / 4);
    // The parts follow each other without gaps. A 32-bit bit-field picture with a 40-byte header
    // and 4 table entries has its rows at 40 + 12 + 16 = 68.
    const std::size_t rowsOffset = headerSize + masksAfterHeader + palette.size();
    // Zero-filled, so the row padding and the header fields not written below need no further
    // step.
    std::vector<uint8_t> block(rowsOffset + StoredStride(picture) * static_cast<std::size_t>(Rows(picture)), 0);

    Put32(block, 0, headerSize);
    Put32(block, 4, static_cast<uint32_t>(picture.width));
    // The cast keeps the sign bits: a height of -2 is stored as 0xFFFFFFFE, which marks the rows
    // as top-down.
    Put32(block, 8, static_cast<uint32_t>(picture.height));
    Put16(block, 12, 1); // planes
    Put16(block, 14, picture.bitCount);
    Put32(block, 16, picture.compression);
    Put32(block, 20, static_cast<uint32_t>(block.size() - rowsOffset)); // image size
    // Must match the entries really written, because a reader uses this count to find where the
    // rows start.
    Put32(block, 32, coloursUsed);

    // Blue first in memory: red in the third byte, as every true-colour DIB.
    const uint32_t red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF;
    if (headerSize == 124) {
        Put32(block, 40, bitFields ? red : 0);
        Put32(block, 44, bitFields ? green : 0);
        Put32(block, 48, bitFields ? blue : 0);
        // An alpha mask is declared only where the fourth bytes hold the pattern; otherwise the
        // mask is zero.
        Put32(block, 52, bitFields && picture.bitCount == 32 && picture.alpha == AlphaBytes::Pattern ? 0xFF000000 : 0);
        Put32(block, 56, 0x73524742); // LCS_sRGB
        Put32(block, 108, 4);         // LCS_GM_IMAGES
    } else if (bitFields) {
        // The same offsets as above, but here they lie just past the 40-byte header, in the 12
        // bytes reserved for the masks.
        Put32(block, 40, red);
        Put32(block, 44, green);
        Put32(block, 48, blue);
    }
    if (!palette.empty()) {
        std::memcpy(block.data() + headerSize + masksAfterHeader, palette.data(), palette.size());
    }

    const int32_t rows = Rows(picture);
    for (int32_t stored = 0; stored < rows; ++stored) {
        // A positive height stores the bottom row first: with 3 rows, stored row 0 is picture row
        // 2.
        const int32_t row = picture.height > 0 ? rows - 1 - stored : stored;
        const std::vector<uint8_t> bytes = PictureRow(picture, row);
        // Steps by the padded stride but copies only the pixel bytes, so the padding keeps its
        // zeros.
        std::memcpy(block.data() + rowsOffset + StoredStride(picture) * static_cast<std::size_t>(stored), bytes.data(),
                    bytes.size());
    }
    return block;
}

std::vector<std::string> HelperArguments(const DibPicture& picture)
{
    return {std::to_string(picture.format),      std::to_string(picture.bitCount),
            std::to_string(picture.compression), std::to_string(picture.width),
            std::to_string(picture.height),      picture.alpha == AlphaBytes::Zero ? "zero" : "pattern",
            std::to_string(picture.colourTable)};
}

// Returns true only for a description that passes every check. On false the picture may already be
// partly overwritten, so it must not be used.
bool ParseHelperArguments(const std::vector<std::string>& words, DibPicture& picture)
{
    // The colour table's size is the seventh word, when there is one.
    if (words.size() < 6 || words.size() > 7 || (words[5] != "zero" && words[5] != "pattern")) {
        return false;
    }
    bool ok = true;
    picture.format = static_cast<uint32_t>(ParseInt(words[0], ok));
    picture.bitCount = static_cast<uint16_t>(ParseInt(words[1], ok));
    picture.compression = static_cast<uint32_t>(ParseInt(words[2], ok));
    picture.width = ParseInt(words[3], ok);
    picture.height = ParseInt(words[4], ok);
    picture.alpha = words[5] == "zero" ? AlphaBytes::Zero : AlphaBytes::Pattern;
    const int colourTable = words.size() == 7 ? ParseInt(words[6], ok) : 0;
    // Checked while still signed: a negative count would turn into a huge one in the cast below.
    ok = ok && colourTable >= 0 && colourTable <= 256;
    picture.colourTable = static_cast<uint32_t>(colourTable);
    // Whole bytes per pixel are required, since the row length divides the bit count by 8.
    return ok && (picture.format == 8 || picture.format == 17) && picture.bitCount % 8 == 0 && picture.bitCount != 0 &&
           picture.width > 0 && picture.height != 0 && (picture.compression == Rgb || picture.compression == BitFields);
}

} // namespace PhotoUtilWine

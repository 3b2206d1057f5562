/*
 * Describes test bitmaps, generates their pixel and palette bytes, and hands them to DibBlock to
 * be laid out as one block. BuildDibBlock fills in the header values, masks and table entries and
 * gives the writer a callback that supplies one stored row at a time from PictureRow. The bytes
 * depend only on the description, so the process that puts a picture and the test that checks it
 * can each work them out alone. HelperArguments and ParseHelperArguments carry the description
 * between the two as words.
 */
#include "DibPicture.h"

#include "support/DibBlock.h"

#include <cstdlib>

namespace PhotoUtilTest {

namespace {

// Bytes that differ from pixel to pixel, row to row and channel to channel, so
// a shifted, swapped or mirrored copy never matches.
uint8_t PatternByte(int32_t x, int32_t y, int channel)
{
    // Reduced modulo 256 by the cast: pixel (1, 0) starts at 37 + 11 = 48 in its first channel.
    return static_cast<uint8_t>(x * 37 + y * 101 + channel * 59 + 11);
}

// Every third pixel transparent, the others partly or fully opaque.
uint8_t PatternAlpha(int32_t x, int32_t y)
{
    // Pixel (0, 1) gets 0x40 + 7 = 71; (2, 1) gets 0, as its coordinates add up to 3.
    return (x + y) % 3 == 0 ? 0 : static_cast<uint8_t>(0x40 + x * 29 + y * 7);
}

// A failed word clears ok and a good one leaves it alone, so one test after a run of calls covers
// them together.
int ParseInt(const std::string& word, bool& ok)
{
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number: trailing characters leave end short of the terminator, and
    // an empty word is caught by its own test.
    ok = ok && !word.empty() && *end == '\0';
    return static_cast<int>(value);
}

uint32_t HeaderSize(const DibPicture& picture)
{
    return picture.format == 17 ? V5HeaderBytes : InfoHeaderBytes;
}

// Palette or colour-table bytes as the writer's little-endian entries.
std::vector<uint32_t> Entries(const std::vector<uint8_t>& bytes)
{
    // Bytes beyond a multiple of 4 would be dropped, but both tables used here are built from
    // whole entries.
    std::vector<uint32_t> entries(bytes.size() / 4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Each byte is widened before its shift, so the top byte cannot run into the sign bit of
        // an int. Palette entry 1, bytes 15, 248, 4, 0, becomes 0x0004F80F.
        entries[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                     static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    }
    return entries;
}

} // namespace

int32_t Rows(const DibPicture& picture)
{
    return picture.height < 0 ? -picture.height : picture.height;
}

std::size_t RowLength(const DibPicture& picture)
{
    // Padding is not included: 5 pixels of 24 bits give 15 bytes.
    return static_cast<std::size_t>(picture.bitCount / 8) * static_cast<std::size_t>(picture.width);
}

// Counts rows from the top of the picture; the row callback in BuildDibBlock turns stored
// positions into these.
std::vector<uint8_t> PictureRow(const DibPicture& picture, int32_t row)
{
    std::vector<uint8_t> bytes(RowLength(picture));
    const int bytesPerPixel = picture.bitCount / 8;
    for (int32_t x = 0; x < picture.width; ++x) {
        uint8_t* pixel = bytes.data() + static_cast<std::size_t>(x) * bytesPerPixel;
        switch (picture.bitCount) {
        case 8:
            // Indexes stay in 0 to 15: x = 5 in row 4 gives 17 % 16 = 1.
            pixel[0] = static_cast<uint8_t>((x + 3 * row) % PaletteEntries);
            break;
        case 32:
            pixel[3] = picture.alpha == AlphaBytes::Zero ? 0 : PatternAlpha(x, row);
            [[fallthrough]];
        default:
            // Writes two bytes at 16 bits and three at 24 or 32; the limit of 3 leaves the alpha
            // byte set above alone.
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
        // Steps of 5 from 0xC3, modulo 256, so neighbouring bytes differ.
        table[i] = static_cast<uint8_t>(0xC3 + i * 5);
    }
    return table;
}

std::vector<uint8_t> BuildDibBlock(const DibPicture& picture)
{
    DibBlock block{HeaderSize(picture), picture.width, picture.height, picture.bitCount, picture.compression};
    // Blue first in memory, as every true-colour DIB; 5-5-5 at 16 bits, as a
    // display of 16 bits writes its screenshots.
    if (picture.compression == BiBitFields) {
        // Only 32-bit pixels have a fourth byte, and it counts as alpha only when it holds the
        // pattern.
        const bool alpha = picture.bitCount == 32 && picture.alpha == AlphaBytes::Pattern;
        const bool sixteen = picture.bitCount == 16;
        const uint32_t red = sixteen ? Red555 : RedMask;
        const uint32_t green = sixteen ? Green555 : GreenMask;
        const uint32_t blue = sixteen ? Blue555 : BlueMask;
        block.headerMasks = {red, green, blue, alpha ? AlphaMask : 0u};
        // The shorter header has no room for masks, so they also go between it and the table,
        // where a reader expects them.
        if (block.headerSize == InfoHeaderBytes) {
            block.masksAfterHeader = {red, green, blue};
        }
    }
    // An 8-bit picture takes the fixed palette and ignores colourTable; deeper ones get as many
    // entries as they ask for, often none.
    block.palette =
        Entries(picture.bitCount == 8 ? Palette() : ColourTable(picture.bitCount > 8 ? picture.colourTable : 0));
    block.coloursUsed = static_cast<uint32_t>(block.palette.size());
    block.pixelsPerMetre = 0;
    block.paddingByte = 0;
    // The callback keeps its own copy of the picture instead of the caller's reference. For a
    // height of 3 it maps stored rows 0, 1, 2 to picture rows 2, 1, 0; a negative height keeps the
    // order.
    block.rowBytes = [picture](int32_t stored) {
        return PictureRow(picture, picture.height > 0 ? Rows(picture) - 1 - stored : stored);
    };
    return block.Build();
}

std::vector<std::string> HelperArguments(const DibPicture& picture)
{
    // The order is a contract with ParseHelperArguments. A default picture gives 8 24 0 1 1
    // pattern 0.
    return {std::to_string(picture.format),      std::to_string(picture.bitCount),
            std::to_string(picture.compression), std::to_string(picture.width),
            std::to_string(picture.height),      picture.alpha == AlphaBytes::Zero ? "zero" : "pattern",
            std::to_string(picture.colourTable)};
}

// The word count is tested before words[5] is read. After a false result the picture may hold some
// of the parsed values.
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
    // The range test comes before the cast to unsigned, where a negative count would become a very
    // large one.
    ok = ok && colourTable >= 0 && colourTable <= 256;
    picture.colourTable = static_cast<uint32_t>(colourTable);
    return ok && (picture.format == 8 || picture.format == 17) && picture.bitCount % 8 == 0 && picture.bitCount != 0 &&
           picture.width > 0 && picture.height != 0 &&
           (picture.compression == BiRgb || picture.compression == BiBitFields);
}

} // namespace PhotoUtilTest

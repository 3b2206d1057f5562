#pragma once

// The pictures another program puts on the clipboard as device-independent
// bitmaps, and their blocks as the test kit's writer lays them out. The helper
// process builds them to put them; the tests build the same picture to know
// which pixels must come back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PhotoUtilTest {

// What the fourth byte of each 32-bit pixel holds.
enum class AlphaBytes
{
    Pattern, // varied, some zero and some not: a bitmap that carries alpha
    Zero,    // all zero: a bitmap without alpha
};

struct DibPicture
{
    uint32_t format = 8;      // CF_DIB (40-byte header) or CF_DIBV5 (124-byte header)
    uint16_t bitCount = 24;   // 8, 16, 24 or 32
    uint32_t compression = 0; // BI_RGB or BI_BITFIELDS
    int32_t width = 1;
    int32_t height = 1; // negative: stored top-down
    AlphaBytes alpha = AlphaBytes::Pattern;
    uint32_t colourTable = 0; // entries of a colour table in a true-colour block
};

inline constexpr uint32_t PaletteEntries = 16; // colours used of every 8-bit block

// The masks of every 16-bit bit-field block.
inline constexpr uint32_t Red555 = 0x7C00;
inline constexpr uint32_t Green555 = 0x03E0;
inline constexpr uint32_t Blue555 = 0x001F;

int32_t Rows(const DibPicture& picture);
std::size_t RowLength(const DibPicture& picture); // pixel bytes of one row

// The whole block: header; then the three masks after a 40-byte bit-field
// header; then the palette of an 8-bit bitmap or the colour table of a
// true-colour one; then the rows, padded to 4 bytes with zeros. A 124-byte
// header carries its masks itself.
std::vector<uint8_t> BuildDibBlock(const DibPicture& picture);

// The stored bytes of one picture row, 0 being the top row, without padding.
std::vector<uint8_t> PictureRow(const DibPicture& picture, int32_t row);

// The palette of an 8-bit block: PaletteEntries entries of blue, green, red and
// a reserved byte of zero.
std::vector<uint8_t> Palette();

// The colour table of a true-colour block: `entries` entries, each byte unlike
// the pixel bytes around it.
std::vector<uint8_t> ColourTable(uint32_t entries);

// The command-line words that make the helper put this block.
std::vector<std::string> HelperArguments(const DibPicture& picture);

// The picture those words describe (the words after the command); false when
// they describe none.
bool ParseHelperArguments(const std::vector<std::string>& words, DibPicture& picture);

} // namespace PhotoUtilTest

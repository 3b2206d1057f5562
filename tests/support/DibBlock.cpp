/*
 * Turns a DibBlock's fields into the bytes of a bitmap block. The setters just store values;
 * nothing is laid out until Build, which sizes the buffer, writes the header, masks, palette, rows
 * and profile in that order, and then applies the deliberate damage: overwrites first, the cut
 * tail last. RowsOffset and ProfileOffset give the layout that Build, BmpFile and the header's
 * profile fields share. RowAsStored makes the bytes of a row for both Build and StoredRow, so a
 * test's expected row comes from the same source as the block.
 */
#include "support/DibBlock.h"

#include <algorithm>
#include <cstring>

namespace PhotoUtilTest {

namespace {

constexpr uint32_t ColourSpaceSrgb = 0x73524742; // LCS_sRGB, 'sRGB'
constexpr uint32_t IntentImages = 4;             // LCS_GM_IMAGES
constexpr uint32_t BmpFileHeaderBytes = 14;
constexpr uint32_t ProfileEmbedded = 0x4D424544; // PROFILE_EMBEDDED, 'MBED'
constexpr uint32_t ProfileLinked = 0x4C494E4B;   // PROFILE_LINKED, 'LINK'

// Little-endian whatever the machine: 0x73524742 is stored as 42 47 52 73. at() throws
// std::out_of_range for an offset past the end, so a wrong offset in a case does not corrupt
// memory.
void PutU32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutU16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value)
{
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// One stored row as it goes into the block: its pixel bytes, and its own
// padding when the rows are given with it.
std::vector<uint8_t> RowAsStored(const DibBlock& block, int32_t storedRow)
{
    const std::size_t length = block.RowLength();
    std::vector<uint8_t> row;
    if (block.rowBytes) {
        // Taken at whatever length it is given; Build later cuts it or pads it to fit.
        row = block.rowBytes(storedRow);
    } else {
        row.resize(length);
        const DibPattern& pattern = block.pattern;
        for (std::size_t j = 0; j < length; ++j) {
            // The sum is cut to eight bits. With the default pattern, byte 3 of row 2 is 1 + 62 +
            // 21 = 84.
            const auto value = static_cast<uint8_t>(
                pattern.first + static_cast<std::size_t>(storedRow) * pattern.rowStep + j * pattern.columnStep);
            // In row 0 of the default pattern, byte 107 would be 1 + 749 = 750, which is 0xEE in
            // eight bits and equals the default padding, so it becomes 0x11.
            row[j] = pattern.avoidPadding && value == block.paddingByte ? 0x11 : value;
        }
    }
    if (block.fourthByte) {
        // Starts at byte 3 and steps by 4 without looking at bitCount, so it suits pixels of four
        // bytes. The limit keeps it out of padding that a given row brought along.
        for (std::size_t j = 3; j < std::min(length, row.size()); j += 4) {
            row[j] = *block.fourthByte;
        }
    }
    // Applied last and in the order added, so a run overrides the pattern, the fourth bytes and
    // earlier runs. A run that passes the end of the row throws.
    for (const DibRowBytes& run : block.pixelBytes) {
        if (run.storedRow != storedRow) {
            continue;
        }
        for (std::size_t k = 0; k < run.bytes.size(); ++k) {
            row.at(run.column + k) = run.bytes[k];
        }
    }
    return row;
}

} // namespace

DibBlock& DibBlock::ColoursUsed(uint32_t count)
{
    coloursUsed = count;
    return *this;
}

DibBlock& DibBlock::HeaderMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    headerMasks = {red, green, blue, alpha};
    return *this;
}

DibBlock& DibBlock::MasksAfterHeader(uint32_t red, uint32_t green, uint32_t blue)
{
    masksAfterHeader = {red, green, blue};
    return *this;
}

DibBlock& DibBlock::Palette(std::vector<uint32_t> entries)
{
    palette = std::move(entries);
    return *this;
}

DibBlock& DibBlock::FourthBytes(uint8_t value)
{
    fourthByte = value;
    return *this;
}

DibBlock& DibBlock::SetPixelByte(int32_t storedRow, std::size_t byteColumn, uint8_t value)
{
    pixelBytes.push_back({storedRow, byteColumn, {value}});
    return *this;
}

DibBlock& DibBlock::PixelBytes(int32_t storedRow, std::size_t byteColumn, std::vector<uint8_t> bytes)
{
    pixelBytes.push_back({storedRow, byteColumn, std::move(bytes)});
    return *this;
}

DibBlock& DibBlock::WithoutFinalPadding()
{
    finalPadding = false;
    return *this;
}

DibBlock& DibBlock::TrailingBytes(std::size_t count)
{
    trailingBytes = count;
    return *this;
}

DibBlock& DibBlock::OverwriteU32(std::size_t offset, uint32_t value)
{
    // Kept in order and written near the end of Build, so of two values for one offset the later
    // wins. Offsets count from the block's start and may lie beyond the header.
    overwrites.emplace_back(offset, value);
    return *this;
}

DibBlock& DibBlock::PixelValues(std::vector<std::vector<uint32_t>> rows)
{
    // Read now and captured, so changing bitCount afterwards does not alter these rows. At 24 bits
    // the value 0x00FF8040 becomes the bytes 40 80 FF.
    const std::size_t bytesPerPixel = bitCount / 8;
    rowBytes = [rows = std::move(rows), bytesPerPixel](int32_t storedRow) {
        std::vector<uint8_t> bytes;
        // A stored row without a list throws here, so the lists must cover as many rows as are
        // stored.
        for (const uint32_t value : rows.at(static_cast<std::size_t>(storedRow))) {
            for (std::size_t k = 0; k < bytesPerPixel; ++k) {
                bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
            }
        }
        return bytes;
    };
    return *this;
}

DibBlock& DibBlock::EmbeddedProfile(std::vector<uint8_t> bytes)
{
    // Embedded and linked profiles share this field, so the later of the two setters wins.
    profile = std::move(bytes);
    profileLinked = false;
    return *this;
}

DibBlock& DibBlock::LinkedProfile(const std::string& fileName)
{
    profile.assign(fileName.begin(), fileName.end());
    profile.push_back(0);
    profileLinked = true;
    return *this;
}

std::size_t DibBlock::RowLength() const
{
    // A negative width counts as zero, which keeps the size small while the header still carries
    // the odd value. Three pixels of 24 bits give 9 bytes, and a stride of 12.
    return (static_cast<std::size_t>(bitCount) * static_cast<std::size_t>(width > 0 ? width : 0) + 7) / 8;
}

std::size_t DibBlock::RowsOffset() const
{
    // headerRoom matters only when it exceeds headerSize. A 40-byte header with three masks after
    // it and no palette puts the rows at 52.
    return std::max(headerSize, headerRoom) + 4 * masksAfterHeader.size() + 4 * palette.size();
}

std::size_t DibBlock::ProfileOffset() const
{
    // Build works out the same size for its buffer, so the two must change together or the profile
    // no longer fits its place. Two rows of three 24-bit pixels take 24 bytes, or 21 without the
    // final padding.
    const std::size_t stored = storedRows ? *storedRows : static_cast<std::size_t>(Rows());
    std::size_t rowsBytes = stored * StoredStride();
    if (!finalPadding && stored > 0) {
        rowsBytes -= StoredStride() - RowLength();
    }
    return RowsOffset() + rowsBytes + trailingBytes;
}

std::vector<uint8_t> DibBlock::StoredRow(int32_t storedRow) const
{
    std::vector<uint8_t> row = RowAsStored(*this, storedRow);
    // Cuts off the padding a given row may have brought.
    row.resize(RowLength());
    return row;
}

std::vector<uint8_t> DibBlock::Build() const
{
    const std::size_t length = RowLength();
    const std::size_t stride = StoredStride();
    const auto rows = static_cast<std::size_t>(Rows());
    const std::size_t stored = storedRows ? *storedRows : rows;
    std::size_t rowsBytes = stored * stride;
    if (!finalPadding && stored > 0) {
        rowsBytes -= stride - length;
    }
    // Zero-filled, which is what leaves the trailing bytes and any extra header room at zero.
    std::vector<uint8_t> bytes(RowsOffset() + rowsBytes + trailingBytes + profile.size(), 0);

    // The header, as far as its size reaches.
    std::vector<uint8_t> header(std::max(headerSize, V5HeaderBytes), 0);
    // The scratch header has room for 124 bytes at least, so the fields below can be written
    // without asking how long the real one is. The copy then keeps headerSize bytes: with 52, the
    // red, green and blue masks stay and the alpha mask at 52 is dropped.
    PutU32(header, 0, headerSize);
    PutU32(header, 4, static_cast<uint32_t>(width));
    // A negative height keeps its two's complement bits, which marks the rows as stored top-down.
    PutU32(header, 8, static_cast<uint32_t>(height));
    PutU16(header, 12, 1); // planes
    PutU16(header, 14, bitCount);
    PutU32(header, 16, compression);
    // Counts the rows the height names, with full padding, even if storedRows or finalPadding
    // makes the block hold less.
    PutU32(header, 20, imageSize ? *imageSize : static_cast<uint32_t>(rows * stride));
    PutU32(header, 24, static_cast<uint32_t>(pixelsPerMetre));
    PutU32(header, 28, static_cast<uint32_t>(pixelsPerMetre));
    PutU32(header, 32, coloursUsed);
    for (std::size_t k = 0; k < headerMasks.size(); ++k) {
        PutU32(header, 40 + 4 * k, headerMasks[k]);
    }
    if (srgb) {
        PutU32(header, 56, ColourSpaceSrgb);
        PutU32(header, 108, IntentImages);
    }
    if (!profile.empty()) {
        // Must follow the sRGB branch, as it replaces the colour space written at the same offset.
        PutU32(header, 56, profileLinked ? ProfileLinked : ProfileEmbedded);
        PutU32(header, 108, IntentImages);
        PutU32(header, 112, static_cast<uint32_t>(ProfileOffset()));
        PutU32(header, 116, static_cast<uint32_t>(profile.size()));
    }
    std::memcpy(bytes.data(), header.data(), std::min<std::size_t>(headerSize, bytes.size()));

    std::size_t offset = std::max(headerSize, headerRoom);
    for (const uint32_t mask : masksAfterHeader) {
        PutU32(bytes, offset, mask);
        offset += 4;
    }
    for (const uint32_t entry : palette) {
        PutU32(bytes, offset, entry);
        offset += 4;
    }
    for (std::size_t i = 0; i < stored; ++i) {
        const std::vector<uint8_t> row = RowAsStored(*this, static_cast<int32_t>(i));
        // The last row ends at its pixel bytes when the final padding is left out, since the
        // buffer has no room for more.
        const std::size_t end = (i + 1 == stored && !finalPadding) ? length : stride;
        const std::size_t given = std::min(row.size(), end);
        std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(given),
                  bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        // Fills whatever the row did not supply: a 9-byte row in a stride of 12 gets three padding
        // bytes, and a row given with 12 bytes gets none.
        std::memset(bytes.data() + offset + given, paddingByte, end - given);
        offset += stride;
    }
    // The running offset cannot be used here: it moves by a full stride even after a last row
    // without padding, and it does not count the trailing bytes.
    std::copy(profile.begin(), profile.end(), bytes.begin() + static_cast<std::ptrdiff_t>(ProfileOffset()));
    // Comes after the whole layout so that nothing written above can undo it, and before the cut
    // so that offsets are checked against the full block.
    for (const auto& [at, value] : overwrites) {
        PutU32(bytes, at, value);
    }
    // Asking to drop more than there is leaves an empty block.
    bytes.resize(bytes.size() - std::min(droppedTailBytes, bytes.size()));
    return bytes;
}

std::vector<uint8_t> DibBlock::BmpFile() const
{
    const std::vector<uint8_t> block = Build();
    // The zero fill also supplies the reserved fields at offsets 6 to 9.
    std::vector<uint8_t> file(BmpFileHeaderBytes + block.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    PutU32(file, 2, static_cast<uint32_t>(file.size()));
    // Taken from the block's fields, not from its bytes, so overwritten header fields do not move
    // it. A plain 40-byte header gives 14 + 40 = 54.
    PutU32(file, 10, static_cast<uint32_t>(BmpFileHeaderBytes + RowsOffset()));
    std::copy(block.begin(), block.end(), file.begin() + BmpFileHeaderBytes);
    return file;
}

} // namespace PhotoUtilTest

/*
 * Builds device-independent bitmap blocks byte by byte and checks a converted frame against the
 * rows a block was built from. The constructor fills the rows with a repeatable pattern, the
 * chained setters change stored fields, and Build() turns them into bytes without altering the
 * builder. The same builder can therefore supply both the input of a conversion and the expected
 * result for FrameHoldsRows(). A block consists of header, masks, palette, rows and trailing
 * bytes, in that order, and overwrites are applied last so that they can damage whatever was
 * written before.
 */
#include "DibBlockBuilder.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace PhotoUtilTest {

namespace {

// Writes the lowest byte first whatever the byte order of the machine: 0x73524742 is stored as 42
// 47 52 73. at() throws if the block is too short, so a wrong offset cannot write past its end.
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

// Mixes row and column so that swapped or shifted rows show up: row 1, column 2 gives 31 + 14 + 1
// = 46. Larger sums wrap at 256. A result equal to the padding value is replaced, so padding taken
// for pixels is noticed.
uint8_t PatternByte(int32_t row, std::size_t column)
{
    const auto value = static_cast<uint8_t>(row * 31 + static_cast<int>(column) * 7 + 1);
    return value == PaddingByte ? 0x11 : value;
}

constexpr uint32_t ColourSpaceSrgb = 0x73524742; // 'sRGB'
constexpr uint32_t IntentImages = 4;

} // namespace

// The row length is in bytes, rounded up from bits: 2 pixels of 24 bits give (48 + 7) / 8 = 6. A
// width of zero or less gives empty rows, while the header keeps the width as passed, so invalid
// headers can be built too.
DibBlockBuilder::DibBlockBuilder(uint32_t headerSize, int32_t width, int32_t height, uint16_t bitCount,
                                 uint32_t compression)
    : m_headerSize(headerSize), m_width(width), m_height(height), m_bitCount(bitCount), m_compression(compression),
      m_rowLength((static_cast<std::size_t>(bitCount) * static_cast<std::size_t>(width > 0 ? width : 0) + 7) / 8)
{
    const int32_t rows = Rows();
    m_rows.resize(static_cast<std::size_t>(rows));
    for (int32_t i = 0; i < rows; ++i) {
        m_rows[i].resize(m_rowLength);
        for (std::size_t j = 0; j < m_rowLength; ++j) {
            m_rows[i][j] = PatternByte(i, j);
        }
    }
}

// Sets the header field alone. The palette is separate, so the two can be made to disagree.
DibBlockBuilder& DibBlockBuilder::ColoursUsed(uint32_t count)
{
    m_coloursUsed = count;
    return *this;
}

// The masks lie at offsets 40 to 55 of the header. A header shorter than 56 bytes cuts them off in
// Build().
DibBlockBuilder& DibBlockBuilder::HeaderMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    m_headerMasks[0] = red;
    m_headerMasks[1] = green;
    m_headerMasks[2] = blue;
    m_headerMasks[3] = alpha;
    m_hasHeaderMasks = true;
    return *this;
}

// These three masks are 12 bytes of their own between header and palette, so the palette and the
// rows move back by that much.
DibBlockBuilder& DibBlockBuilder::MasksAfterHeader(uint32_t red, uint32_t green, uint32_t blue)
{
    m_masksAfter = {red, green, blue};
    return *this;
}

DibBlockBuilder& DibBlockBuilder::Palette(std::vector<uint32_t> entries)
{
    m_palette = std::move(entries);
    return *this;
}

// Changes bytes 3, 7, 11 and so on of each row, the alpha bytes of 32-bit pixels. It edits the
// same rows as SetPixelByte(), so the later call wins.
DibBlockBuilder& DibBlockBuilder::FourthBytes(uint8_t value)
{
    for (auto& row : m_rows) {
        for (std::size_t j = 3; j < row.size(); j += 4) {
            row[j] = value;
        }
    }
    return *this;
}

// The row counts in the order of storage, which for a bottom-up bitmap starts at the bottom of the
// picture. The column counts bytes, not pixels.
DibBlockBuilder& DibBlockBuilder::SetPixelByte(int32_t storedRow, std::size_t byteColumn, uint8_t value)
{
    m_rows.at(storedRow).at(byteColumn) = value;
    return *this;
}

DibBlockBuilder& DibBlockBuilder::WithoutFinalPadding()
{
    m_finalPadding = false;
    return *this;
}

DibBlockBuilder& DibBlockBuilder::TrailingBytes(std::size_t count)
{
    m_trailing = count;
    return *this;
}

// Keyed by offset, so a second value for the same place replaces the first. All four bytes must
// lie inside the block, or Build() throws.
DibBlockBuilder& DibBlockBuilder::OverwriteU32(std::size_t offset, uint32_t value)
{
    m_overwrites[offset] = value;
    return *this;
}

// With a header of 40 bytes, three masks and two palette entries the rows begin at 40 + 12 + 8 =
// 60.
std::size_t DibBlockBuilder::RowsOffset() const
{
    return m_headerSize + 4 * m_masksAfter.size() + 4 * m_palette.size();
}

std::vector<uint8_t> DibBlockBuilder::Build() const
{
    const std::size_t stride = StoredStride();
    const auto rows = static_cast<std::size_t>(Rows());
    std::size_t rowBytes = rows * stride;
    // Without rows there is no padding to take away, and the unsigned subtraction would wrap. With
    // a stride of 8 and 6 bytes per row, two rows take 14 bytes instead of 16.
    if (!m_finalPadding && rows > 0) {
        rowBytes -= stride - m_rowLength;
    }
    std::vector<uint8_t> bytes(RowsOffset() + rowBytes + m_trailing, 0);

    // The header, as far as its size reaches.
    std::vector<uint8_t> header(std::max<std::size_t>(m_headerSize, 124), 0);
    // The working header has at least 124 bytes, so the fixed offsets below fit even if the
    // block's own header is shorter.
    PutU32(header, 0, m_headerSize);
    PutU32(header, 4, static_cast<uint32_t>(m_width));
    // A negative height keeps its bit pattern: -2 is stored as 0xFFFFFFFE.
    PutU32(header, 8, static_cast<uint32_t>(m_height));
    PutU16(header, 12, 1);
    PutU16(header, 14, m_bitCount);
    PutU32(header, 16, m_compression);
    // Counts the full stride for each row, even when the padding of the last one is left out of
    // the block.
    PutU32(header, 20, static_cast<uint32_t>(rows * stride));
    PutU32(header, 24, 2835);
    PutU32(header, 28, 2835);
    PutU32(header, 32, m_coloursUsed);
    if (m_hasHeaderMasks) {
        for (int k = 0; k < 4; ++k) {
            PutU32(header, 40 + 4 * k, m_headerMasks[k]);
        }
    }
    PutU32(header, 56, ColourSpaceSrgb);
    PutU32(header, 108, IntentImages);
    std::memcpy(bytes.data(), header.data(), std::min<std::size_t>(m_headerSize, bytes.size()));

    // Must advance in the same order as RowsOffset() adds up, or the rows would miss the place
    // reserved for them.
    std::size_t offset = m_headerSize;
    for (const uint32_t mask : m_masksAfter) {
        PutU32(bytes, offset, mask);
        offset += 4;
    }
    for (const uint32_t entry : m_palette) {
        PutU32(bytes, offset, entry);
        offset += 4;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        std::copy(m_rows[i].begin(), m_rows[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        // Padding after the last row is skipped when it was left out of the size; filling it would
        // hit the trailing bytes or run past the end.
        const std::size_t padding = (i + 1 == rows && !m_finalPadding) ? 0 : stride - m_rowLength;
        std::memset(bytes.data() + offset + m_rowLength, PaddingByte, padding);
        offset += stride;
    }
    for (const auto& [at, value] : m_overwrites) {
        PutU32(bytes, at, value);
    }
    return bytes;
}

::testing::AssertionResult FrameHoldsRows(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame,
                                          const DibBlockBuilder& block, Vexaro::PixFmt format, bool opaque)
{
    if (!frame) {
        return ::testing::AssertionFailure() << "no frame";
    }
    if (frame->GetPixFmt() != format) {
        return ::testing::AssertionFailure() << "pixel format " << frame->GetPixFmt() << ", expected " << format;
    }
    const Vexaro::Conf::FrameInfo info = frame->GetFrameInfo();
    // A bitmap is expected to give square pixels, so an aspect other than 1:1 fails like a wrong
    // size.
    if (info.width != block.Width() || info.height != block.Rows() || info.aspectNum != 1 || info.aspectDen != 1) {
        return ::testing::AssertionFailure()
               << "frame " << info.width << "x" << info.height << " (" << info.aspectNum << ":" << info.aspectDen
               << "), expected " << block.Width() << "x" << block.Rows() << " (1:1)";
    }
    const Vexaro::Proc::Details::PlaneTemplate<1> plane =
        static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(0);
    const bool fourBytes = format == Vexaro::PIX_FMT_BGRA || format == Vexaro::PIX_FMT_RGBA;
    for (int32_t i = 0; i < block.Rows(); ++i) {
        // Frames run from top to bottom. For a bottom-up block of 3 rows, stored row 0 is compared
        // with frame row 2.
        const int32_t frameRow = block.BottomUp() ? block.Rows() - 1 - i : i;
        const uint8_t* actual = plane.GetOffsetPtr(0, frameRow);
        std::vector<uint8_t> expected = block.StoredRow(i);
        // With opaque set, the fourth bytes are expected to be 0xFF whatever the block held.
        // Formats without four bytes per pixel have no alpha to replace.
        if (opaque && fourBytes) {
            for (std::size_t j = 3; j < expected.size(); j += 4) {
                expected[j] = 0xFF;
            }
        }
        // Compares the pixel bytes alone, so whatever fills the end of a frame row does not
        // matter.
        for (std::size_t j = 0; j < expected.size(); ++j) {
            if (actual[j] != expected[j]) {
                return ::testing::AssertionFailure()
                       << "stored row " << i << " (frame row " << frameRow << "), byte " << j << ": " << int(actual[j])
                       << ", expected " << int(expected[j]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Reads plane 1, four bytes for each entry with the lowest first, so the values compare directly
// with those given to Palette(). The frame must not be null, and the plane must hold at least
// count entries.
std::vector<uint32_t> FramePalette(const boost::intrusive_ptr<Vexaro::Proc::IDataVideo>& frame, std::size_t count)
{
    const Vexaro::Proc::Details::PlaneTemplate<1> plane =
        static_cast<const Vexaro::Proc::IDataVideo&>(*frame).GetPlane(1);
    std::vector<uint32_t> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = plane.GetData() + 4 * i;
        entries[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return entries;
}

} // namespace PhotoUtilTest

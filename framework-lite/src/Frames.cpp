// The light framework's frames: planes whose rows are padded to an alignment, as a
// real framework's are, so code that assumes a QImage-like stride fails here too.
// Qt-free: the Windows tests build this file with MinGW.

#include "ControlHooks.h"
#include "FrameFactory.h"

#include <framework-lite/RefCounted.h>
#include <framework/DataVideo.h>
#include <framework/Exception.h>
#include <framework/Plane.h>

#include <algorithm>
#include <array>
#include <boost/exception/info.hpp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace Vexaro::Lite {
namespace {

using Proc::Details::PlaneTemplate;

// Bytes every row start is aligned to, and rows are padded to a multiple of.
constexpr int64_t RowAlignment = 64;
constexpr int32_t PaletteEntries = 256;
constexpr int32_t PaletteEntryBytes = 4;

// The formats the factory can create, with their bytes per pixel.
struct FormatLayout
{
    PixFmt format;
    int32_t bytesPerPixel;
};

constexpr std::array<FormatLayout, 5> Layouts{{
    {PIX_FMT_RGB24, 3},
    {PIX_FMT_BGR24, 3},
    {PIX_FMT_PAL8, 1},
    {PIX_FMT_RGBA, 4},
    {PIX_FMT_BGRA, 4},
}};

const FormatLayout* FindLayout(PixFmt format)
{
    const auto* found = std::find_if(Layouts.begin(), Layouts.end(),
                                     [format](const FormatLayout& layout) { return layout.format == format; });
    return found == Layouts.end() ? nullptr : found;
}

// No restriction allows every format, whereas a restriction with an empty list allows none.
bool IsAllowed(PixFmt format)
{
    const std::vector<PixFmt>* restriction = Hooks::PixFmtRestriction();
    return !restriction || std::find(restriction->begin(), restriction->end(), format) != restriction->end();
}

[[noreturn]] void ThrowUnsupported(PixFmt format)
{
    throw Exception() << TagDescription("Pixel format " + std::to_string(static_cast<int>(format)) +
                                        " is not supported");
}

// The block comes from calloc, so it must go back through free and not through delete.
struct FreeDeleter
{
    void operator()(void* block) const { std::free(block); }
};

// One plane's zero-filled memory. calloc keeps big fresh planes cheap: the
// system hands out zeroed pages without the framework touching them.
class PlaneMemory
{
public:
    PlaneMemory(int32_t rowLength, int32_t rows, int32_t elementBytes)
        : m_rowLength(rowLength), m_rows(rows), m_elementBytes(elementBytes)
    {
        // Rounds the row up to a multiple of 64: three BGR24 pixels take 9 bytes and get a stride
        // of 64, a row of 64 bytes stays at 64, and one of 65 gets 128.
        m_stride = (static_cast<int64_t>(rowLength) + RowAlignment - 1) / RowAlignment * RowAlignment;
        const int64_t limit = std::numeric_limits<int64_t>::max() / 2;
        // Dividing tests for overflow without causing it; rows must be positive here, which
        // CreateFrame ensures. Halving the maximum leaves room for the extra bytes added below.
        if (m_stride > limit / rows) {
            throw std::bad_alloc();
        }
        // One extra alignment unit, because calloc may return a block off a 64-byte boundary and
        // the first row then starts up to 63 bytes further in.
        const int64_t bytes = m_stride * rows + RowAlignment;
        if (static_cast<uint64_t>(bytes) > std::numeric_limits<std::size_t>::max()) {
            throw std::bad_alloc();
        }
        m_block.reset(static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1)));
        if (!m_block) {
            throw std::bad_alloc();
        }
        const auto address = reinterpret_cast<std::uintptr_t>(m_block.get());
        const auto alignment = static_cast<std::uintptr_t>(RowAlignment);
        // With an address 16 past a boundary the start moves by 64 - 16 = 48 bytes; the outer
        // remainder turns a full 64 into 0 for an aligned block.
        m_data = m_block.get() + (alignment - address % alignment) % alignment;
    }

    // Both views carry a pointer into this block, so they must not be used after the frame is
    // gone.
    PlaneTemplate<0> Writable() const { return {m_data, m_stride, m_rowLength, m_rows, m_elementBytes, false}; }
    PlaneTemplate<1> ReadOnly() const { return {m_data, m_stride, m_rowLength, m_rows, m_elementBytes, false}; }

private:
    std::unique_ptr<uint8_t, FreeDeleter> m_block;
    uint8_t* m_data = nullptr;
    int64_t m_stride = 0;
    int32_t m_rowLength;
    int32_t m_rows;
    int32_t m_elementBytes;
};

class Frame final : public RefCounted<Proc::IDataVideo>
{
public:
    Frame(const FormatLayout& layout, const Conf::FrameInfo& info)
        : m_format(layout.format), m_info(info),
          m_pixels(RowLength(info.width, layout.bytesPerPixel), info.height, layout.bytesPerPixel)
    {
        // For other formats the pointer stays null, which GetPlaneCount and Plane take to mean
        // that there is no second plane.
        if (m_format == PIX_FMT_PAL8) {
            m_palette = std::make_unique<PlaneMemory>(PaletteEntries * PaletteEntryBytes, 1, PaletteEntryBytes);
        }
    }

    PixFmt GetPixFmt() const override { return m_format; }
    Conf::FrameInfo GetFrameInfo() const override { return m_info; }
    int32_t GetPlaneCount() const override { return m_palette ? 2 : 1; }

    PlaneTemplate<0> GetPlane(uint8_t index) override { return Plane(index).Writable(); }
    PlaneTemplate<1> GetPlane(uint8_t index) const override { return Plane(index).ReadOnly(); }

private:
    static int32_t RowLength(int32_t width, int32_t bytesPerPixel)
    {
        // Multiplies in 64 bits so that the limit can be tested: 536870911 BGRA pixels give
        // 2147483644 bytes and pass, one more gives 2147483648 and throws.
        const int64_t length = static_cast<int64_t>(width) * bytesPerPixel;
        if (length > std::numeric_limits<int32_t>::max()) {
            throw std::invalid_argument("Frame width " + std::to_string(width) + " is too large");
        }
        return static_cast<int32_t>(length);
    }

    const PlaneMemory& Plane(uint8_t index) const
    {
        if (index == 0) {
            return m_pixels;
        }
        if (index == 1 && m_palette) {
            return *m_palette;
        }
        throw std::out_of_range("Frame has no plane " + std::to_string(index));
    }

    PixFmt m_format;
    Conf::FrameInfo m_info;
    PlaneMemory m_pixels;
    std::unique_ptr<PlaneMemory> m_palette;
};

} // namespace

std::vector<PixFmt> SupportedPixFmts()
{
    std::vector<PixFmt> formats;
    for (const FormatLayout& layout : Layouts) {
        if (IsAllowed(layout.format)) {
            formats.push_back(layout.format);
        }
    }
    return formats;
}

boost::intrusive_ptr<Proc::IDataVideo> CreateFrame(PixFmt format, const Conf::FrameInfo& info)
{
    // Comes before the checks, so an armed failure is thrown even for a bad size or format.
    Hooks::RaiseIfArmed(ThrowSite::FrameCreation);
    // Keeps zero rows away from the division in PlaneMemory; when size and format are both bad,
    // the size is what gets reported.
    if (info.width <= 0 || info.height <= 0) {
        throw std::invalid_argument("Frame size " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                                    " is not positive");
    }
    const FormatLayout* layout = FindLayout(format);
    if (!layout || !IsAllowed(format)) {
        ThrowUnsupported(format);
    }
    return new Frame(*layout, info);
}

} // namespace Vexaro::Lite

namespace Vexaro::Proc {

boost::intrusive_ptr<IDataVideo> DataVideoFF::Create(PixFmt format, const Conf::FrameInfo& info)
{
    return Lite::CreateFrame(format, info);
}

void CopyPlane(const Details::PlaneTemplate<1>& source, const Details::PlaneTemplate<0>& destination)
{
    Lite::Hooks::RaiseIfArmed(Lite::ThrowSite::PlaneCopy);
    const int32_t rowLength = source.GetRowLength();
    const int32_t rows = source.GetRows();
    if (rowLength < 0 || rows < 0) {
        throw std::invalid_argument("Source plane has a negative size");
    }
    // A larger destination is accepted: the source fills its first rows and bytes, and the rest
    // keeps its content.
    if (destination.GetRows() < rows || destination.GetRowLength() < rowLength) {
        throw std::invalid_argument("Destination plane is smaller than the source plane");
    }
    // An empty source ends here, before the pointer check, so it may come without memory.
    if (rowLength == 0 || rows == 0) {
        return;
    }
    if (!source.GetData() || !destination.GetData()) {
        throw std::invalid_argument("Plane without memory");
    }
    // Rows closer together than a row's length would overwrite each other.
    const int64_t destinationStride = destination.GetStride();
    // A negative stride passes when its magnitude suffices: with rows of 9 bytes, -64 is accepted,
    // while 8, 0 and -8 are rejected. A single row has no neighbour to overlap.
    if (rows > 1 && (destinationStride < rowLength && -destinationStride < rowLength)) {
        throw std::invalid_argument("Destination rows overlap");
    }
    // Rows without padding on both sides form one run and are copied at once, as with 16 BGRA
    // pixels, whose 64 bytes equal the stride.
    if (source.GetStride() == rowLength && destinationStride == rowLength) {
        std::memcpy(destination.GetData(), source.GetData(), static_cast<std::size_t>(rowLength) * rows);
        return;
    }
    // Copies only each row's own bytes, so the two strides may differ and the destination's
    // padding stays untouched.
    for (int32_t row = 0; row < rows; ++row) {
        std::memcpy(destination.GetOffsetPtr(0, row), source.GetOffsetPtr(0, row), static_cast<std::size_t>(rowLength));
    }
}

} // namespace Vexaro::Proc

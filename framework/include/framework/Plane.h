#pragma once

#include <cstdint>
#include <framework/FrameworkExport.h>
#include <type_traits>

namespace Vexaro::Proc {
namespace Details {

// A view of one plane of pixel memory: ReadOnly 0 is writable, 1 read-only.
// The stride is signed so that a bottom-up picture can be viewed top-down.
template <int ReadOnly> class PlaneTemplate
{
public:
    using Pointer = std::conditional_t<ReadOnly != 0, const uint8_t*, uint8_t*>;

    PlaneTemplate() = default;

    // elementCount: bytes of one element, 0 when unspecified;
    // ownsMemory: whether the view keeps the memory alive (never for a plain view).
    PlaneTemplate(Pointer data, int64_t stride, int32_t rowLength, int32_t rows, int32_t elementCount, bool ownsMemory)
        : m_data(data), m_stride(stride), m_rowLength(rowLength), m_rows(rows), m_elementCount(elementCount),
          m_ownsMemory(ownsMemory)
    {
    }

    Pointer GetData() const { return m_data; }
    int64_t GetStride() const { return m_stride; }
    int32_t GetRowLength() const { return m_rowLength; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetElementCount() const { return m_elementCount; }
    bool OwnsMemory() const { return m_ownsMemory; }

    // Address of the byte at a column (in bytes) of a row.
    Pointer GetOffsetPtr(int32_t column, int32_t row) const
    {
        return m_data + static_cast<int64_t>(row) * m_stride + column;
    }

private:
    Pointer m_data = nullptr;
    int64_t m_stride = 0;
    int32_t m_rowLength = 0;
    int32_t m_rows = 0;
    int32_t m_elementCount = 0;
    bool m_ownsMemory = false;
};

} // namespace Details

// Copies every row of source into destination: source.GetRowLength() bytes a row,
// source.GetRows() rows. Throws std::invalid_argument when the destination is smaller.
VEXARO_FRAMEWORK_EXPORT void CopyPlane(const Details::PlaneTemplate<1>& source,
                                       const Details::PlaneTemplate<0>& destination);

} // namespace Vexaro::Proc

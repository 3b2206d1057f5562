/*
 * Wraps caller-owned bytes in a reference-counted blob once pointer and size make sense together;
 * the caller must keep the bytes alive for as long as the blob is read.
 */
#include <framework-lite/RefCounted.h>
#include <framework/Blob.h>

#include <stdexcept>

namespace Vexaro::Proc {
namespace {

// A view of bytes owned by the caller: nothing is copied.
class BlobView final : public Lite::RefCounted<IBlob>
{
public:
    BlobView(const char* data, int64_t size) : m_data(reinterpret_cast<const uint8_t*>(data)), m_size(size) {}
    const uint8_t* GetData() const override { return m_data; }
    int64_t GetSize() const override { return m_size; }

private:
    const uint8_t* m_data;
    int64_t m_size;
};

} // namespace

boost::intrusive_ptr<IBlob> BlobFF::Create(const char* data, int64_t size)
{
    // A null pointer is accepted with size 0 only.
    if (size < 0 || (size > 0 && !data)) {
        throw std::invalid_argument("Blob over invalid memory");
    }
    return new BlobView(data, size);
}

} // namespace Vexaro::Proc

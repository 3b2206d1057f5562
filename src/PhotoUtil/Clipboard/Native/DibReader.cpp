/*
 * Fetches one clipboard format's memory block and holds it locked while ConvertDibBlock builds a
 * frame from it, returning empty once a step yields nothing.
 */
#include "PhotoUtil/Clipboard/Native/DibReader_p.h"

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

#include <cstdint>

namespace Vexaro::PhotoUtil::Native {

namespace {

// Keeps a locked block locked for exactly as long as it is read.
class BlockLock
{
public:
    BlockLock(Native::NativeClipboardApi& api, Native::Handle handle)
        : m_api(api), m_handle(handle), m_data(api.GlobalLock(handle))
    {
    }
    ~BlockLock()
    {
        // A failed lock left no count to give back.
        if (m_data != nullptr) {
            m_api.GlobalUnlock(m_handle);
        }
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

    const uint8_t* Data() const { return static_cast<const uint8_t*>(m_data); }

private:
    Native::NativeClipboardApi& m_api;
    Native::Handle m_handle;
    const void* m_data;
};

} // namespace

boost::intrusive_ptr<Proc::IDataVideo> ReadDibFormat(uint32_t format, std::optional<DibOverBudget>* overBudget)
{
    // The early returns below skip ConvertDibBlock's own reset, so without this a caller reusing
    // one optional for two formats would see a stale refusal.
    if (overBudget != nullptr) {
        overBudget->reset();
    }
    Native::NativeClipboardApi& api = Native::CurrentNativeClipboardApi();
    if (!api.IsClipboardFormatAvailable(format)) {
        return {};
    }
    // The clipboard still owns this handle, so it is not freed here.
    const Native::Handle handle = api.GetClipboardData(format);
    if (handle == nullptr) {
        return {};
    }
    const BlockLock lock(api, handle);
    if (lock.Data() == nullptr) {
        return {};
    }
    // The result is built before lock's destructor unlocks the block being read.
    return ConvertDibBlock(lock.Data(), api.GlobalSize(handle), overBudget);
}

} // namespace Vexaro::PhotoUtil::Native

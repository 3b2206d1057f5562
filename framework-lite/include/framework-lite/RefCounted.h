#pragma once

#include <framework/RefCountable.h>

#include <atomic>

namespace Vexaro::Lite {

// Implements the reference count of a framework interface:
//   class Frame : public Lite::RefCounted<Proc::IDataVideo> { ... };
// The object deletes itself when the last intrusive_ptr lets go.
template <class... Interfaces> class RefCounted : public Interfaces...
{
public:
    void AddRef() const override { m_count.fetch_add(1, std::memory_order_relaxed); }
    void Release() const override
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

protected:
    RefCounted() = default;
    RefCounted(const RefCounted&) : m_count(0) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    ~RefCounted() override = default;

private:
    mutable std::atomic<int> m_count{0};
};

} // namespace Vexaro::Lite

#pragma once

#include <boost/intrusive_ptr.hpp>
#include <framework/FrameworkExport.h>

namespace Vexaro {

// Base of every framework object. Objects are always held by boost::intrusive_ptr;
// the hooks below let the pointer find the count through any derived interface.
class VEXARO_FRAMEWORK_EXPORT IRefCountable
{
public:
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

protected:
    virtual ~IRefCountable() = default;
};

inline void intrusive_ptr_add_ref(const IRefCountable* object)
{
    object->AddRef();
}

inline void intrusive_ptr_release(const IRefCountable* object)
{
    object->Release();
}

} // namespace Vexaro

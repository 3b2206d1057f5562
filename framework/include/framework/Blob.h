#pragma once

#include <framework/FrameworkExport.h>
#include <framework/RefCountable.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdint>

namespace Vexaro::Proc {

// A run of encoded bytes handed to an effect.
class VEXARO_FRAMEWORK_EXPORT IBlob : public virtual IRefCountable
{
public:
    virtual const uint8_t* GetData() const = 0;
    virtual int64_t GetSize() const = 0;
};

class VEXARO_FRAMEWORK_EXPORT BlobFF
{
public:
    // A blob over the given bytes. The bytes must outlive the blob.
    static boost::intrusive_ptr<IBlob> Create(const char* data, int64_t size);
};

} // namespace Vexaro::Proc

#pragma once

#include <framework/FrameInfo.h>
#include <framework/FrameworkExport.h>
#include <framework/PixFmt.h>
#include <framework/Plane.h>
#include <framework/RefCountable.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <vector>

namespace Vexaro::Proc {

// A video frame: plane 0 holds the pixels, plane 1 the palette of a PAL8 frame
// (256 entries of 4 bytes, a little-endian 0xAARRGGBB word each).
class VEXARO_FRAMEWORK_EXPORT IDataVideo : public virtual IRefCountable
{
public:
    virtual PixFmt GetPixFmt() const = 0;
    virtual Conf::FrameInfo GetFrameInfo() const = 0;
    virtual int32_t GetPlaneCount() const = 0;
    virtual Details::PlaneTemplate<0> GetPlane(uint8_t index) = 0;
    virtual Details::PlaneTemplate<1> GetPlane(uint8_t index) const = 0;
};

// Creates frames with allocated planes.
class VEXARO_FRAMEWORK_EXPORT IFactoryDataVideo : public virtual IRefCountable
{
public:
    virtual std::vector<PixFmt> GetSupportedPixFmts() const = 0;
    virtual boost::intrusive_ptr<IDataVideo> CreateFrame(PixFmt format, const Conf::FrameInfo& info) const = 0;
};

// The framework's own frame type.
class VEXARO_FRAMEWORK_EXPORT DataVideoFF
{
public:
    static boost::intrusive_ptr<IDataVideo> Create(PixFmt format, const Conf::FrameInfo& info);
};

} // namespace Vexaro::Proc

#pragma once

#include <framework/Blob.h>
#include <framework/DataVideo.h>
#include <framework/FrameworkExport.h>
#include <framework/RefCountable.h>

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Vexaro::Proc {

// Settings handed to an effect; each kind names the effect class it configures.
class VEXARO_FRAMEWORK_EXPORT IEffectSettings
{
public:
    virtual ~IEffectSettings() = default;
    virtual const std::string& GetClassId() const = 0;
};

// Settings of the encoding and decoding effect.
class VEXARO_FRAMEWORK_EXPORT SettingsEffectVideoIO : public IEffectSettings
{
public:
    enum Operation : int32_t
    {
        Encode = 0,
        Decode = 1,
    };

    static const std::string CLASS_ID;

    // format: the codec text id to encode to; empty lets a decoder find it out.
    SettingsEffectVideoIO(Operation operation, std::string format);

    const std::string& GetClassId() const override;
    Operation GetOperation() const { return m_operation; }
    const std::string& GetFormat() const { return m_format; }

private:
    Operation m_operation;
    std::string m_format;
};

// Names of effect implementations.
struct VEXARO_FRAMEWORK_EXPORT ImplPhotoNames
{
    static const std::string OPENCV;
};

class VEXARO_FRAMEWORK_EXPORT IEffect : public virtual IRefCountable
{
public:
    virtual void SetSettings(const IEffectSettings& settings) = 0;
};

// An effect that turns one input frame into one output frame.
class VEXARO_FRAMEWORK_EXPORT IOneInputEffectVideo : public virtual IEffect
{
public:
    virtual void SetInput(const boost::intrusive_ptr<IDataVideo>& frame) = 0;
    virtual void GetOutput(boost::intrusive_ptr<IDataVideo>& frame) = 0;
};

// An effect that decodes encoded bytes into a frame (or encodes a frame).
class VEXARO_FRAMEWORK_EXPORT IEffectVideoIO : public virtual IEffect
{
public:
    virtual void SetInput(const boost::intrusive_ptr<IBlob>& blob) = 0;
    // Leaves the frame empty when nothing was decoded.
    virtual void GetOutput(boost::intrusive_ptr<IDataVideo>& frame) = 0;
};

class VEXARO_FRAMEWORK_EXPORT IEffectFactory : public virtual IRefCountable
{
public:
    // May return an empty pointer when no such effect exists.
    virtual boost::intrusive_ptr<IOneInputEffectVideo>
    CreateEffect(const std::string& classId, const std::string& implementation,
                 const boost::intrusive_ptr<IRefCountable>& owner) const = 0;
};

} // namespace Vexaro::Proc

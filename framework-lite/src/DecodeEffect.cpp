// The decoding effect (encoded bytes to a frame, on Qt's image IO) and the effect
// factory that hands it out.

#include "ControlHooks.h"
#include "PictureToFrame.h"

#include <framework-lite/RefCounted.h>
#include <framework/CoreManager.h>
#include <framework/Effects.h>
#include <framework/Exception.h>

#include <QImage>
#include <boost/exception/info.hpp>
#include <limits>
#include <optional>

namespace Vexaro {
namespace Proc {

const std::string SettingsEffectVideoIO::CLASS_ID = "EffectVideoIO";
const std::string ImplPhotoNames::OPENCV = "OpenCV";

SettingsEffectVideoIO::SettingsEffectVideoIO(Operation operation, std::string format)
    : m_operation(operation), m_format(std::move(format))
{
}

const std::string& SettingsEffectVideoIO::GetClassId() const
{
    return CLASS_ID;
}

} // namespace Proc

namespace Lite {
namespace {

[[noreturn]] void Fail(const char* description)
{
    throw Exception() << TagDescription(description);
}

// Decodes a blob into a frame of BGR24 (opaque pictures) or BGRA (pictures with alpha).
class DecodeEffect final : public RefCounted<Proc::IOneInputEffectVideo, Proc::IEffectVideoIO>
{
public:
    void SetSettings(const Proc::IEffectSettings& settings) override
    {
        const auto* io = dynamic_cast<const Proc::SettingsEffectVideoIO*>(&settings);
        if (!io || settings.GetClassId() != Proc::SettingsEffectVideoIO::CLASS_ID) {
            Fail("Settings of another effect");
        }
        if (io->GetOperation() != Proc::SettingsEffectVideoIO::Decode) {
            Fail("This effect only decodes");
        }
        m_configured = true;
    }

    void SetInput(const boost::intrusive_ptr<Proc::IDataVideo>& /*frame*/) override
    {
        Fail("The decoding effect takes encoded bytes, not a frame");
    }

    void SetInput(const boost::intrusive_ptr<Proc::IBlob>& blob) override { m_blob = blob; }

    void GetOutput(boost::intrusive_ptr<Proc::IDataVideo>& frame) override
    {
        if (!m_configured) {
            Fail("The effect has no settings");
        }
        Hooks::RaiseIfArmed(ThrowSite::Decoding);
        frame.reset();
        // Qt reads at most an int's worth of bytes; larger input decodes to nothing.
        if (!m_blob || m_blob->GetSize() <= 0 || m_blob->GetSize() > std::numeric_limits<int>::max()) {
            return;
        }
        QImage picture;
        if (!picture.loadFromData(m_blob->GetData(), static_cast<int>(m_blob->GetSize()))) {
            return;
        }
        frame = PictureToFrame(picture, {PIX_FMT_BGR24, PIX_FMT_BGRA}, true, nullptr);
    }

private:
    bool m_configured = false;
    boost::intrusive_ptr<Proc::IBlob> m_blob;
};

// A frame effect that hands its input on: what the factory gives in the test mode
// where the effect offers no decoding interface.
class PassThroughEffect final : public RefCounted<Proc::IOneInputEffectVideo>
{
public:
    void SetSettings(const Proc::IEffectSettings& /*settings*/) override {}
    void SetInput(const boost::intrusive_ptr<Proc::IDataVideo>& frame) override { m_frame = frame; }
    void GetOutput(boost::intrusive_ptr<Proc::IDataVideo>& frame) override { frame = m_frame; }

private:
    boost::intrusive_ptr<Proc::IDataVideo> m_frame;
};

class EffectFactory final : public RefCounted<Proc::IEffectFactory>
{
public:
    boost::intrusive_ptr<Proc::IOneInputEffectVideo>
    CreateEffect(const std::string& classId, const std::string& implementation,
                 const boost::intrusive_ptr<IRefCountable>& /*owner*/) const override
    {
        const EffectMode mode = Hooks::CurrentEffectMode();
        if (mode == EffectMode::NoEffect || classId != Proc::SettingsEffectVideoIO::CLASS_ID ||
            implementation != Proc::ImplPhotoNames::OPENCV) {
            return {};
        }
        if (mode == EffectMode::WithoutDecodingInterface) {
            return new PassThroughEffect();
        }
        return new DecodeEffect();
    }
};

} // namespace
} // namespace Lite

namespace Core {

boost::intrusive_ptr<Proc::IEffectFactory> CoreManager::GetEffectFactory() const
{
    static const boost::intrusive_ptr<Proc::IEffectFactory> factory(new Lite::EffectFactory());
    return factory;
}

} // namespace Core
} // namespace Vexaro

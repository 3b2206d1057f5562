// The framework's entry point and its frame factory. Qt-free, like the frames; the
// effect factory lives with the Qt-based effects.

#include "FrameFactory.h"

#include <framework-lite/RefCounted.h>
#include <framework/CoreManager.h>

namespace Vexaro {
namespace Lite {
namespace {

class FactoryDataVideo final : public RefCounted<Proc::IFactoryDataVideo>
{
public:
    std::vector<PixFmt> GetSupportedPixFmts() const override { return SupportedPixFmts(); }
    boost::intrusive_ptr<Proc::IDataVideo> CreateFrame(PixFmt format, const Conf::FrameInfo& info) const override
    {
        return Lite::CreateFrame(format, info);
    }
};

} // namespace
} // namespace Lite

namespace Core {

CoreManager& CoreManager::Instance()
{
    static CoreManager manager;
    return manager;
}

boost::intrusive_ptr<const Proc::IFactoryDataVideo> CoreManager::GetDataVideoFFFactory() const
{
    // One factory for the whole process; the static reference keeps it alive.
    static const boost::intrusive_ptr<const Proc::IFactoryDataVideo> factory(new Lite::FactoryDataVideo());
    return factory;
}

PerformanceTimer::PerformanceTimer() = default;

} // namespace Core
} // namespace Vexaro

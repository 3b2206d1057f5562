#pragma once

#include <framework/DataVideo.h>
#include <framework/Effects.h>
#include <framework/FrameworkExport.h>

#include <boost/intrusive_ptr.hpp>
#include <chrono>

namespace Vexaro::Core {

// The framework's entry point.
class VEXARO_FRAMEWORK_EXPORT CoreManager
{
public:
    static CoreManager& Instance();

    boost::intrusive_ptr<const Proc::IFactoryDataVideo> GetDataVideoFFFactory() const;
    boost::intrusive_ptr<Proc::IEffectFactory> GetEffectFactory() const;

private:
    CoreManager() = default;
};

// Measures how long framework work takes; a loader reports into it.
class VEXARO_FRAMEWORK_EXPORT PerformanceTimer
{
public:
    PerformanceTimer();
    void Add(std::chrono::nanoseconds elapsed) { m_elapsed += elapsed; }
    std::chrono::nanoseconds Elapsed() const { return m_elapsed; }

private:
    std::chrono::nanoseconds m_elapsed{0};
};

} // namespace Vexaro::Core

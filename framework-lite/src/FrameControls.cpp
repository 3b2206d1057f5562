/*
 * Keeps the test controls' settings in one process-wide state, which the framework queries through
 * the hooks. A control swaps its setting in on construction, holds the earlier one and puts it
 * back on destruction, so nested controls must end in reverse order of their creation. Nothing
 * here is locked.
 */
#include "ControlHooks.h"

#include <framework/Exception.h>

#include <boost/exception/info.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Vexaro::Lite {
namespace {

// One slot for each ThrowSite enumerator, whose value ArmedAt uses as the index; a site added
// without raising this makes at() throw std::out_of_range.
constexpr std::size_t SiteCount = 5;

struct ControlState
{
    std::optional<std::vector<PixFmt>> pixFmts;
    std::array<std::optional<ScopedThrow::Armed>, SiteCount> armed;
    EffectMode effectMode = EffectMode::Normal;
};

ControlState& State()
{
    static ControlState state;
    return state;
}

std::optional<ScopedThrow::Armed>& ArmedAt(ThrowSite site)
{
    return State().armed.at(static_cast<std::size_t>(site));
}

} // namespace

ScopedSupportedPixFmts::ScopedSupportedPixFmts(std::vector<PixFmt> formats)
    : m_previous(std::exchange(State().pixFmts, std::move(formats)))
{
}

ScopedSupportedPixFmts::~ScopedSupportedPixFmts()
{
    State().pixFmts = std::move(m_previous);
}

ScopedThrow::ScopedThrow(ThrowSite site, ThrownKind kind, std::string text)
    : m_site(site), m_previous(std::exchange(ArmedAt(site), Armed{kind, std::move(text)}))
{
}

ScopedThrow::~ScopedThrow()
{
    ArmedAt(m_site) = std::move(m_previous);
}

ScopedEffectFactoryMode::ScopedEffectFactoryMode(EffectMode mode) : m_previous(std::exchange(State().effectMode, mode))
{
}

ScopedEffectFactoryMode::~ScopedEffectFactoryMode()
{
    State().effectMode = m_previous;
}

namespace Hooks {

void RaiseIfArmed(ThrowSite site)
{
    const std::optional<ScopedThrow::Armed>& armed = ArmedAt(site);
    if (!armed) {
        return;
    }
    // The exception gets its own copy of the text, since unwinding may end the control and empty
    // this slot while the exception is still in flight.
    switch (armed->kind) {
    case ThrownKind::FrameworkWithDescription:
        throw Exception() << TagDescription(armed->text);
    case ThrownKind::FrameworkWithoutDescription:
        throw Exception();
    case ThrownKind::StdException:
        throw std::runtime_error(armed->text);
    case ThrownKind::NonStandard:
        throw NonStandardError{armed->text};
    }
}

const std::vector<PixFmt>* PixFmtRestriction()
{
    const std::optional<std::vector<PixFmt>>& restriction = State().pixFmts;
    // Points into the shared state, so it holds only until a control changes the restriction.
    return restriction ? &*restriction : nullptr;
}

EffectMode CurrentEffectMode()
{
    return State().effectMode;
}

} // namespace Hooks
} // namespace Vexaro::Lite

#pragma once

// What the framework's own code asks of the test controls. Qt-free, like the
// frames that use it. Only the testing build (PHOTOUTIL_LITE_CONTROLS) has the
// controls; the installed library answers "nothing armed" inline, so it neither
// carries nor exports them.

#include <framework-lite/FrameControls.h>
#include <framework/PixFmt.h>

#include <vector>

namespace Vexaro::Lite::Hooks {

#if defined(PHOTOUTIL_LITE_CONTROLS)

// Throws what a ScopedThrow armed for the site, if one did.
void RaiseIfArmed(ThrowSite site);

// The formats a ScopedSupportedPixFmts allows, or null when nothing is restricted.
const std::vector<PixFmt>* PixFmtRestriction();

EffectMode CurrentEffectMode();

#else

inline void RaiseIfArmed(ThrowSite) {}

inline const std::vector<PixFmt>* PixFmtRestriction()
{
    return nullptr;
}

inline EffectMode CurrentEffectMode()
{
    return EffectMode::Normal;
}

#endif

} // namespace Vexaro::Lite::Hooks

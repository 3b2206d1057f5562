#pragma once

// What the framework's own code asks of the test controls. Qt-free, like the
// frames that use it.

#include <framework-lite/FrameControls.h>
#include <framework/PixFmt.h>

#include <vector>

namespace Vexaro::Lite::Hooks {

// Throws what a ScopedThrow armed for the site, if one did.
void RaiseIfArmed(ThrowSite site);

// The formats a ScopedSupportedPixFmts allows, or null when nothing is restricted.
const std::vector<PixFmt>* PixFmtRestriction();

EffectMode CurrentEffectMode();

} // namespace Vexaro::Lite::Hooks

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"

#include <atomic>

namespace Vexaro::PhotoUtil {

namespace {

// Atomic so that a host may set it from any thread; it is read on the GUI thread.
std::atomic<uint64_t> g_budget{DefaultClipboardDecodeBudget};

} // namespace

void SetClipboardDecodeBudget(uint64_t pixels)
{
    g_budget.store(pixels, std::memory_order_relaxed);
}

uint64_t ClipboardDecodeBudget()
{
    return g_budget.load(std::memory_order_relaxed);
}

bool FitsClipboardDecodeBudget(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) {
        return true;
    }
    // Both sides are below 2^63, so the division tells without overflow.
    return static_cast<uint64_t>(width) <= ClipboardDecodeBudget() / static_cast<uint64_t>(height);
}

} // namespace Vexaro::PhotoUtil

#include "PhotoUtil/Clipboard/Native/NativeClipboardApi_p.h"

namespace Vexaro::PhotoUtil::Native {

namespace {
// Set only while a test has installed its own clipboard; null in a host.
NativeClipboardApi* g_installed = nullptr;
} // namespace

NativeClipboardApi& CurrentNativeClipboardApi()
{
    return g_installed != nullptr ? *g_installed : DefaultNativeClipboardApi();
}

ScopedNativeClipboardApi::ScopedNativeClipboardApi(NativeClipboardApi& api) : m_previous(g_installed)
{
    g_installed = &api;
}

ScopedNativeClipboardApi::~ScopedNativeClipboardApi()
{
    g_installed = m_previous;
}

} // namespace Vexaro::PhotoUtil::Native

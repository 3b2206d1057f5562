#pragma once

// <windows.h> for the Win32 code of the library and its Wine tests: without the
// parts the clipboard does not need, and without the min and max macros, which
// would break std::min and std::max.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

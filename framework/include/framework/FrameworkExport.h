#pragma once

// Marks what a framework implementation exports from its shared library. The
// light framework builds with hidden visibility: only what these headers
// declare is visible to the library and to hosts, never its internals. A static
// build (the Windows test build) needs no marking.

#if defined(__GNUC__) && !defined(_WIN32)
#define VEXARO_FRAMEWORK_EXPORT __attribute__((visibility("default")))
#else
#define VEXARO_FRAMEWORK_EXPORT
#endif

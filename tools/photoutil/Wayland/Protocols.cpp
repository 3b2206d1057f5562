// The protocols' interface tables as wayland-scanner writes them, in C, built
// here as C++ so that the tool needs no C compiler (whose implicit libraries
// would join the link). Each header's extern "C" declarations come first:
// the tables that follow take their linkage from them.
#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// Their hidden visibility comes after the headers' declarations, and is
// dropped: the tables stay inside the tool's static library anyway.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "ext-data-control-v1-protocol.c"
#include "wlr-data-control-unstable-v1-protocol.c"
#include "xdg-shell-protocol.c"
#pragma GCC diagnostic pop

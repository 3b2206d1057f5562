#pragma once

// The benchmark program started again as a peer of the cross-process cases on
// a private X server: a Qt application (xcb) that copies, pastes, reads bytes
// or asks for the targets when told to, one command a line on standard input,
// each answered with one line on standard output (see X11PeerMain.cpp).

#include <cstdint>

namespace PhotoUtilBench {

inline constexpr const char* X11PeerArgument = "--x11-peer";

// The opaque type under which the raw baselines put a picture's pixel bytes.
inline constexpr const char* RawPixelsType = "application/x-photoutil-bench-pixels";

// The peer's main: argv[1] is X11PeerArgument.
int RunX11Peer(int argc, char** argv);

// Ends the peers and the X server, if a case started them; called while the
// program's application object still exists.
void StopX11Exchange();

// CLOCK_MONOTONIC in nanoseconds: one clock for every process of the machine,
// so that a time taken in the copying process and one taken in a reading
// process can be subtracted.
int64_t MonotonicNs();

} // namespace PhotoUtilBench

#pragma once

// The benchmark program started again as one side of a cross-process exchange
// on an X server: the copying application or the pasting one.

namespace PhotoUtilBench {

inline constexpr const char* X11PeerArgument = "--x11-peer";

// The peer's main: argv[1] is X11PeerArgument, argv[2] "copy" or "paste". It
// takes commands from standard input, one a line, and answers each with a line.
int RunX11Peer(int argc, char** argv);

// Ends the peers and the X server, if the exchange case started them; called
// while the program's application object still exists.
void StopX11Exchange();

} // namespace PhotoUtilBench

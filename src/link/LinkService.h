#pragma once
// The root side of Velmor under sudo or pkexec: a loop that answers the window's link
// operations over a socket with a backend that runs as root. The window names the process it
// found as the game (on its own X server, which earns it no trust), and the service opens it
// only when the backend's checks of that process alone allow it (the user's own, dumpable, the
// game's memory where the game keeps it); after that the window can touch only the game's three
// regions. It gets tokens, never the service's file descriptors.

#include "ProcessBackend.h"

namespace mdlvr {

// Serves requests on `socket` until the other end closes it, then closes every process it
// opened. The socket is a SOCK_SEQPACKET one. A datagram that is no request (empty, short,
// oversized, an unknown operation) is answered with a refusal, and the loop goes on.
void ServeLink(int socket, ProcessBackend& backend);

} // namespace mdlvr

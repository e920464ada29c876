#pragma once
// The root side of Velmor under sudo or pkexec: a loop that answers the window's five link
// operations over a socket with a backend that runs as root. The window cannot name a process
// (it may open only the one the service itself found as the game) nor an address outside the
// game's three regions; it gets tokens, never the service's file descriptors.

#include "ProcessBackend.h"

namespace mdlvr {

// Serves requests on `socket` until the other end closes it (or sends what is no request),
// then closes every process it opened. The socket is a SOCK_SEQPACKET one.
void ServeLink(int socket, ProcessBackend& backend);

} // namespace mdlvr

#pragma once
// Linux: what the launcher (velmor) hands the window program (velmor-window) across the exec:
// under sudo or pkexec the window's end of the link service's socket, under --run the game's
// pidfd. Each goes by its descriptor number in an environment variable the launcher sets, and
// clears when it has nothing to hand, so a value from the environment Velmor was started with
// never gets through. The window takes each for no more than it is: a socket of the right kind,
// a pidfd of its own child; anything else refuses the start. Both variables are gone from the
// window's environment once taken, and both descriptors close on the window's own execs.

#include "GameStarter.h"
#include "link/ProcessBackend.h"

#include <memory>
#include <string>

namespace mdlvr {

inline constexpr char LinkSocketVariable[] = "VELMOR_LINK_SOCKET";
inline constexpr char GamePidfdVariable[] = "VELMOR_GAME_PIDFD";

// The launcher's side, right before the exec: the descriptors given (-1: none) stay open across
// it and are named in the environment; the variables of those not given are removed. False
// (and `error`, one line) when a descriptor cannot be kept open.
bool HandOver(int linkSocket, int gamePidfd, std::string& error);

struct Handover {
    int linkSocket = -1; // the link service's socket, or -1 outside sudo and pkexec
    StartedGame game;    // the game started by --run; not started() without it
    std::string error;   // why the window must not start: one line for standard error
};

// The window's side, first thing in main().
Handover TakeHandover();

// The game link's backend for the window: the link service's when a socket was handed over
// (the service then owns it), with the game's window looked for on `display` by this process;
// else the platform's own.
std::unique_ptr<ProcessBackend> WindowBackend(Handover& handover, const std::string& display);

} // namespace mdlvr

#pragma once
// Linux: the checks made before Velmor starts, and `velmor --run`, which starts the game as
// Velmor's own child. Yama's ptrace_scope 1 lets a process read and write the memory of its
// descendants, so the game's memory is reachable without root, a capability or a kernel
// setting.
//
// The game gets Velmor's environment, working directory and standard streams, in a process
// group of its own: a Ctrl+C typed in Velmor's terminal ends Velmor only, as closing Velmor
// does, and the game goes on. Velmor reaps the game when it exits (ReapGame on the pidfd
// becoming readable), so an ended game never lingers as a zombie.

#include <string>
#include <sys/types.h>
#include <vector>

namespace mdlvr {

// Why Velmor must not start: it was given rights its user does not have (a file capability or
// set-user-id: the kernel's secure-execution flag), and Qt would load plugins named by the
// environment with them. Empty when it may start.
std::string ElevatedStartRefusal();

// Why --run must not start the game: as root through sudo or pkexec the game would run as
// root, not as the user whose game Velmor edits. Empty when it may.
std::string RunAsRootRefusal();

struct StartedGame {
    pid_t pid = 0;
    int pidfd = -1;     // readable once the game has ended
    std::string error;  // when it could not be started: one line for standard error
    int exitCode = 0;   // the exit code Velmor ends with then: 127 not found, 126 otherwise
    bool started() const { return pid > 0; }
};

// Starts command[0] (searched in PATH) with the other elements as its arguments.
StartedGame StartGame(const std::vector<std::string>& command);

// Collects the game's exit status if it has ended; true then (and the pidfd is closed).
bool ReapGame(StartedGame& game);

} // namespace mdlvr

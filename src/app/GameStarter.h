#pragma once
// Linux: the checks the launcher makes before Velmor starts, and `velmor --run`, which starts
// the game as the launcher's child. The launcher then becomes the window program in the same
// process, so the game stays a child of the window: Yama's ptrace_scope 1 lets a process read
// and write the memory of its descendants, so the game's memory is reachable without root, a
// capability or a kernel setting.
//
// The game gets Velmor's environment, working directory and standard streams, in a process
// group of its own: a Ctrl+C typed in Velmor's terminal ends Velmor only, as closing Velmor
// does, and the game goes on. The window reaps the game when it exits (ReapGame on the pidfd,
// handed over across the exec, becoming readable), so an ended game never lingers as a zombie.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mdlvr {

// Why Velmor must not start: it was given rights its user does not have (a file capability or
// set-user-id: the kernel's secure-execution flag), and Qt would load plugins named by the
// environment with them. Empty when it may start. The line names the remedy for the way the
// rights came: `chmod u-s` (or `g-s`) for the set-id bits, `setcap -r` for a capability.
std::string ElevatedStartRefusal();
// The same from the facts: the secure-execution flag, whether the effective user or group
// differs from the real one, and the program's path.
std::string ElevatedStartRefusal(bool secure, bool setUid, bool setGid, const std::string& program);

// Why --run must not start the game: Qt could not open the display Velmor's window needs, so
// the game would start and then be left alone when Velmor fails. Empty when the display opens,
// or when QT_QPA_PLATFORM names a platform that needs no X display (offscreen, for one).
// `display` is the one given by -display, empty for DISPLAY's.
std::string DisplayRefusal(const std::string& display);

// Why --run must not start the game: as root through sudo or pkexec the game would run as
// root, not as the user whose game Velmor edits. Empty when it may.
std::string RunAsRootRefusal();

// How the game ended: its exit status, or the signal that ended it; `soon` when that was within
// EndedSoon of its start, which is a command that could not run the game (wine without the
// game's prefix, a missing library) rather than a player who quit.
struct GameEnd {
    bool bySignal = false;
    int number = 0;
    bool soon = false;
};
inline constexpr std::chrono::seconds EndedSoon{10};

struct StartedGame {
    pid_t pid = 0;
    int pidfd = -1;    // readable once the game has ended
    std::string error; // when it could not be started: one line for standard error
    int exitCode = 0;  // the exit code Velmor ends with then: 127 not found, 126 otherwise
    std::chrono::steady_clock::time_point startedAt;
    // Told once, when ReapGame collects the game's end; the window shows it to the player.
    std::function<void(const GameEnd&)> whenEnded;
    bool started() const { return pid > 0; }
};

// Starts command[0] (searched in PATH) with the other elements as its arguments.
StartedGame StartGame(const std::vector<std::string>& command);

// Collects the game's exit status if it has ended; true then (and the pidfd is closed). Says
// how it ended in one line on standard error and tells whenEnded.
bool ReapGame(StartedGame& game);

} // namespace mdlvr

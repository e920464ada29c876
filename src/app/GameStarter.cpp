#include "GameStarter.h"

#include "link/LinuxProcessBackend.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mdlvr {

std::string ElevatedStartRefusal() {
    if (::getauxval(AT_SECURE) == 0)
        return {};
    return "velmor: refusing to start with rights its user does not have (a file capability or "
           "set-user-id on the velmor program): Qt would load plugins from paths any user can "
           "set. Remove them (sudo setcap -r <path to velmor>) and start the game through "
           "Velmor instead: velmor --run -- <game command>";
}

std::string RunAsRootRefusal() {
    if (::geteuid() != 0 || InvokingUser() == 0)
        return {};
    return "velmor: --run under sudo or pkexec would start the game as root, and Velmor edits "
           "only your own games; run velmor --run -- <game command> as yourself, without sudo";
}

StartedGame StartGame(const std::vector<std::string>& command) {
    StartedGame game;
    if (command.empty()) {
        game.error = "velmor: --run needs the game's command";
        game.exitCode = 2;
        return game;
    }
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: the terminal's Ctrl+C and hang-up reach Velmor, not the game, and
    // since the terminal is not the game's controlling one, a game that reads it or sets its
    // modes is not stopped as a background job would be.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // glibc's posix_spawn reports a failed exec (a missing program, no permission) here,
    // through a close-on-exec channel of its own, before it returns.
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        game.error = "velmor: cannot start the game " + command[0] + ": " + std::strerror(error);
        game.exitCode = error == ENOENT ? 127 : 126;
        return game;
    }
    game.pid = pid;
    // A pidfd refers to this child even after it has ended and until it is reaped.
    game.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return game;
}

bool ReapGame(StartedGame& game) {
    if (game.pid <= 0)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(game.pid, &status, WNOHANG);
    if (r != game.pid && !(r < 0 && errno == ECHILD))
        return false;
    if (game.pidfd >= 0)
        ::close(game.pidfd);
    game.pidfd = -1;
    game.pid = 0;
    return true;
}

} // namespace mdlvr

#include "GameStarter.h"

#include "CheckedFile.h"
#include "link/InvokingUser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

namespace mdlvr {

std::string ElevatedStartRefusal(bool secure, bool setUid, bool setGid,
                                 const std::string& program) {
    if (!secure)
        return {};
    const std::string path = program.empty() ? "<path to velmor>" : program;
    // The set-id bits change the effective ids; a file capability leaves them alone.
    std::string how, remedy;
    if (setUid || setGid) {
        how = setUid && setGid ? "the set-user-id and set-group-id bits"
              : setUid         ? "the set-user-id bit"
                               : "the set-group-id bit";
        remedy = std::string("sudo chmod ") +
                 (setUid && setGid ? "ug-s"
                  : setUid         ? "u-s"
                                   : "g-s") +
                 " " + path;
    } else {
        how = "a file capability";
        remedy = "sudo setcap -r " + path;
    }
    return "velmor: refusing to start with rights its user does not have (" + how +
           " on the velmor program): Qt would load plugins from paths any user can set. Remove "
           "them (" +
           remedy +
           ") and start the game through Velmor instead: velmor --run -- "
           "<game command>";
}

std::string ElevatedStartRefusal() {
    return ElevatedStartRefusal(::getauxval(AT_SECURE) != 0, ::geteuid() != ::getuid(),
                                ::getegid() != ::getgid(), ThisProgram().path);
}

namespace {

// The X library is loaded for this question alone, by the user who asked for --run: the
// launcher maps no X library otherwise (under sudo it runs as root until it splits).
bool DisplayOpens(const std::string& name) {
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return false;
    const auto connect = reinterpret_cast<decltype(&xcb_connect)>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<decltype(&xcb_connection_has_error)>(
        ::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect =
        reinterpret_cast<decltype(&xcb_disconnect)>(::dlsym(xcb, "xcb_disconnect"));
    bool opened = false;
    if (connect && hasError && disconnect) {
        xcb_connection_t* connection = connect(name.c_str(), nullptr);
        opened = hasError(connection) == 0;
        disconnect(connection);
    }
    ::dlclose(xcb);
    return opened;
}

} // namespace

std::string DisplayRefusal(const std::string& display) {
    // Qt's X11 platform is the one Velmor is built and packaged for; a platform named on
    // purpose (offscreen, for one) is the user's to choose and needs no X display here.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0)
        return {};
    const char* fromEnvironment = std::getenv("DISPLAY");
    const std::string name = !display.empty() ? display : fromEnvironment ? fromEnvironment : "";
    if (name.empty())
        return "velmor: no display to show Velmor's window on (DISPLAY is not set); the game was "
               "not started. Start velmor --run from a desktop session, or set DISPLAY";
    if (DisplayOpens(name))
        return {};
    return "velmor: cannot open the display " + name +
           " to show Velmor's window on; the game was not started. Start velmor --run from a "
           "desktop session, or set DISPLAY to one that runs";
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
    const std::vector<char*> argv = NullTerminated(command);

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
    game.startedAt = std::chrono::steady_clock::now();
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
    const pid_t pid = game.pid;
    game.pidfd = -1;
    game.pid = 0;
    if (r != pid) // collected by someone else: how it ended is not known
        return true;
    GameEnd end;
    end.bySignal = WIFSIGNALED(status);
    end.number = end.bySignal ? WTERMSIG(status) : WEXITSTATUS(status);
    end.soon = std::chrono::steady_clock::now() - game.startedAt < EndedSoon;
    std::fprintf(stderr, "velmor: the game (pid %d) %s %d\n", static_cast<int>(pid),
                 end.bySignal ? "was ended by signal" : "ended with status", end.number);
    if (game.whenEnded)
        game.whenEnded(end);
    return true;
}

} // namespace mdlvr

// velmor on Linux: the small program a user starts, with no Qt in it. It reads the command line
// (--help, --version, --run), decides who runs what and then becomes the window program
// (velmor-window, in lib/velmor beside it) as the user:
//   - a plain start executes the window program in its place;
//   - --run starts the game first, as this process's child, and hands the window program (the
//     same process after the exec, so still the game's parent) the game's pidfd;
//   - under sudo or pkexec it splits: the child drops to the user for good and executes the
//     window program in a clean environment with the link service's socket; this process,
//     root, executes the link service (velmor-link-service), which alone keeps root.
// Both programs are found by a checked walk from "/" and executed through that descriptor.
// Qt's libraries, plugins and environment variables are thus never in a process that has root.

#include "CheckedFile.h"
#include "CommandLine.h"
#include "GameStarter.h"
#include "PrivilegeSplit.h"
#include "SingleInstance.h"
#include "WindowHandover.h"
#include "hotkeys/HotkeyHelp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef VELMOR_WINDOW_FROM_PROGRAM
#error "VELMOR_WINDOW_FROM_PROGRAM must give the window program's path from the launcher's folder"
#endif

using mdlvr::Fail;

int main(int argc, char* argv[]) {
    // A launcher given rights its user lacks (set-id bits, a file capability) would hand them on.
    if (const std::string refusal = mdlvr::ElevatedStartRefusal(); !refusal.empty())
        return Fail(refusal, 1);
    const mdlvr::CommandLine line = mdlvr::ParseCommandLine(argc, argv);
    if (const std::optional<int> code = mdlvr::AnswerCommandLine(line, velmor::hotkeys::HelpText()))
        return *code;

    // The window program, before anything starts: a missing or unsafe one starts nothing.
    const mdlvr::OwnProgram self = mdlvr::ThisProgram();
    if (self.path.empty())
        return Fail("velmor: cannot tell where the velmor program is (/proc/self/exe)", 1);
    const std::string windowPath = mdlvr::BesideProgram(self.path, VELMOR_WINDOW_FROM_PROGRAM);
    std::string why;
    const int window = mdlvr::OpenCheckedFile(windowPath, self.owner, why);
    if (window < 0)
        return Fail("velmor: refusing to start the window program: " + why + "; reinstall Velmor",
                    1);

    // The game starts first, with the environment exactly as Velmor got it.
    mdlvr::StartedGame game;
    if (!line.game.empty()) {
        if (const std::string refusal = mdlvr::RunAsRootRefusal(); !refusal.empty())
            return Fail(refusal, 1);
        // A Velmor runs already: no game starts beside it. Asked only now, not as root for
        // another user: the lock lives in a folder the environment names.
        if (mdlvr::VelmorRuns())
            return Fail(mdlvr::AlreadyRunsNoGameStarted(), 1);
        if (const std::string refusal = mdlvr::DisplayRefusal(line.display); !refusal.empty())
            return Fail(refusal, 1);
        game = mdlvr::StartGame(line.game);
        if (!game.started())
            return Fail(game.error, game.exitCode);
    }
    // Under sudo or pkexec: from here on this is the window's side, as the user, in a clean
    // environment; the root side has become the link service.
    const mdlvr::LinkSplit split = mdlvr::SplitPrivileges(line.display);
    if (!split.error.empty())
        return Fail(split.error, 1);

    if (!mdlvr::HandOver(split.linkSocket, game.pidfd, why))
        return Fail(why, 1);
    // The window program gets the name velmor was started by (X11 names its windows' class
    // after it) and the options before --run, which are Qt's.
    const std::vector<std::string> args(argv, argv + line.qtArgc);
    mdlvr::ExecuteChecked(window, args, mdlvr::CurrentEnvironment());
    const int error = errno;
    // With --run the game is running: it goes on as it would when Velmor closes.
    return Fail(
        "velmor: cannot start the window program " + windowPath + ": " + std::strerror(error), 1);
}

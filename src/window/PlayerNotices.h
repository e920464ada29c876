#pragma once
// What the window tells the player when something happened that a caption cannot say: the
// game's window was found but its process was refused, or the game started by --run ended.
// Each text says what happened and the way out, with the exact command where Velmor knows it.

#include "link/ProcessBackend.h"

#include <QString>

namespace velmor::notices {

// The command that starts the game as Velmor's child, the way in that needs no privilege.
inline const QString RunCommand = QStringLiteral("velmor --run -- <游戏命令>");
inline const QString CloseButton = QStringLiteral("知道了");

// What the refusal's text depends on besides its cause.
struct RefusalFacts {
    bool windows = false;
    // /proc/sys/kernel/yama/ptrace_scope, or -1 where there is no Yama (same-user access works).
    int ptraceScope = -1;
    // Running as root (sudo, pkexec): only the invoking user's game is edited.
    bool root = false;
};
RefusalFacts RefusalFactsHere();

// The notice for an attach refused although the game's window was found; empty for None.
QString Refusal(mdlvr::OpenRefusal cause, const RefusalFacts& facts);

// The notice for the game started by --run that has ended: with its exit status, or the
// signal that ended it; `soon` when it ended right after it was started (it could not run).
QString GameEnded(bool bySignal, int number, bool soon);

} // namespace velmor::notices

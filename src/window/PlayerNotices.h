#pragma once
// What the window tells the player when something happened that a caption cannot say: the
// game's window was found but its process was refused, no game was found, or the game started
// by --run ended; and the words of the game's status mark.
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

// The notice for the game started by --run that has ended: "游戏已退出", its exit status when
// not 0 (a signal's number means nothing to a player), why it may have ended when it ended right
// after its start (`soon`), what the holds still running do (`holdsRunning`), and, only where
// Velmor cannot reach a game it did not start, to start the game through Velmor again.
QString GameEnded(bool bySignal, int number, bool soon, bool holdsRunning,
                  const RefusalFacts& facts);

// The notice the first time in a run that an editor opens and no game is found: how to start it.
QString NoGame(const RefusalFacts& facts);

// The status mark (cmdzw): a few characters beside a coloured mark, and the state in words for
// a screen reader. Before the first look at the game it says that it is looking.
namespace status {
inline const QString Looking = QStringLiteral("查找中");
inline const QString NotFound = QStringLiteral("未找到");
inline const QString Found = QStringLiteral("已找到");
inline const QString Refused = QStringLiteral("被拒绝");
inline const QString LookingSaid = QStringLiteral("游戏状态：正在查找游戏");
inline const QString NotFoundSaid = QStringLiteral("游戏状态：没有找到游戏");
inline const QString FoundSaid = QStringLiteral("游戏状态：找到了游戏，可以修改");
inline const QString RefusedSaid = QStringLiteral("游戏状态：找到了游戏，但系统不允许读写它的内存");
} // namespace status

} // namespace velmor::notices

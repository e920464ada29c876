#include "PlayerNotices.h"

#include "hotkeys/GlobalHotkeys.h"
#include "link/SystemFacts.h"

namespace velmor::notices {

using mdlvr::OpenRefusal;

RefusalFacts RefusalFactsHere() {
    RefusalFacts facts;
#ifdef _WIN32
    facts.windows = true;
#else
    facts.root = mdlvr::RunningAsRoot();
    facts.ptraceScope = mdlvr::YamaPtraceScope();
#endif
    return facts;
}

namespace {

// Every command stands on a line of its own, so it is read whole and copied whole.
const QString Found = QStringLiteral("找到了游戏窗口，但系统不允许 Velmor 读写游戏的内存");
const QString ViaVelmor = QStringLiteral("关闭游戏，通过 Velmor 启动它：\n") + RunCommand;

QString AccessDenied(const RefusalFacts& facts) {
    if (facts.windows)
        return QStringLiteral(
            "找到了游戏窗口，但 Windows 不允许 Velmor 读写游戏的内存"
            "（游戏多半以管理员身份运行）。\n"
            "办法：以管理员身份运行 Velmor（右键点 Velmor，“以管理员身份运行”）。");
    switch (facts.ptraceScope) {
    case 1:
        // Yama's scope 1 lets a process reach its own descendants: both ways work.
        return Found +
               QStringLiteral("（kernel.yama.ptrace_scope 为 1：只可以读写自己启动的程序）。\n"
                              "办法一：") +
               ViaVelmor +
               QStringLiteral("\n办法二，到下次开机为止：\nsudo sysctl kernel.yama.ptrace_scope=0");
    case 2:
        // Scope 2 asks for the tracing capability even for a child: --run alone does not help.
        return Found +
               QStringLiteral("（kernel.yama.ptrace_scope 为 2：只有管理员权限才可以）。\n"
                              "办法：到下次开机为止改为 1：\n"
                              "sudo sysctl kernel.yama.ptrace_scope=1\n然后") +
               ViaVelmor;
    case 3:
        // Scope 3 cannot be lowered until the next boot, not even by root.
        return Found +
               QStringLiteral(
                   "（kernel.yama.ptrace_scope 为 3：到下次开机为止，任何程序都不可以）。\n"
                   "办法：在 /etc/sysctl.d/ 的设置里把 kernel.yama.ptrace_scope "
                   "改为 1，重新开机，然后") +
               ViaVelmor;
    default:
        return Found + QStringLiteral("。\n办法：") + ViaVelmor +
               (facts.root ? QString()
                           : QStringLiteral("\n或者用 sudo 启动 Velmor：\nsudo velmor"));
    }
}

} // namespace

QString Refusal(OpenRefusal cause, const RefusalFacts& facts) {
    switch (cause) {
    case OpenRefusal::None:
        return {};
    case OpenRefusal::AccessDenied:
        return AccessDenied(facts);
    case OpenRefusal::OtherUser:
        return QStringLiteral("名为“TKS”的窗口属于另一个用户的程序，Velmor 只修改") +
               (facts.root ? QStringLiteral("运行 sudo 的用户") : QStringLiteral("你自己")) +
               QStringLiteral(
                   "的游戏。\n办法：用运行游戏的那个用户启动 Velmor；或者用你自己的用户") +
               ViaVelmor;
    case OpenRefusal::NotTheGame:
        return QStringLiteral("找到了名为“TKS”的窗口，但它的程序在游戏数据的地址上没有游戏的数据："
                              "它不是本游戏，Velmor 不修改它。\n"
                              "办法：关闭这个窗口，启动本游戏后再试。");
    }
    return {};
}

QString GameEnded(bool bySignal, int number, bool soon, bool holdsRunning,
                  const RefusalFacts& facts) {
    QString text = bySignal || number == 0
                       ? QStringLiteral("游戏已退出。")
                       : QStringLiteral("游戏已退出（退出状态 %1）。").arg(number);
    if (soon)
        text += QStringLiteral("\n它刚启动就退出了：请在终端里直接运行同一个游戏命令，"
                               "看看它为什么不能运行。");
    // Under Yama a process reaches only its own descendants; root holds the capability that
    // reaches every process.
    const bool reachesOthers = facts.windows || facts.ptraceScope < 1 || facts.root;
    const QString stopKey =
        QLatin1String(velmor::hotkeys::KeyText(velmor::hotkeys::Hotkey::StopAll));
    if (holdsRunning && reachesOthers)
        text += QStringLiteral("\n还在保持的数值没有停下：游戏再次启动后，它们会继续写入游戏。"
                               "要全部停下，请按 ") +
                stopKey + QStringLiteral("。");
    else if (holdsRunning)
        text += QStringLiteral("\n还在保持的数值没有停下；要全部停下，请按 ") + stopKey +
                QStringLiteral("。");
    if (reachesOthers)
        text += QStringLiteral("\n游戏再次启动后，Velmor 会自己找到它。");
    else
        text += QStringLiteral("\n要再修改游戏，请关闭 Velmor，再通过 Velmor 启动游戏：\n") +
                RunCommand;
    return text;
}

QString NoGame(const RefusalFacts& facts) {
    const QString what = QStringLiteral("没有找到游戏：Velmor 修改标题为“TKS”的游戏窗口的程序。\n");
    if (facts.windows)
        return what + QStringLiteral("请先启动游戏，再打开这一页。");
    return what + QStringLiteral("请先启动游戏，或者通过 Velmor 启动它：\n") + RunCommand;
}

} // namespace velmor::notices

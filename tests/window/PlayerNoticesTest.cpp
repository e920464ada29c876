// The notices' words: each names what happened and a way out that works in that case, with the
// exact command where Velmor knows it, and no way out that cannot work there.

#include "window/PlayerNotices.h"

#include <QtTest>

using mdlvr::OpenRefusal;
using velmor::notices::RefusalFacts;
namespace notices = velmor::notices;

// The two tables hold phrases a notice must contain and phrases it must not, so the wording around
// them can change freely. A new way out in a notice needs its phrase in both kinds of list:
// required where it works, barred where it cannot.
class PlayerNoticesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before refusal() and then runs refusal() once per row. Column names and
    // types must match the QFETCH lines there, and each row streams its values in column order.
    void refusal_data() {
        QTest::addColumn<OpenRefusal>("cause");
        QTest::addColumn<RefusalFacts>("facts");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("never");
        const QString run = notices::RunCommand;
        const QString sysctl0 = QStringLiteral("sudo sysctl kernel.yama.ptrace_scope=0");
        const QString sudoVelmor = QStringLiteral("sudo velmor");
        // Fills RefusalFacts by position: Windows or not, the Yama scope, root or not. A scope of
        // -1 stands for a system without Yama.
        auto onLinux = [](int scope, bool root = false) {
            return RefusalFacts{false, scope, root};
        };
        QTest::newRow("scope 1: start it through Velmor, or lower the scope")
            << OpenRefusal::AccessDenied << onLinux(1) << QStringList{run, sysctl0}
            << QStringList{sudoVelmor};
        // Under scope 2 a child is no easier to reach: first back to 1.
        QTest::newRow("scope 2: back to 1, then through Velmor")
            << OpenRefusal::AccessDenied << onLinux(2)
            << QStringList{QStringLiteral("sudo sysctl kernel.yama.ptrace_scope=1"), run}
            << QStringList{sysctl0};
        // Yama refuses to leave scope 3 until the next boot, so the bare prefix "sudo sysctl" is
        // barred, which rules out the command with any value.
        QTest::newRow("scope 3: only a reboot helps")
            << OpenRefusal::AccessDenied << onLinux(3)
            << QStringList{QStringLiteral("/etc/sysctl.d/"), QStringLiteral("重新开机")}
            << QStringList{QStringLiteral("sudo sysctl")};
        QTest::newRow("no Yama: through Velmor, or sudo")
            << OpenRefusal::AccessDenied << onLinux(-1) << QStringList{run, sudoVelmor}
            << QStringList{QStringLiteral("ptrace_scope")};
        // Differs from the row above only in root: sudo gives nothing to a process that already
        // has it, so that way out moves from required to barred.
        QTest::newRow("no Yama, already root") << OpenRefusal::AccessDenied << onLinux(-1, true)
                                               << QStringList{run} << QStringList{sudoVelmor};
        QTest::newRow("Windows: an elevated game")
            << OpenRefusal::AccessDenied << RefusalFacts{true, -1, false}
            << QStringList{QStringLiteral("以管理员身份运行 Velmor")}
            << QStringList{QStringLiteral("--run"), QStringLiteral("sudo")};
        // Same facts as the first row, another cause. Lowering the Yama scope does not lift the
        // kernel's check that both processes belong to one user, so sysctl0 turns from required to
        // barred.
        QTest::newRow("another user's game")
            << OpenRefusal::OtherUser << onLinux(1)
            << QStringList{QStringLiteral("另一个用户"), QStringLiteral("你自己"), run}
            << QStringList{sysctl0};
        QTest::newRow("another user's game, under sudo")
            << OpenRefusal::OtherUser << onLinux(1, true)
            << QStringList{QStringLiteral("运行 sudo 的用户")} << QStringList{sysctl0};
        // No permission helps when the process is the wrong one, so the bare word "sudo" bars both
        // the sysctl and the velmor command.
        QTest::newRow("not the game")
            << OpenRefusal::NotTheGame << onLinux(1)
            << QStringList{QStringLiteral("不是本游戏"), QStringLiteral("关闭这个窗口")}
            << QStringList{run, QStringLiteral("sudo")};
    }
    void refusal() {
        QFETCH(OpenRefusal, cause);
        QFETCH(RefusalFacts, facts);
        QFETCH(QStringList, says);
        QFETCH(QStringList, never);
        const QString text = notices::Refusal(cause, facts);
        // QVERIFY2 leaves the function at the first miss, so a row reports one phrase at a time.
        // An empty phrase would pass here and fail in the loop below, since every string contains
        // the empty one.
        for (const QString& s : says)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in: ") + text));
        for (const QString& s : never)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" in: ") + text));
    }
    void noRefusalNoNotice() { QVERIFY(notices::Refusal(OpenRefusal::None, {}).isEmpty()); }

    // The game's end: no signal's number, the holds' truth, and the way back only where it is
    // the only one.
    void gameEnded_data() {
        // The number is a signal's when bySignal is true, otherwise the exit status. Only the
        // first line is compared whole; says and never are searched in the entire text.
        QTest::addColumn<bool>("bySignal");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("soon");
        QTest::addColumn<bool>("holds");
        QTest::addColumn<RefusalFacts>("facts");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("never");
        const QString run = notices::RunCommand;
        const QString stop = QStringLiteral("Ctrl+Alt+S");
        const QString again = QStringLiteral("游戏再次启动后，它们会继续写入游戏");
        const QString finds = QStringLiteral("Velmor 会自己找到它");
        const RefusalFacts noYama{false, -1, false};
        const RefusalFacts scope1{false, 1, false};
        const RefusalFacts scope1Root{false, 1, true};
        QTest::newRow("status 3, at once")
            << false << 3 << true << false << noYama << "游戏已退出（退出状态 3）。"
            << QStringList{QStringLiteral("终端"), finds} << QStringList{run, stop};
        QTest::newRow("status 0, later, no hold")
            << false << 0 << false << false << noYama << "游戏已退出。" << QStringList{finds}
            << QStringList{QStringLiteral("终端"), QStringLiteral("状态"), run, stop};
        // The barred "15" covers the whole notice, so no other sentence may contain those digits
        // either.
        QTest::newRow("killed: no number, holds go on into the next game")
            << true << 15 << false << true << noYama << "游戏已退出。"
            << QStringList{again, stop, finds}
            << QStringList{QStringLiteral("15"), QStringLiteral("信号"), run};
        // Under scope 1 a game started on its own stays out of reach, so promising to find it or
        // to go on writing would be false; only the run command is left.
        QTest::newRow("Yama scope 1: only a game started through Velmor")
            << true << 9 << false << true << scope1 << "游戏已退出。" << QStringList{stop, run}
            << QStringList{again, finds, QStringLiteral("9")};
        QTest::newRow("Yama scope 1 as root: reaches any game")
            << false << 0 << false << true << scope1Root << "游戏已退出。"
            << QStringList{again, stop, finds} << QStringList{run};
    }
    void gameEnded() {
        QFETCH(bool, bySignal);
        QFETCH(int, number);
        QFETCH(bool, soon);
        QFETCH(bool, holds);
        QFETCH(RefusalFacts, facts);
        QFETCH(QString, first);
        QFETCH(QStringList, says);
        QFETCH(QStringList, never);
        const QString text = notices::GameEnded(bySignal, number, soon, holds, facts);
        // Takes everything before the first line break, or the whole text if there is none. The
        // match is exact: a status 0 added to "游戏已退出。" would fail.
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), first);
        for (const QString& s : says)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in: ") + text));
        for (const QString& s : never)
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" in: ") + text));
    }

    // How to start the game, per platform.
    void noGame() {
        const QString linux = notices::NoGame(RefusalFacts{false, 1, false});
        QVERIFY(linux.contains(notices::RunCommand));
        const QString windows = notices::NoGame(RefusalFacts{true, -1, false});
        QVERIFY(windows.contains(QStringLiteral("请先启动游戏")));
        QVERIFY(!windows.contains(QStringLiteral("--run")));
    }
};

// Runs on a QCoreApplication, without a display, which is enough while the notices are plain
// strings; a test that creates widgets needs QTEST_MAIN.
QTEST_GUILESS_MAIN(PlayerNoticesTest)
#include "PlayerNoticesTest.moc"

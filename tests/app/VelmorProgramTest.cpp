// The velmor program itself, started as a user starts it: --help and --version; --run starting
// the stand-in game as Velmor's child, which Velmor then edits through its window, and which
// outlives Velmor's exit by its exit button, while a game that ends leaves Velmor open and no
// zombie behind; a command that cannot be started, and --run refused under sudo; under sudo the
// window as the user and only the Qt-free link service as root, a plugin named on the command
// line loaded by the user only; and a copy of velmor given a capability, which refuses to start
// before Qt loads anything. Needs an X display.

#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "link/Spawned.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fstream>
#include <unistd.h>
#include <string>

#ifndef VELMOR_PATH
#error "VELMOR_PATH must name the velmor program"
#endif

using velmor::test::Spawned;
namespace L = mdlvr::layout;

namespace {

const QString Velmor = QStringLiteral(VELMOR_PATH);
const QString Sim = QStringLiteral(TKS_SIM_PATH);

// The parent pid and state letter from /proc/PID/stat; parent 0 when the process is gone.
std::pair<pid_t, char> ParentAndState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(stat, all))
        return {0, '?'};
    const std::size_t close = all.rfind(')');
    char state = '?';
    int parent = 0;
    std::sscanf(all.c_str() + close + 1, " %c %d", &state, &parent);
    return {parent, state};
}

// The visible window titled "Velmor修改器" of the given process, by xdotool; empty when none
// in time.
QString VelmorWindow(pid_t pid, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    mdlvr::LinuxProcessBackend lookup([](const mdlvr::RefusedProcess&) {});
    while (clock.elapsed() < timeoutMs) {
        if (lookup.FindWindowProcess("Velmor修改器") == static_cast<std::uint32_t>(pid)) {
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                           QStringLiteral("^Velmor")});
            xdotool.waitForFinished(5000);
            const QString id = QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
            if (!id.isEmpty() && !id.contains(QLatin1Char('\n')))
                return id;
        }
        QThread::msleep(50);
    }
    return {};
}

// Clicks at a point of Velmor's window, in its own pixels. The window is looked up afresh for
// every click: it may be made anew once its browser joins. It is raised first: the click goes
// to whatever window lies on top there, and tests running beside this one show theirs on the
// same display.
bool Click(pid_t velmor, int x, int y) {
    const QString window = VelmorWindow(velmor);
    return !window.isEmpty() &&
           QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("windowraise"), window,
                              QStringLiteral("mousemove"), QStringLiteral("--sync"),
                              QStringLiteral("--window"), window, QString::number(x),
                              QString::number(y), QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

// "ruid euid suid fsuid / rgid egid sgid fsgid" of a process, from its status file.
QByteArray IdsOf(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    QByteArray uids, gids;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:"))
            uids = line.mid(4).simplified();
        else if (line.startsWith("Gid:"))
            gids = line.mid(4).simplified();
    }
    return uids + " / " + gids;
}

QByteArray Maps(pid_t pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Money as the game holds it, asked through the game's own protocol.
quint32 Money(Spawned& game) {
    const QByteArray reply =
        game.command(QStringLiteral("get 0x%1 2").arg(L::Money, 0, 16).toLatin1());
    return reply.startsWith("ok ") ? reply.mid(3).toUInt() : 0xFFFFFFFFu;
}

} // namespace

class VelmorProgramTest : public QObject {
    Q_OBJECT

    // In a sanitizer build: Qt WebEngine's own library (not built here) frees one of its objects
    // with a mismatched size when the browser goes; that report would fail Velmor's exit.
    const QStringList onX{QStringLiteral("QT_QPA_PLATFORM=xcb"),
                          QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS") +
                              QStringLiteral(":new_delete_type_mismatch=0")};

private slots:
    void helpAndVersion() {
        Spawned version({Velmor, QStringLiteral("--version")});
        QCOMPARE(version.readLine(), QByteArray("velmor " VELMOR_VERSION));
        QCOMPARE(version.wait(), 0);
        Spawned help({Velmor, QStringLiteral("--help")});
        QByteArray text;
        for (QByteArray line = help.readLine(); !line.isNull(); line = help.readLine(2000))
            text += line + '\n';
        QCOMPARE(help.wait(), 0);
        QVERIFY2(text.contains("velmor [QT OPTIONS] --run -- COMMAND [ARGS...]"), text.constData());
        QVERIFY2(text.contains("Usage: velmor [QT OPTIONS]\n"), text.constData());
    }

    // Exits before any window with one line; 127 as a shell gives for a missing command.
    void commandThatCannotStart() {
        Spawned velmor({Velmor, QStringLiteral("--run"), QStringLiteral("--"),
                        QStringLiteral("/nonexistent/tks-game"), QStringLiteral("--fast")},
                       onX);
        QCOMPARE(velmor.wait(), 127);
        QCOMPARE(velmor.errors(), QByteArray("velmor: cannot start the game /nonexistent/tks-game: "
                                             "No such file or directory\n"));
    }

    // Without a display Qt could not show the window: --run says so before it starts the game,
    // which would otherwise be left behind when Velmor fails. A display that does not run is
    // refused the same way.
    void runWithoutDisplayStartsNothing_data() {
        QTest::addColumn<QString>("display"); // empty: DISPLAY unset
        QTest::newRow("no DISPLAY") << QString();
        QTest::newRow("a display that does not run") << QStringLiteral(":64999");
    }
    void runWithoutDisplayStartsNothing() {
        QFETCH(QString, display);
        const QString marker = QDir::temp().filePath(QStringLiteral("velmor-run-without-display"));
        QFile::remove(marker);
        QStringList command{QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("DISPLAY"),
                            QStringLiteral("-u"), QStringLiteral("QT_QPA_PLATFORM")};
        if (!display.isEmpty())
            command << QStringLiteral("DISPLAY=") + display;
        Spawned velmor(command + QStringList{Velmor, QStringLiteral("--run"), QStringLiteral("--"),
                                             QStringLiteral("touch"), marker});
        QCOMPARE(velmor.wait(), 1);
        const QByteArray errors = velmor.errors();
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(errors.contains("the game was not started"), errors.constData());
        QVERIFY(!QFile::exists(marker));
    }

    // Root through sudo: --run would start the game as root, so it is refused, and nothing starts.
    void runUnderSudoRefused() {
        if (::geteuid() != 0)
            QSKIP("needs root, as velmor run through sudo has");
        const QString marker = QDir::temp().filePath(QStringLiteral("velmor-run-under-sudo"));
        QFile::remove(marker);
        Spawned velmor({Velmor, QStringLiteral("--run"), QStringLiteral("--"), QStringLiteral("touch"),
                        marker},
                       onX + QStringList{QStringLiteral("SUDO_UID=65534")});
        QCOMPARE(velmor.wait(), 1);
        const QByteArray errors = velmor.errors();
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(errors.startsWith("velmor: --run under sudo or pkexec would start the game as root"),
                 errors.constData());
        QVERIFY(!QFile::exists(marker));
    }

    void runEditsTheGameAndLeavesItRunning() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("no X display: run under an X server with DISPLAY set");
        Spawned velmor({Velmor, QStringLiteral("--run"), QStringLiteral("--"), Sim,
                        QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--quit-on-eof")},
                       onX);
        // The game speaks on the standard output it inherited from Velmor.
        const QByteArray ready = velmor.readLine();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const pid_t game = ready.mid(6).toInt();
        QCOMPARE(ParentAndState(game).first, velmor.pid());
        // A session of its own: the terminal's Ctrl+C and hang-up are Velmor's, not the game's.
        QCOMPARE(::getsid(game), game);
        QVERIFY(::getsid(velmor.pid()) != game);
        QVERIFY(Money(velmor) != 30000);

        QVERIFY2(!VelmorWindow(velmor.pid()).isEmpty(), "Velmor's window did not appear");
        // 屬性修改, then 全能 and 保存: money is written at once. A click that went to a window
        // being replaced is lost, so the sequence is tried again until the save shows.
        for (int attempt = 0; attempt < 4 && Money(velmor) != 30000; ++attempt) {
            Click(velmor.pid(), 360, 36);
            Click(velmor.pid(), 280, 53);
            Click(velmor.pid(), 280, 28);
            for (int i = 0; i < 20 && Money(velmor) != 30000; ++i)
                QThread::msleep(100);
        }
        QCOMPARE(Money(velmor), 30000u);

        // The exit button ends Velmor; the game goes on, and still answers.
        for (int attempt = 0; attempt < 4 && velmor.wait(2000) != 0; ++attempt)
            Click(velmor.pid(), 360, 228);
        QCOMPARE(velmor.wait(), 0);
        QVERIFY(::kill(game, 0) == 0);
        QVERIFY(ParentAndState(game).first != velmor.pid());
        QCOMPARE(Money(velmor), 30000u);
        QCOMPARE(velmor.command("quit"), QByteArray("ok"));
    }

    void gameEndingLeavesVelmorOpen() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("no X display: run under an X server with DISPLAY set");
        Spawned velmor({Velmor, QStringLiteral("--run"), QStringLiteral("--"), Sim,
                        QStringLiteral("--quit-on-eof")},
                       onX);
        const QByteArray ready = velmor.readLine();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const pid_t game = ready.mid(6).toInt();
        QVERIFY(!VelmorWindow(velmor.pid()).isEmpty());
        QCOMPARE(velmor.command("quit"), QByteArray("ok"));
        // Reaped, not left a zombie: the pid is gone altogether.
        QTRY_COMPARE_WITH_TIMEOUT(ParentAndState(game).first, pid_t(0), 5000);
        QVERIFY(velmor.running());
        QCOMPARE(mdlvr::LinuxProcessBackend([](const mdlvr::RefusedProcess&) {}).FindWindowProcess("Velmor修改器"),
                 static_cast<std::uint32_t>(velmor.pid()));
        for (int attempt = 0; attempt < 4 && velmor.wait(2000) != 0; ++attempt)
            Click(velmor.pid(), 360, 228);
        QCOMPARE(velmor.wait(), 0);
        // How it ended is said besides the notice in the window.
        const QByteArray errors = velmor.errors();
        QVERIFY2(errors.contains("velmor: the game (pid " + QByteArray::number(game) +
                                 ") ended with status 0\n"),
                 errors.constData());
    }

    // A command that starts but cannot run the game ends at once: Velmor stays open and says
    // how it ended.
    void gameEndingAtOnceLeavesVelmorOpen() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("no X display: run under an X server with DISPLAY set");
        Spawned velmor({Velmor, QStringLiteral("--run"), QStringLiteral("--"), QStringLiteral("sh"),
                        QStringLiteral("-c"), QStringLiteral("exit 53")},
                       onX);
        QVERIFY(!VelmorWindow(velmor.pid()).isEmpty());
        QThread::msleep(500);
        QVERIFY(velmor.running());
        for (int attempt = 0; attempt < 4 && velmor.wait(2000) != 0; ++attempt)
            Click(velmor.pid(), 360, 228);
        QCOMPARE(velmor.wait(), 0);
        const QByteArray errors = velmor.errors();
        QVERIFY2(errors.contains(") ended with status 53\n"), errors.constData());
    }

    // Root through sudo by "nobody": the window runs as nobody, and the root process that sudo
    // started is the link service, with no Qt library mapped. The editors still write the
    // user's game, through the service; the exit button ends both, with the window's status.
    void sudoRunsOnlyTheLinkAsRoot() {
        if (::geteuid() != 0)
            QSKIP("needs root, as velmor run through sudo has");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("no X display: run under an X server with DISPLAY set");
        const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                   QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                   QStringLiteral("--")};
        Spawned game(asNobody + QStringList{Sim, QStringLiteral("--quit-on-eof")},
                     {QStringLiteral("QT_QPA_PLATFORM=xcb")});
        const QByteArray ready = game.readLine();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        Spawned velmor({Velmor}, onX + QStringList{QStringLiteral("SUDO_UID=65534")});

        // The window's owner, as the X server knows it.
        mdlvr::LinuxProcessBackend lookup([](const mdlvr::RefusedProcess&) {});
        pid_t window = 0;
        for (int i = 0; i < 400 && window == 0; ++i) {
            window = static_cast<pid_t>(lookup.FindWindowProcess("Velmor修改器"));
            if (window == 0)
                QThread::msleep(50);
        }
        QVERIFY2(window != 0, "Velmor's window did not appear");
        QVERIFY(window != velmor.pid());
        QCOMPARE(ParentAndState(window).first, velmor.pid());
        QCOMPARE(IdsOf(window), QByteArray("65534 65534 65534 65534 / 65534 65534 65534 65534"));
        QCOMPARE(IdsOf(velmor.pid()).left(8), QByteArray("0 0 0 0 "));
        QVERIFY(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(velmor.pid()))
                    .endsWith(QLatin1String("/velmor-link-service")));
        QVERIFY(!Maps(velmor.pid()).isEmpty());
        QVERIFY2(!Maps(velmor.pid()).contains("libQt6"), "a Qt library is mapped in the root process");
        QVERIFY(Maps(window).contains("libQt6Widgets")); // the check above can see Qt

        QVERIFY(!VelmorWindow(window).isEmpty());
        for (int attempt = 0; attempt < 4 && Money(game) != 30000; ++attempt) {
            Click(window, 360, 36);
            Click(window, 280, 53);
            Click(window, 280, 28);
            for (int i = 0; i < 20 && Money(game) != 30000; ++i)
                QThread::msleep(100);
        }
        QCOMPARE(Money(game), 30000u);
        for (int attempt = 0; attempt < 4 && velmor.wait(2000) != 0; ++attempt)
            Click(window, 360, 228);
        QCOMPARE(velmor.wait(), 0);
        QCOMPARE(ParentAndState(window).first, pid_t(0));
        const QByteArray errors = velmor.errors();
        QVERIFY2(errors.startsWith("velmor: the window runs as user nobody (uid 65534); only the "
                                   "game link runs as root"),
                 errors.constData());
        QCOMPARE(game.command("quit"), QByteArray("ok"));
    }

    // Under sudo a platform plugin named on the command line is the window's to load, as the
    // user: it is loaded (and Qt gives up on it), but never by root.
    void sudoLoadsNamedPluginsOnlyAsTheUser() {
        if (::geteuid() != 0)
            QSKIP("needs root, as velmor run through sudo has");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        QVERIFY(QFile::copy(QStringLiteral(EVIL_PLUGIN_PATH), dir.filePath(QStringLiteral("libevil.so"))));
        Spawned velmor({Velmor, QStringLiteral("-platformpluginpath"), dir.path(),
                        QStringLiteral("-platform"), QStringLiteral("evil")},
                       onX + QStringList{QStringLiteral("SUDO_UID=65534")});
        QVERIFY(velmor.wait() != 0); // no such platform after all
        QFile loaded(dir.filePath(QStringLiteral("loaded-by")));
        QVERIFY2(loaded.open(QIODevice::ReadOnly), "the plugin was never loaded: the check proves nothing");
        QCOMPARE(loaded.readAll(), QByteArray("65534 65534\n"));
    }

    // A copy of velmor with a file capability, started by "nobody": it refuses with its line,
    // before Qt has looked for a single plugin. The same copy without the capability runs.
    void capabilityRefused() {
        if (::geteuid() != 0)
            QSKIP("needs root to give a program a capability and to start it as another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther));
        const QString copy = dir.filePath(QStringLiteral("velmor"));
        QVERIFY(QFile::copy(Velmor, copy));
        const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                   QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                                   QStringLiteral("--")};
        {
            Spawned plain(asNobody + QStringList{copy, QStringLiteral("--version")});
            QCOMPARE(plain.readLine(), QByteArray("velmor " VELMOR_VERSION));
            QCOMPARE(plain.wait(), 0);
        }
        QCOMPARE(QProcess::execute(QStringLiteral("setcap"),
                                   {QStringLiteral("cap_sys_ptrace+ep"), copy}),
                 0);
        Spawned refused(asNobody + QStringList{copy},
                        {QStringLiteral("QT_DEBUG_PLUGINS=1"), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                         QStringLiteral("QT_PLUGIN_PATH=") + dir.path()});
        QCOMPARE(refused.wait(), 1);
        const QByteArray errors = refused.errors();
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(errors.startsWith("velmor: refusing to start with rights its user does not have"),
                 errors.constData());
        QVERIFY2(errors.contains("velmor --run -- <game command>"), errors.constData());
        QVERIFY(!errors.contains("QFactoryLoader"));
    }
};

QTEST_GUILESS_MAIN(VelmorProgramTest)
#include "VelmorProgramTest.moc"

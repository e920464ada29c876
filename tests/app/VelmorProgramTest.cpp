// The velmor program itself, started as a user starts it: --help and --version; --run starting
// the stand-in game as Velmor's child, which Velmor then edits through its window, and which
// outlives Velmor's exit by its exit button, while a game that ends leaves Velmor open and no
// zombie behind; a command that cannot be started, and --run refused under sudo; under sudo the
// window as the user and only the Qt-free link service as root, a plugin named on the command
// line loaded by the user only, no Qt library in a root process before or after the split, no
// cookie of another file sent anywhere and no file the user names opened by root; a copy of the
// install with a symbolic link or a folder others may write on the way, which runs nothing; the
// window program refusing descriptors that are not what they are said to be; and a copy of
// velmor given a capability, which refuses to start before Qt loads anything. Needs an X display.

#include "FakeXServer.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "link/Spawned.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

#ifndef VELMOR_PATH
#error "VELMOR_PATH must name the velmor program"
#endif

using velmor::test::Spawned;
namespace L = mdlvr::layout;

namespace {

const QString Velmor = QStringLiteral(VELMOR_PATH);
const QString Window = QStringLiteral(VELMOR_WINDOW_PATH);
const QString Service = QStringLiteral(VELMOR_SERVICE_PATH);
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
                             {QStringLiteral("windowraise"), window, QStringLiteral("mousemove"),
                              QStringLiteral("--sync"), QStringLiteral("--window"), window,
                              QString::number(x), QString::number(y), QStringLiteral("click"),
                              QStringLiteral("1")}) == 0;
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

// The environment a process was started with (its execve's), one entry a line.
QByteArrayList EnvironmentOf(pid_t pid) {
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList entries = environ.readAll().split('\0');
    entries.removeAll(QByteArray());
    return entries;
}

// Every process whose parent is `pid`.
QList<pid_t> ChildrenOf(pid_t pid) {
    QList<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t p = static_cast<pid_t>(entry.toInt(&number));
        if (number && ParentAndState(p).first == pid)
            children << p;
    }
    return children;
}

// An X authority file with one entry, for every address of display `number`.
QByteArray AuthorityFile(int number, const QByteArray& cookie) {
    auto counted = [](const QByteArray& b) {
        return QByteArray(1, char(b.size() >> 8)) + char(b.size() & 0xFF) + b;
    };
    return QByteArray("\xFF\xFF", 2) + counted({}) + counted(QByteArray::number(number)) +
           counted("MIT-MAGIC-COOKIE-1") + counted(cookie);
}

// A copy of the installed layout, bin/velmor with lib/velmor/velmor-window and
// lib/velmor/velmor-link-service beside it, in folders only root or this user may change.
bool CopyInstall(const QString& base) {
    QDir root(base);
    return root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("lib/velmor")) &&
           QFile::copy(Velmor, root.filePath(QStringLiteral("bin/velmor"))) &&
           QFile::copy(Window, root.filePath(QStringLiteral("lib/velmor/velmor-window"))) &&
           QFile::copy(Service, root.filePath(QStringLiteral("lib/velmor/velmor-link-service")));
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
        Spawned velmor({Velmor, QStringLiteral("--run"), QStringLiteral("--"),
                        QStringLiteral("touch"), marker},
                       onX + QStringList{QStringLiteral("SUDO_UID=65534")});
        QCOMPARE(velmor.wait(), 1);
        const QByteArray errors = velmor.errors();
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(
            errors.startsWith("velmor: --run under sudo or pkexec would start the game as root"),
            errors.constData());
        QVERIFY(!QFile::exists(marker));
    }

    void runEditsTheGameAndLeavesItRunning() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("no X display: run under an X server with DISPLAY set");
        Spawned velmor({Velmor, QStringLiteral("--run"), QStringLiteral("--"), Sim,
                        QStringLiteral("--seed"), QStringLiteral("7"),
                        QStringLiteral("--quit-on-eof")},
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
        QCOMPARE(mdlvr::LinuxProcessBackend([](const mdlvr::RefusedProcess&) {
                 }).FindWindowProcess("Velmor修改器"),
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

    // The launcher runs the window program and the link service only from a tree that only root
    // or its owner may change, and runs nothing when a symbolic link or a folder others may
    // write lies on the way: one line, and no window. Under sudo the same holds for the service
    // (here the user has put the id program there, which would have run as root).
    void unsafeInstallRunsNothing_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sudo");
        QTest::addColumn<QString>("refusal"); // after the copy's folder; empty: the window runs
        const QString window = QStringLiteral("velmor: refusing to start the window program: ");
        const QString service =
            QStringLiteral("velmor: refusing to run the link service as root: ");
        QTest::newRow("as installed, whatever the environment names") << "" << false << "";
        QTest::newRow("the window program a symbolic link")
            << "link lib/velmor/velmor-window" << false
            << window + "%1/lib/velmor/velmor-window is a symbolic link; reinstall Velmor";
        QTest::newRow("lib/velmor anyone may write")
            << "chmod lib/velmor" << false
            << window + "%1/lib/velmor may be changed by others than root and the program's owner; "
                        "reinstall Velmor";
        QTest::newRow("lib a symbolic link")
            << "link lib" << false
            << window + "%1/lib is a symbolic link or no folder; reinstall Velmor";
        QTest::newRow("under sudo, the link service a symbolic link")
            << "link lib/velmor/velmor-link-service" << true
            << service + "%1/lib/velmor/velmor-link-service is a symbolic link; reinstall Velmor";
        QTest::newRow("under sudo, the user's own program as the link service")
            << "id lib/velmor/velmor-link-service" << true
            << service + "%1/lib/velmor/velmor-link-service may be changed by others than root and "
                         "the program's owner; reinstall Velmor";
    }
    void unsafeInstallRunsNothing() {
        QFETCH(QString, change);
        QFETCH(bool, sudo);
        QFETCH(QString, refusal);
        if (sudo && ::geteuid() != 0)
            QSKIP("needs root, as velmor run through sudo has");
        QTemporaryDir base;
        QVERIFY(base.isValid());
        QVERIFY(CopyInstall(base.path()));
        const QString target = base.filePath(change.section(QLatin1Char(' '), 1));
        if (change.startsWith(QLatin1String("link"))) {
            QVERIFY(QFile::rename(target, target + QStringLiteral(".real")));
            QVERIFY(QFile::link(target + QStringLiteral(".real"), target));
        } else if (change.startsWith(QLatin1String("chmod"))) {
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0777), 0);
        } else if (change.startsWith(QLatin1String("id"))) {
            QVERIFY(QFile::remove(target));
            QVERIFY(QFile::copy(QStringLiteral("/usr/bin/id"), target));
            QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        }
        QTemporaryDir runtime; // a runtime folder of its own: no other Velmor is seen there
        QVERIFY(runtime.isValid());
        QStringList env{QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                        QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path(),
                        // Descriptors named by the user's environment are not handed on.
                        QStringLiteral("VELMOR_LINK_SOCKET=0"),
                        QStringLiteral("VELMOR_GAME_PIDFD=1")};
        if (sudo)
            env << QStringLiteral("SUDO_UID=65534");
        Spawned velmor({base.filePath(QStringLiteral("bin/velmor"))}, env);
        if (refusal.isEmpty()) {
            const QString window = base.filePath(QStringLiteral("lib/velmor/velmor-window"));
            QTRY_COMPARE_WITH_TIMEOUT(
                QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(velmor.pid())), window,
                10000);
            QThread::msleep(300);
            QVERIFY(velmor.running()); // the window runs; the Spawned ends it
            return;
        }
        QCOMPARE(velmor.wait(), 1);
        QCOMPARE(QString::fromLocal8Bit(velmor.errors()),
                 refusal.arg(base.path()) + QLatin1Char('\n'));
        QVERIFY(velmor.readLine(200).isEmpty()); // id printed nothing: it never ran
    }

    // The window program takes from its environment only what is what it says: a descriptor that
    // is no link socket, one that is no pidfd of a child of its own, and a start as root for
    // another user without the launcher are each refused with one line, before any window.
    void windowProgramTakesNothingOnTrust_data() {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("refusal");
        const QString socket = QStringLiteral("velmor: VELMOR_LINK_SOCKET names no link socket; "
                                              "start Velmor with the velmor command\n");
        const QString game = QStringLiteral("velmor: VELMOR_GAME_PIDFD names no game started by "
                                            "Velmor; start Velmor with the velmor command\n");
        QTest::newRow("a pipe as the link socket")
            << QStringList{QStringLiteral("VELMOR_LINK_SOCKET=0")} << socket;
        QTest::newRow("no number as the link socket")
            << QStringList{QStringLiteral("VELMOR_LINK_SOCKET=3x")} << socket;
        QTest::newRow("a closed descriptor as the link socket")
            << QStringList{QStringLiteral("VELMOR_LINK_SOCKET=900")} << socket;
        QTest::newRow("a pipe as the game")
            << QStringList{QStringLiteral("VELMOR_GAME_PIDFD=1")} << game;
        QTest::newRow("a pidfd of a process that is not its child")
            << QStringList{QStringLiteral("VELMOR_GAME_PIDFD=pidfd")} << game;
        QTest::newRow("root for another user, without the launcher")
            << QStringList{QStringLiteral("SUDO_UID=65534")}
            << QStringLiteral(
                   "velmor: the window does not run as root for another user; start Velmor with "
                   "the velmor command (under sudo it runs the window as you)\n");
    }
    void windowProgramTakesNothingOnTrust() {
        QFETCH(QStringList, env);
        QFETCH(QString, refusal);
        if (env.first().startsWith(QLatin1String("SUDO_UID")) && ::geteuid() != 0)
            QSKIP("needs root, as velmor run through sudo has");
        int pidfd = -1;
        if (env.first().endsWith(QLatin1String("=pidfd"))) {
            // Inherited by the window program: a pidfd of the test itself, its parent.
            pidfd = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
            QVERIFY(pidfd >= 0);
            env.first().replace(QLatin1String("pidfd"), QString::number(pidfd));
        }
        Spawned window({Window}, env + QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        if (pidfd >= 0)
            ::close(pidfd);
        QCOMPARE(window.wait(), 1);
        QCOMPARE(QString::fromLocal8Bit(window.errors()), refusal);
    }

    // Under sudo the root side opens nothing and dials nothing the user names: with DISPLAY or
    // -display naming a server of the user's making and XAUTHORITY naming another user's cookie
    // (a file only root may read), that cookie never reaches the server; the window, as the user,
    // cannot read it and connects without one. A FIFO as XAUTHORITY is never opened by root (it
    // would hang there): nobody ever reads it, and Velmor ends by itself.
    void sudoSendsNoCookieOfAnotherFile_data() {
        QTest::addColumn<bool>("onCommandLine"); // -display, else DISPLAY
        QTest::addColumn<bool>("fifo");
        QTest::newRow("DISPLAY names the address") << false << false;
        QTest::newRow("-display names the address") << true << false;
        QTest::newRow("a FIFO as the authority file") << false << true;
    }
    void sudoSendsNoCookieOfAnotherFile() {
        QFETCH(bool, onCommandLine);
        QFETCH(bool, fifo);
        if (::geteuid() != 0)
            QSKIP("needs root, as velmor run through sudo has");
        velmor::test::FakeXServer server;
        QVERIFY(server.display() >= 0);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        const QString authority = dir.filePath(QStringLiteral("bobs-Xauthority"));
        const QByteArray cookie("0123456789abcdef");
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(authority).constData(), 0600), 0);
        } else {
            QFile file(authority);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(AuthorityFile(server.display(), cookie));
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
            // The server writes down what a reader of that file sends: the check can see it.
            const QByteArray before = qgetenv("XAUTHORITY");
            qputenv("XAUTHORITY", QFile::encodeName(authority));
            xcb_disconnect(xcb_connect(server.name().constData(), nullptr));
            qputenv("XAUTHORITY", before);
            QTRY_VERIFY(server.seen().contains({QByteArray("MIT-MAGIC-COOKIE-1"), cookie}));
        }
        const qsizetype before = server.seen().size();
        QStringList argv{Velmor};
        QStringList env{QStringLiteral("SUDO_UID=65534"), QStringLiteral("XAUTHORITY=") + authority,
                        QStringLiteral("QT_QPA_PLATFORM=xcb")};
        if (onCommandLine)
            argv << QStringLiteral("-display") << QString::fromLatin1(server.name());
        else
            env << QStringLiteral("DISPLAY=") + QString::fromLatin1(server.name());
        Spawned velmor(argv, env);
        // Whoever opens the FIFO to read it would make this open succeed.
        QElapsedTimer clock;
        clock.start();
        bool ended = false, fifoRead = false;
        while (!ended && clock.elapsed() < 20000) {
            ended = !velmor.running();
            if (fifo) {
                const int w = ::open(QFile::encodeName(authority).constData(),
                                     O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                fifoRead = fifoRead || w >= 0 || errno != ENXIO;
                if (w >= 0)
                    ::close(w);
            }
            QThread::msleep(10);
        }
        QVERIFY2(ended, "velmor did not end without its display");
        QVERIFY(!fifoRead);
        const QList<velmor::test::FakeXServer::Authority> seen = server.seen().mid(before);
        // The window did try, as the user, and no connection carried the cookie.
        const QByteArray errors = velmor.errors();
        QVERIFY2(!seen.isEmpty(), errors.constData());
        for (const auto& [name, data] : seen)
            QVERIFY2(data != cookie && data.isEmpty(), name.constData());
        QVERIFY2(errors.contains("velmor: the window runs as user nobody"), errors.constData());
    }

    // Under sudo no Qt library is ever mapped in a process that has root: the launcher before its
    // fork (held there by its standard error, a pipe kept full until the test has looked), the
    // service it becomes after it, and the window's child of the fork, which has the launcher's
    // image until it drops root and executes the window program. The window, as the user, shows
    // the environment it was started with: none of root's.
    void sudoMapsNoQtAsRoot() {
        if (::geteuid() != 0)
            QSKIP("needs root, as velmor run through sudo has");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("no X display: run under an X server with DISPLAY set");
        int err[2];
        QCOMPARE(::pipe2(err, O_CLOEXEC), 0);
        QCOMPARE(::fcntl(err[1], F_SETFL, O_NONBLOCK), 0);
        const QByteArray fill(4096, 'x');
        while (::write(err[1], fill.constData(), static_cast<std::size_t>(fill.size())) > 0) {
        }
        QCOMPARE(::fcntl(err[1], F_SETFL, 0), 0); // full, and the launcher's write blocks
        QCOMPARE(::fcntl(err[0], F_SETFL, O_NONBLOCK), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const QByteArray velmorPath = QFile::encodeName(Velmor);
        char* argv[] = {const_cast<char*>(velmorPath.constData()), nullptr};
        QByteArrayList vars{"SUDO_UID=65534",
                            "PATH=/usr/bin:/bin",
                            "HOME=/root",
                            "QT_QPA_PLATFORM=xcb",
                            "QT_PLUGIN_PATH=/nonexistent/plugins",
                            "LD_LIBRARY_PATH=/nonexistent/lib",
                            "ROOTS_OWN=kept by sudo -E",
                            "LANG=C.UTF-8",
                            "DISPLAY=" + qgetenv("DISPLAY")};
        std::vector<char*> envp;
        for (QByteArray& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        QCOMPARE(::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(err[1]);
        auto drain = [&] {
            char chunk[4096];
            while (::read(err[0], chunk, sizeof chunk) > 0) {
            }
        };
        auto end = qScopeGuard([&] {
            ::kill(pid, SIGTERM);
            for (int i = 0; i < 200 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
                drain();
                QThread::msleep(20);
            }
            ::close(err[0]);
        });

        // Before the fork: the launcher, root, waits to say who the window runs as.
        QTRY_COMPARE(ParentAndState(pid).second, 'S');
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)),
                 QFileInfo(Velmor).canonicalFilePath());
        QVERIFY(ChildrenOf(pid).isEmpty());
        QCOMPARE(IdsOf(pid).left(8), QByteArray("0 0 0 0 "));
        const QByteArray launcherMaps = Maps(pid);
        QVERIFY(launcherMaps.contains("libc.so")); // the check can see libraries
        QVERIFY2(!launcherMaps.contains("libQt"), launcherMaps.constData());
        QVERIFY2(!launcherMaps.contains("libxcb"), "the launcher dials no X server as root");

        // After it: the service in the launcher's place, the window as nobody below it.
        pid_t window = 0;
        for (int i = 0; i < 500 && window == 0; ++i) {
            drain();
            for (pid_t child : ChildrenOf(pid))
                if (Maps(child).contains("libQt6Widgets"))
                    window = child;
            QThread::msleep(20);
        }
        QVERIFY2(window != 0, "the window program did not start");
        QCOMPARE(IdsOf(window), QByteArray("65534 65534 65534 65534 / 65534 65534 65534 65534"));
        QVERIFY(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))
                    .endsWith(QLatin1String("/velmor-link-service")));
        QCOMPARE(IdsOf(pid).left(8), QByteArray("0 0 0 0 "));
        const QByteArray serviceMaps = Maps(pid);
        QVERIFY(serviceMaps.contains("libc.so"));
        QVERIFY2(!serviceMaps.contains("libQt"), serviceMaps.constData());
        // Nothing names it a display, an authority file or a home to read one from.
        QCOMPARE(EnvironmentOf(pid), QByteArrayList{"PATH=/usr/local/bin:/usr/bin:/bin"});
        // Every other process below it runs as the user.
        for (pid_t child : ChildrenOf(pid))
            QVERIFY2(IdsOf(child).startsWith("65534 "), IdsOf(child).constData());

        // The window's environment is the clean one: none of what root's had beyond it.
        const QByteArrayList env = EnvironmentOf(window);
        QVERIFY(!env.isEmpty());
        const QByteArrayList allowed{"HOME",    "USER", "LOGNAME",         "PATH",
                                     "DISPLAY", "LANG", "XDG_RUNTIME_DIR", "VELMOR_LINK_SOCKET"};
        for (const QByteArray& entry : env)
            QVERIFY2(allowed.contains(entry.left(entry.indexOf('='))), entry.constData());
        QVERIFY(env.contains("USER=nobody"));
        QVERIFY(!env.contains("HOME=/root"));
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
                                   QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral("--")};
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
        QVERIFY2(!Maps(velmor.pid()).contains("libQt6"),
                 "a Qt library is mapped in the root process");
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
        QVERIFY(QFile::copy(QStringLiteral(EVIL_PLUGIN_PATH),
                            dir.filePath(QStringLiteral("libevil.so"))));
        Spawned velmor({Velmor, QStringLiteral("-platformpluginpath"), dir.path(),
                        QStringLiteral("-platform"), QStringLiteral("evil")},
                       onX + QStringList{QStringLiteral("SUDO_UID=65534")});
        QVERIFY(velmor.wait() != 0); // no such platform after all
        QFile loaded(dir.filePath(QStringLiteral("loaded-by")));
        QVERIFY2(loaded.open(QIODevice::ReadOnly),
                 "the plugin was never loaded: the check proves nothing");
        QCOMPARE(loaded.readAll(), QByteArray("65534 65534\n"));
    }

    // A copy of velmor with a file capability, started by "nobody": it refuses with its line,
    // before Qt has looked for a single plugin. The same copy without the capability runs.
    void capabilityRefused() {
        if (::geteuid() != 0)
            QSKIP("needs root to give a program a capability and to start it as another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QFile::setPermissions(
            dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QString copy = dir.filePath(QStringLiteral("velmor"));
        QVERIFY(QFile::copy(Velmor, copy));
        const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                   QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral("--")};
        {
            Spawned plain(asNobody + QStringList{copy, QStringLiteral("--version")});
            QCOMPARE(plain.readLine(), QByteArray("velmor " VELMOR_VERSION));
            QCOMPARE(plain.wait(), 0);
        }
        QCOMPARE(QProcess::execute(QStringLiteral("setcap"),
                                   {QStringLiteral("cap_sys_ptrace+ep"), copy}),
                 0);
        Spawned refused(asNobody + QStringList{copy},
                        {QStringLiteral("QT_DEBUG_PLUGINS=1"),
                         QStringLiteral("QT_QPA_PLATFORM=offscreen"),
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

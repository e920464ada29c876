// What runs before the window: the refusal of a program given rights, naming the remedy for
// the way it got them; the display --run checks before it starts anything; how the game
// started by --run ended, as the window is told; and the runtime folder Qt is given.

#include "app/GameStarter.h"

#include "app/RuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope, putting the old value back after.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvironmentVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Waits until the game has ended and been reaped; false after five seconds.
bool Reap(mdlvr::StartedGame& game) {
    for (int i = 0; i < 500; ++i) {
        if (mdlvr::ReapGame(game))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

class GameStarterTest : public QObject {
    Q_OBJECT
private slots:
    void elevatedRefusal_data() {
        QTest::addColumn<bool>("setUid");
        QTest::addColumn<bool>("setGid");
        QTest::addColumn<QString>("remedy");
        QTest::newRow("set-user-id") << true << false << "(sudo chmod u-s /opt/v/velmor)";
        QTest::newRow("set-group-id") << false << true << "(sudo chmod g-s /opt/v/velmor)";
        QTest::newRow("both") << true << true << "(sudo chmod ug-s /opt/v/velmor)";
        QTest::newRow("a file capability") << false << false << "(sudo setcap -r /opt/v/velmor)";
    }
    // The remedy fits the cause: setcap -r does nothing to a set-user-id copy.
    void elevatedRefusal() {
        QFETCH(bool, setUid);
        QFETCH(bool, setGid);
        QFETCH(QString, remedy);
        const QString line = QString::fromStdString(
            mdlvr::ElevatedStartRefusal(true, setUid, setGid, "/opt/v/velmor"));
        QVERIFY2(line.startsWith("velmor: refusing to start with rights its user does not have"),
                 qPrintable(line));
        QVERIFY2(line.contains(remedy), qPrintable(line));
        QVERIFY(line.contains("velmor --run -- <game command>"));
        QVERIFY(!line.contains('\n'));
        QVERIFY(mdlvr::ElevatedStartRefusal(false, setUid, setGid, "/opt/v/velmor").empty());
    }

    void displayRefusal_data() {
        QTest::addColumn<QByteArray>("platform"); // QT_QPA_PLATFORM, empty: unset
        QTest::addColumn<QByteArray>("display");  // DISPLAY, empty: unset
        QTest::addColumn<QString>("option");      // -display
        QTest::addColumn<QString>("says");        // part of the refusal, empty: none
        QTest::newRow("no DISPLAY")
            << QByteArray() << QByteArray() << QString() << "DISPLAY is not set";
        QTest::newRow("a display that does not run")
            << QByteArray() << QByteArray(":64999") << QString()
            << "cannot open the display :64999";
        QTest::newRow("-display over DISPLAY")
            << QByteArray("xcb") << QByteArray(":64998") << QString(":64997")
            << "cannot open the display :64997";
        QTest::newRow("offscreen needs none")
            << QByteArray("offscreen") << QByteArray() << QString() << QString();
    }
    void displayRefusal() {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QString, option);
        QFETCH(QString, says);
        EnvironmentVariable p("QT_QPA_PLATFORM",
                              platform.isEmpty() ? nullptr : platform.constData());
        EnvironmentVariable d("DISPLAY", display.isEmpty() ? nullptr : display.constData());
        const QString line = QString::fromStdString(mdlvr::DisplayRefusal(option.toStdString()));
        if (says.isEmpty()) {
            QVERIFY2(line.isEmpty(), qPrintable(line));
            return;
        }
        QVERIFY2(line.contains(says), qPrintable(line));
        QVERIFY(line.contains("the game was not started"));
        QVERIFY(!line.contains('\n'));
    }

    void gameEnd_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("bySignal");
        QTest::addColumn<int>("number");
        QTest::newRow("status 3") << "exit 3" << false << 3;
        QTest::newRow("status 0") << "exit 0" << false << 0;
        QTest::newRow("killed") << "kill -9 $$" << true << int(SIGKILL);
    }
    // The game's end is collected once and told once, with how it ended; right after the start
    // it counts as soon.
    void gameEnd() {
        QFETCH(QString, script);
        QFETCH(bool, bySignal);
        QFETCH(int, number);
        mdlvr::StartedGame game = mdlvr::StartGame({"sh", "-c", script.toStdString()});
        QVERIFY(game.started());
        int told = 0;
        mdlvr::GameEnd end;
        game.whenEnded = [&](const mdlvr::GameEnd& e) {
            ++told;
            end = e;
        };
        QVERIFY(Reap(game));
        QCOMPARE(told, 1);
        QCOMPARE(end.bySignal, bySignal);
        QCOMPARE(end.number, number);
        QVERIFY(end.soon);
        QVERIFY(!mdlvr::ReapGame(game));
        QCOMPARE(told, 1);
    }
    void gameEndLaterIsNotSoon() {
        mdlvr::StartedGame game = mdlvr::StartGame({"true"});
        QVERIFY(game.started());
        game.startedAt -= mdlvr::EndedSoon; // as if it had run that long
        std::optional<mdlvr::GameEnd> end;
        game.whenEnded = [&](const mdlvr::GameEnd& e) { end = e; };
        QVERIFY(Reap(game));
        QVERIFY(end && !end->soon && end->number == 0);
    }

    void runtimeDir_data() {
        QTest::addColumn<int>("session");    // mode of /run/user/UID, 0: none
        QTest::addColumn<int>("own");        // mode of TMP/runtime-USER, 0: none
        QTest::addColumn<QString>("chosen"); // "session", "own" or "" (none)
        QTest::addColumn<int>("ownAfter");   // mode of TMP/runtime-USER afterwards, 0: none
        QTest::newRow("the session's") << 0700 << 0 << "session" << 0;
        QTest::newRow("none: Qt's own, made private") << 0 << 0 << "own" << 0700;
        QTest::newRow("Qt's own there already") << 0 << 0700 << "own" << 0700;
        QTest::newRow("session folder open to others") << 0755 << 0 << "own" << 0700;
        QTest::newRow("own folder open to others: not taken") << 0 << 0755 << "" << 0755;
    }
    void runtimeDir() {
        QFETCH(int, session);
        QFETCH(int, own);
        QFETCH(QString, chosen);
        QFETCH(int, ownAfter);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const uid_t uid = ::geteuid();
        const QString run = root.filePath("run"), temp = root.filePath("tmp");
        QVERIFY(QDir().mkpath(run) && QDir().mkpath(temp));
        const QString sessionDir = run + "/" + QString::number(uid);
        const QString ownDir = temp + "/runtime-someone";
        for (const auto& [path, mode] : {std::pair{sessionDir, session}, std::pair{ownDir, own}}) {
            if (mode != 0) {
                QVERIFY(QDir().mkdir(path));
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
            }
        }
        const std::string dir =
            mdlvr::RuntimeDirFor(uid, "someone", run.toStdString(), temp.toStdString());
        QCOMPARE(QString::fromStdString(dir), chosen == "session" ? sessionDir
                                              : chosen == "own"   ? ownDir
                                                                  : QString());
        struct stat st {};
        const bool there = ::stat(QFile::encodeName(ownDir).constData(), &st) == 0;
        QCOMPARE(there ? int(st.st_mode & 07777) : 0, ownAfter);
    }
    // Another user's folder of that name is never taken (root can make one to try).
    void runtimeDirOfAnotherUser() {
        if (::geteuid() != 0)
            QSKIP("needs root to give a folder to another user");
        QTemporaryDir root;
        const QString ownDir = root.filePath("runtime-someone");
        QVERIFY(QDir().mkdir(ownDir));
        QCOMPARE(::chmod(QFile::encodeName(ownDir).constData(), 0700), 0);
        QCOMPARE(::chown(QFile::encodeName(ownDir).constData(), 65534, 65534), 0);
        QVERIFY(mdlvr::RuntimeDirFor(0, "someone", root.filePath("run").toStdString(),
                                     root.path().toStdString())
                    .empty());
    }
};

QTEST_GUILESS_MAIN(GameStarterTest)
#include "GameStarterTest.moc"

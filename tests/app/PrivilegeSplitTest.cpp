// The window's environment after the split under sudo or pkexec: only what a desktop program
// of the user needs, taken from the environment Velmor was started with; nothing sudo kept
// (a desktop name that picks a platform theme, Qt's plugin paths, preloads) reaches it.

#include "app/PrivilegeSplit.h"

#include <QTest>
#include <algorithm>

using namespace mdlvr;

// Passes made-up environments to UserEnvironment and compares the whole list it returns, so a
// variable too many fails just as one missing does. Each row gives the starting environment, the
// display option and the runtime folder, and lists only the entries expected beyond the four that
// the test adds for every user. Nothing here reads or changes the process's real environment, so
// the rows need no root and no clean-up.
class PrivilegeSplitTest : public QObject {
    Q_OBJECT

private slots:
    void userEnvironment_data() {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QString>("display");      // from the command line
        QTest::addColumn<QString>("runtimeDir");   // the user's, when it exists
        QTest::addColumn<QStringList>("expected"); // beyond HOME, USER, LOGNAME and PATH
        // HOME and PATH are among these on purpose: the result has both names, but with the user's
        // own values, so a copied entry would show up as a wrong or second one.
        const QStringList sudoKept{QStringLiteral("XDG_CURRENT_DESKTOP=GNOME"),
                                   QStringLiteral("QT_PLUGIN_PATH=/home/u/evil"),
                                   QStringLiteral("QT_QPA_PLATFORMTHEME=gtk3"),
                                   QStringLiteral("LD_PRELOAD=/home/u/evil.so"),
                                   QStringLiteral("GTK_MODULES=evil"),
                                   QStringLiteral("HOME=/root"),
                                   QStringLiteral("PATH=/home/u/bin"),
                                   QStringLiteral("SUDO_UID=1000"),
                                   QStringLiteral("TERM=xterm")};
        // The runtime folder in the result comes from the third column, as the starting
        // environment has no XDG_RUNTIME_DIR.
        QTest::newRow("sudo's environment: the display, authority and language only")
            << sudoKept + QStringList{QStringLiteral("DISPLAY=:0"),
                                      QStringLiteral("XAUTHORITY=/run/user/1000/gdm/Xauthority"),
                                      QStringLiteral("LANG=zh_CN.UTF-8"),
                                      QStringLiteral("LC_TIME=C"), QStringLiteral("LANGUAGE=zh_CN")}
            << QString() << QStringLiteral("/run/user/1000")
            << QStringList{QStringLiteral("DISPLAY=:0"),
                           QStringLiteral("XAUTHORITY=/run/user/1000/gdm/Xauthority"),
                           QStringLiteral("LANG=zh_CN.UTF-8"),
                           QStringLiteral("LC_TIME=C"),
                           QStringLiteral("LANGUAGE=zh_CN"),
                           QStringLiteral("XDG_RUNTIME_DIR=/run/user/1000")};
        // One DISPLAY entry is expected: :7 replaces :0 and is not added beside it. The empty
        // runtime folder gives no XDG_RUNTIME_DIR at all.
        QTest::newRow("-display wins over DISPLAY; no runtime folder")
            << QStringList{QStringLiteral("DISPLAY=:0")} << QStringLiteral(":7") << QString()
            << QStringList{QStringLiteral("DISPLAY=:7")};
        // With nothing to take over, just the four fixed entries are left, and no empty DISPLAY=
        // appears.
        QTest::newRow("pkexec's empty environment")
            << QStringList{} << QString() << QString() << QStringList{};
        QTest::newRow("a runtime folder named by the environment is not taken")
            << QStringList{QStringLiteral("XDG_RUNTIME_DIR=/tmp/evil")} << QString() << QString()
            << QStringList{};
    }
    void userEnvironment() {
        QFETCH(QStringList, current);
        QFETCH(QString, display);
        QFETCH(QString, runtimeDir);
        QFETCH(QStringList, expected);
        std::vector<std::string> env;
        for (const QString& e : current)
            env.push_back(e.toStdString());
        // The name and home given here come back in the HOME, USER and LOGNAME entries wanted
        // below, so they have to change together.
        const TargetUser user{1000, 1000, "alice", "/home/alice"};
        const std::vector<std::string> got =
            UserEnvironment(user, env, display.toStdString(), runtimeDir.toStdString());
        QStringList all;
        for (const std::string& e : got)
            all << QString::fromStdString(e);
        // PATH is a fixed list, the same whatever PATH the row starts with.
        QStringList want{QStringLiteral("HOME=/home/alice"), QStringLiteral("USER=alice"),
                         QStringLiteral("LOGNAME=alice"),
                         QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin")};
        want += expected;
        // Sorting both sides leaves the order of the entries open, while a duplicate still fails
        // because the lists then differ in length.
        all.sort();
        want.sort();
        QCOMPARE(all, want);
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(PrivilegeSplitTest)
#include "PrivilegeSplitTest.moc"

// Velmor's command line as a table: what it does, the game command of --run, the display Qt is
// told to use, and how many arguments Qt gets (never the game's).

#include "app/CommandLine.h"

#include <QTest>
#include <vector>

using mdlvr::CommandLine;
using Action = CommandLine::Action;

// Feeds argument lists to the command line parser as a C argv and compares the result with what
// each row expects. Qt Test calls parse() once for every row that parse_data() adds. The two are
// tied only by the column names, which QFETCH looks up as strings at run time, so a renamed column
// has to change in both. Rows share no state, so their order is free. The usage and version texts
// are checked apart from the table.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("game");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("qtArgc");
        const int show = int(Action::Show), help = int(Action::Help),
                  version = int(Action::Version), error = int(Action::Error);
        QTest::newRow("nothing") << QStringList{} << show << QStringList{} << QString() << 1;
        // The count includes the program name: velmor plus four arguments gives 5.
        QTest::newRow("Qt's options are Qt's")
            << QStringList{"-style", "fusion", "-platform", "xcb"} << show << QStringList{}
            << QString() << 5;
        // The display is read out but its two arguments stay in Qt's count, so velmor, -display
        // and :3 make 3.
        QTest::newRow("-display") << QStringList{"-display", ":3"} << show << QStringList{}
                                  << QString(":3") << 3;
        QTest::newRow("--display")
            << QStringList{"--display", ":4"} << show << QStringList{} << QString(":4") << 3;
        QTest::newRow("--run -- with the game's own options")
            << QStringList{"--run", "--", "wine", "game.exe", "-display", ":9", "--help"} << show
            << QStringList{"wine", "game.exe", "-display", ":9", "--help"} << QString() << 1;
        // The first word after --run is then the command itself, and --drain after it still goes
        // to the game.
        QTest::newRow("--run without --") << QStringList{"--run", "tks-sim", "--drain"} << show
                                          << QStringList{"tks-sim", "--drain"} << QString() << 1;
        QTest::newRow("Qt's options before --run")
            << QStringList{"-display", ":2", "--run", "--", "game"} << show << QStringList{"game"}
            << QString(":2") << 3;
        // An option's value is consumed before --run is looked for, so no game results and all
        // three arguments count.
        QTest::newRow("a display named --run is a display")
            << QStringList{"-display", "--run"} << show << QStringList{} << QString("--run") << 3;
        QTest::newRow("the game's -- is the game's")
            << QStringList{"--run", "--", "game", "--", "x"} << show
            << QStringList{"game", "--", "x"} << QString() << 1;
        QTest::newRow("--run with no command")
            << QStringList{"--run", "--"} << error << QStringList{} << QString() << 1;
        QTest::newRow("--run last")
            << QStringList{"--run"} << error << QStringList{} << QString() << 1;
        QTest::newRow("--help") << QStringList{"--help"} << help << QStringList{} << QString() << 2;
        QTest::newRow("-h") << QStringList{"-h"} << help << QStringList{} << QString() << 2;
        QTest::newRow("--version")
            << QStringList{"--version"} << version << QStringList{} << QString() << 2;
        QTest::newRow("--help wins over --version")
            << QStringList{"--version", "--help"} << help << QStringList{} << QString() << 3;
        // Help does not stop the parse: the game is still collected, and Qt's count ends before
        // --run, at velmor and --help.
        QTest::newRow("--help with --run") << QStringList{"--help", "--run", "--", "game"} << help
                                           << QStringList{"game"} << QString() << 2;
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QStringList, game);
        QFETCH(QString, display);
        QFETCH(int, qtArgc);
        // Stands in for argv[0], which is why a row without arguments expects a qtArgc of 1.
        std::vector<QByteArray> bytes{"velmor"};
        for (const QString& a : args)
            bytes.push_back(a.toUtf8());
        // Bare pointers into bytes, which has to stay alive and unchanged until the parse returns.
        // No null pointer ends the array, so the parser may rely on the count only.
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes)
            argv.push_back(b.constData());
        const CommandLine line = mdlvr::ParseCommandLine(int(argv.size()), argv.data());
        QCOMPARE(int(line.action), action);
        QStringList gotGame;
        for (const std::string& g : line.game)
            gotGame << QString::fromStdString(g);
        QCOMPARE(gotGame, game);
        // A row's null QString() equals the empty string an unset display gives, as Qt compares
        // both as equal.
        QCOMPARE(QString::fromStdString(line.display), display);
        QCOMPARE(line.qtArgc, qtArgc);
        // An error text is there exactly when the action is Error; any other action has to leave
        // it empty.
        QCOMPARE(line.error.empty(), action != int(Action::Error));
    }

    void usageNamesBothForms() {
        const std::string usage = mdlvr::Usage();
        QVERIFY(usage.find("Usage: velmor [QT OPTIONS]\n") != std::string::npos);
        QVERIFY(usage.find("velmor [QT OPTIONS] --run -- COMMAND [ARGS...]\n") !=
                std::string::npos);
        QVERIFY(usage.find("velmor --run -- %command%") != std::string::npos);
        QCOMPARE(mdlvr::VersionLine(), std::string("velmor " VELMOR_VERSION "\n"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"

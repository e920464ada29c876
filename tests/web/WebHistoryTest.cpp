// The web panel's history without any widget or engine: each row is a walk through the home
// page, pages, links and notices, with what the page area and the address box show after each
// step. A small model of the engine's own history stands in for the engine.

#include "web/WebHistory.h"

#include <QStringList>
#include <QtTest>
#include <string>
#include <vector>

using velmor::web::WebHistory;

namespace {

// Drives a WebHistory through scripted walks and compares, after each step, what it says is on
// screen. Each row is a list of steps that walk() splits into a command and an expected text. A
// command calls the history as the panel would and, where a page loads, also moves EngineModel,
// whose entry count and index the history gets as its only view of the engine. The history answers
// back and forward with a Step, which walk() then carries out on the model. All steps of a row
// share one history and one model, so their order matters.
const std::string Home = "首页";

// The engine's history as an engine keeps it: a load drops the entries ahead of the current one.
struct EngineModel {
    // The current entry is entries[index], and index is -1 as long as nothing has been loaded.
    std::vector<std::string> entries;
    int index = -1;
    WebHistory::Engine now() const { return {int(entries.size()), index}; }
    void load(const std::string& address) {
        // With A and B loaded and index 0, loading C cuts the list to A, appends C and leaves
        // index 1. On an empty model index + 1 is 0, so the resize does nothing.
        entries.resize(std::size_t(index + 1));
        entries.push_back(address);
        ++index;
    }
};

// These names are what the rows spell before the bar, so renaming one means changing the rows as
// well. The switch has no default, which lets a compiler with that warning on point out a new
// Step; a value outside the enum gives "?".
const char* StepName(WebHistory::Step s) {
    switch (s) {
    case WebHistory::Step::None:
        return "None";
    case WebHistory::Step::ShowHome:
        return "ShowHome";
    case WebHistory::Step::ShowPage:
        return "ShowPage";
    case WebHistory::Step::ShowNotice:
        return "ShowNotice";
    case WebHistory::Step::EngineBack:
        return "EngineBack";
    case WebHistory::Step::EngineForward:
        return "EngineForward";
    }
    return "?";
}

QString Shown(const WebHistory& h) {
    static const char* names[] = {"home", "page", "notice"};
    // The value of showing() is used as an index into names, so the array must keep the order of
    // the Showing enumerators.
    QString s =
        QString::fromLatin1(names[int(h.showing())]) + u' ' + QString::fromStdString(h.address());
    // The failed mark and the notice text are added only when they apply, giving "page A failed"
    // or "notice x about x".
    if (h.pageFailed())
        s += QStringLiteral(" failed");
    if (h.showing() == WebHistory::Showing::Notice)
        s += u' ' + QString::fromStdString(h.noticeText());
    return s;
}

} // namespace

class WebHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
};

// Each step is "command => expected". Commands: home (the home page shown), open X (a page the
// panel loads), link X (the page's own link), blank (the page makes itself blank), fail X (a
// page the panel loads that cannot be reached), notice X (a notice about X), back, forward.
// Expected: what the page area shows and the address box says, after "STEP |" for ← and →.
void WebHistoryTest::walk_data() {
    // webHome makes walk() give the history a web address as home page; the other rows start from
    // the built-in one.
    QTest::addColumn<bool>("webHome");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("home → page → back → forward")
        << false
        << QStringList{"home => home 首页", "open A => page A", "back => ShowHome | home 首页",
                       "forward => ShowPage | page A", "forward => None | page A"};
    QTest::newRow("back on the home page with nothing beside it does nothing")
        << false
        << QStringList{"home => home 首页", "back => None | home 首页",
                       "forward => None | home 首页"};
    // The home page is not an engine entry. After A and B the index is 1; the first back moves it
    // to 0, the second shows the home page and leaves it at 0. So the first forward only uncovers
    // A, and the next one moves the engine to B.
    QTest::newRow("back through the pages, from the first one to the home page")
        << false
        << QStringList{"home => home 首页",
                       "open A => page A",
                       "open B => page B",
                       "back => EngineBack | page A",
                       "back => ShowHome | home 首页",
                       "forward => ShowPage | page A",
                       "forward => EngineForward | page B",
                       "forward => None | page B"};
    QTest::newRow("a page's own link is in the engine's history")
        << false
        << QStringList{"home => home 首页", "open A => page A", "link B => page B",
                       "back => EngineBack | page A", "forward => EngineForward | page B"};
    // Opening C from the home page leaves the engine holding A and C, as A was its current entry.
    // Back from C must still give the home page and not A, so the history has to remember at which
    // engine entry the pages now begin.
    QTest::newRow("a page opened from the home page starts the pages afresh")
        << false
        << QStringList{"home => home 首页",
                       "open A => page A",
                       "open B => page B",
                       "back => EngineBack | page A",
                       "back => ShowHome | home 首页",
                       "open C => page C",
                       "back => ShowHome | home 首页",
                       "forward => ShowPage | page C",
                       "forward => None | page C"};
    QTest::newRow("the home page typed from a page: the pages stay ahead of it")
        << false
        << QStringList{"home => home 首页", "open A => page A", "home => home 首页",
                       "forward => ShowPage | page A", "back => ShowHome | home 首页"};
    QTest::newRow("a notice over the home page, one step deep")
        << false
        << QStringList{"home => home 首页",
                       "notice x => notice x about x",
                       "back => ShowHome | home 首页",
                       "forward => ShowNotice | notice x about x",
                       "forward => None | notice x about x",
                       "back => ShowHome | home 首页",
                       "back => None | home 首页",
                       "forward => None | home 首页"};
    // A notice covers the page without touching the engine, so going back is ShowPage and not
    // EngineBack.
    QTest::newRow("a notice over a page: back shows the page as it was")
        << false
        << QStringList{"home => home 首页",
                       "open A => page A",
                       "notice x => notice x about x",
                       "back => ShowPage | page A",
                       "forward => ShowNotice | notice x about x",
                       "back => ShowPage | page A",
                       "back => ShowHome | home 首页",
                       "forward => ShowPage | page A",
                       "forward => None | page A"};
    // The notice leaves no place of its own in the order: the engine holds A and B, and back from
    // B goes straight to A.
    QTest::newRow("a page opened from a notice follows the page the notice covered")
        << false
        << QStringList{"home => home 首页",
                       "open A => page A",
                       "notice x => notice x about x",
                       "open B => page B",
                       "back => EngineBack | page A",
                       "back => ShowHome | home 首页"};
    // The notice drops A from the way forward, though the engine still holds it. B then becomes
    // engine entry 1, and back from it must reach the home page, not A.
    QTest::newRow("a notice over the home page takes the place of the pages ahead")
        << false
        << QStringList{"home => home 首页",
                       "open A => page A",
                       "back => ShowHome | home 首页",
                       "notice x => notice x about x",
                       "back => ShowHome | home 首页",
                       "forward => ShowNotice | notice x about x",
                       "open B => page B",
                       "back => ShowHome | home 首页",
                       "forward => ShowPage | page B",
                       "forward => None | page B"};
    // The link to B ends the notice's place ahead of A, so forward has nothing left to show.
    QTest::newRow("a notice left behind is forgotten when the page moves on")
        << false
        << QStringList{
               "home => home 首页",          "open A => page A", "notice x => notice x about x",
               "back => ShowPage | page A",  "link B => page B", "forward => None | page B",
               "back => EngineBack | page A"};
    QTest::newRow("a page making itself blank keeps its address")
        << false
        << QStringList{"home => home 首页", "open A => page A", "blank => page A",
                       "link B => page B",  "blank => page B",  "back => EngineBack | page A"};
    // The failure belongs to the shown page: it survives a trip to the home page, and a fresh load
    // of A by the engine clears it.
    QTest::newRow("an unreachable page, back and forward over it")
        << false
        << QStringList{"home => home 首页",
                       "fail A => page A failed",
                       "back => ShowHome | home 首页",
                       "forward => ShowPage | page A failed",
                       "open B => page B",
                       "back => EngineBack | page A",
                       "fail A => page A failed",
                       "home => home 首页"};
    // Without the engine (or where it may not run) a web address gives a notice each time.
    QTest::newRow("the engine-less build: notices over the home page only")
        << false
        << QStringList{"home => home 首页",
                       "notice http://a/ => notice http://a/ about http://a/",
                       "back => ShowHome | home 首页",
                       "forward => ShowNotice | notice http://a/ about http://a/",
                       "notice mailto:b => notice mailto:b about mailto:b",
                       "back => ShowHome | home 首页",
                       "forward => ShowNotice | notice mailto:b about mailto:b"};
    // Here the first page is the home page, so back stops at engine entry 0 with None instead of
    // showing the built-in page. That page can still be shown on request, with the web pages ahead
    // of it.
    QTest::newRow("a web page as the home page is the engine's first entry")
        << true
        << QStringList{"open http://home/ => page http://home/",
                       "back => None | page http://home/",
                       "open A => page A",
                       "back => EngineBack | page http://home/",
                       "back => None | page http://home/",
                       "forward => EngineForward | page A",
                       "notice x => notice x about x",
                       "back => ShowPage | page A",
                       "home => home 首页",
                       "back => None | home 首页",
                       "forward => ShowPage | page A"};
}

void WebHistoryTest::walk() {
    QFETCH(bool, webHome);
    QFETCH(QStringList, steps);
    WebHistory history(Home, webHome ? "http://home/" : "");
    EngineModel engine;
    for (const QString& step : steps) {
        // The step "back => ShowHome | home 首页" gives the command "back" and the expected text
        // "ShowHome | home 首页".
        const QString command = step.section(QStringLiteral(" => "), 0, 0);
        const QString expected = step.section(QStringLiteral(" => "), 1);
        const QString verb = command.section(u' ', 0, 0);
        const std::string arg = command.section(u' ', 1).toStdString();
        QString got;
        if (verb == QLatin1String("home")) {
            history.homeShown();
        } else if (verb == QLatin1String("open") || verb == QLatin1String("fail")) {
            // The history must be told before the engine loads, because it needs the count and
            // index from before the load changes them.
            history.pageOpening(arg, engine.now());
            engine.load(arg);
            history.pageLoadStarted();
            history.pageMoved(arg, true);
            if (verb == QLatin1String("fail"))
                history.pageLoadFailed(arg);
        } else if (verb == QLatin1String("link")) {
            // A link is the page's own doing, so the history gets no pageOpening call and learns
            // of it only from the load signals.
            engine.load(arg);
            history.pageLoadStarted();
            history.pageMoved(arg, true);
        } else if (verb == QLatin1String("blank")) {
            // The model stays as it is, since a page blanking itself adds no engine entry, and the
            // false flag sets this move apart from a load.
            history.pageMoved("about:blank", false);
        } else if (verb == QLatin1String("notice")) {
            history.noticeShown(arg, "about " + arg);
        } else if (verb == QLatin1String("back") || verb == QLatin1String("forward")) {
            const bool back = verb == QLatin1String("back");
            // The history only decides; the engine has not moved yet when it is asked.
            const WebHistory::Step s =
                back ? history.back(engine.now()) : history.forward(engine.now());
            got = QString::fromLatin1(StepName(s)) + QStringLiteral(" | ");
            // Only these two steps move the engine. The others change what covers the page area,
            // or nothing, and leave the index alone.
            if (s == WebHistory::Step::EngineBack || s == WebHistory::Step::EngineForward) {
                engine.index += back ? -1 : 1;
                // Catches a history that sends the engine past either end, before the index is
                // used to read an entry.
                QVERIFY2(engine.index >= 0 && engine.index < int(engine.entries.size()),
                         qPrintable(step));
                history.pageLoadStarted();
                history.pageMoved(engine.entries[std::size_t(engine.index)], true);
            }
        } else {
            // A misspelt command fails the row instead of passing as a step that did nothing.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        got += Shown(history);
        // The first mismatch ends the row, as later steps build on this state. Both texts go into
        // one arg() call, so a percent sign in a step is not taken for a place marker.
        QVERIFY2(got == expected, qPrintable(QStringLiteral("%1\n   got: %2").arg(step, got)));
    }
}

// No application object is needed, because neither the history nor the model uses events or
// widgets.
QTEST_APPLESS_MAIN(WebHistoryTest)
#include "WebHistoryTest.moc"

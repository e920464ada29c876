// The window: its sizes, the navigation table, the placeholder, where the editors' reads run,
// and the notice that tells why the game's window was found but not attached. Offscreen, on a
// fake game.

#include "window/MainWindow.h"

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "data/StatusCaptions.h"
#include "guides/GuidePanels.h"
#include "items/ItemPanel.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "session/Session.h"
#include "support/FakeGame.h"
#include "support/Keyboard.h"
#include "team/MemberList.h"
#include "team/TeamPanel.h"
#include "ui/ListBox.h"
#include "ui/TypedLengthEdit.h"
#include "web/WebPanel.h"
#include "window/AboutPanel.h"
#include "window/DiagramPicture.h"
#include "window/NoticeBar.h"
#include "window/PlayerNotices.h"
#include "window/UndoControl.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <functional>

using Nav = velmor::MainWindow::Nav;

using velmor::MainWindow;
using velmor::test::FakeGame;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheAboutPanel();
    void hiddenPanelsComeAfterTheFirstPaint();
    void navigation_data();
    void navigation();
    void webPanelGrowsTheWindowAndRestoresIt();
    void statusMarkShowsTheGame();
    void noGameNoticeOnce();
    void panelNoticesReachTheBar();
    void gameEndedNotice();
    void shortNoticeKeepsOneRow();
    void captionSurvivesOtherPanels();
    void editorPanelsReadTheGame_data();
    void editorPanelsReadTheGame();
    void exitClosesTheWindow();
    void memberButtonsFollowTheTeamPanel();
    void emptyingATeamListStopsLaterHolds();
    void refusalNoticeOncePerCause_data();
    void refusalNoticeOncePerCause();
};

namespace {

struct Fixture {
    FakeGame game;
    velmor::Session session{game};
    MainWindow window{session, QStringLiteral("about:blank")};
    Fixture() { window.Form_Load(); }

    // Visibility of the containers in the navigation table's column order.
    QString visibility() const {
        QString s;
        for (QWidget* w :
             {static_cast<QWidget*>(window.itemPanel()),
              static_cast<QWidget*>(window.attributePanel()),
              static_cast<QWidget*>(window.teamPanel()),
              static_cast<QWidget*>(window.generalsGuide()),
              static_cast<QWidget*>(window.aboutPanel()), static_cast<QWidget*>(window.diagram()),
              static_cast<QWidget*>(window.pickupGuide()),
              static_cast<QWidget*>(window.webPanel())})
            s += w->isVisibleTo(const_cast<MainWindow*>(&window)) ? QLatin1Char('1')
                                                                  : QLatin1Char('0');
        return s;
    }
};

// Client sizes: 5910 x 3630 twips, and 5910 x 5630 while the web panel is open. The outer size
// is the client size plus whatever frame the platform draws (offscreen draws one).
const QSize NormalClient(394, 242);
const QSize WebClient(394, 375);

// The client area has the layout's size under the frame offscreen draws, and the user cannot
// resize it.
void VerifyClientSize(const QWidget& window, const QSize& client) {
    QVERIFY(!window.windowHandle()->frameMargins().isNull());
    QCOMPARE(window.size(), client);
    QCOMPARE(window.minimumSize(), client);
    QCOMPARE(window.maximumSize(), client);
}

} // namespace

void MainWindowTest::startsWithTheAboutPanel() {
    Fixture f;
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Velmor修改器"));
    VerifyClientSize(f.window, NormalClient);
    QCOMPARE(f.visibility(), QStringLiteral("00001000"));
    QCOMPARE(f.window.aboutPanel()->geometry(), QRect(16, 8, 297, 225));
    QCOMPARE(f.window.navButton(Nav::Items)->geometry(), QRect(328, 0, 65, 25));
    QCOMPARE(f.window.navButton(Nav::Exit)->geometry(), QRect(328, 216, 65, 25));
    QCOMPARE(f.window.palette().color(QPalette::Window), QColor(Qt::black));
    // The panels beneath the navigation column; the web panel above it, the notice on top.
    const QObjectList order = f.window.children();
    const auto below = [&](QObject* a, QObject* b) { return order.indexOf(a) < order.indexOf(b); };
    QVERIFY(below(f.window.attributePanel(), f.window.navButton(Nav::Items)) &&
            below(f.window.navButton(Nav::Exit), f.window.webPanel()) &&
            below(f.window.webPanel(), f.window.noticeBar()));
    // Nothing reads or writes the game until an editor is opened (the status only looks for its
    // window, and only once the window is on the screen).
    QVERIFY(f.game.log().empty());
    // A fixed size: no maximize button.
    QVERIFY(!(f.window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(f.window.windowFlags() & Qt::WindowCloseButtonHint);
}

// The program builds only the page shown at start before its first paint; the other panels
// come right after it, or with the first click that needs one, and lie where they always did.
void MainWindowTest::hiddenPanelsComeAfterTheFirstPaint() {
    FakeGame game;
    const auto later = MainWindow::Panels::AfterFirstPaint;
    {
        // The web panel is hidden at start too: it comes with the others, above them and the
        // navigation column, beneath the notice, and loads the home page then.
        const QString home = QStringLiteral("qrc:/web/home.html");
        velmor::Session session(game);
        MainWindow window(session, home, nullptr, later);
        QVERIFY(window.aboutPanel() && window.navButton(Nav::Items) && window.noticeBar());
        QVERIFY(!window.attributePanel() && !window.itemPanel() && !window.teamPanel() &&
                !window.diagram() && !window.webPanel());
        // The icon's small sizes go with the window, the large ones after the first paint.
        const auto largest = [&] {
            const QList<QSize> sizes = window.windowIcon().availableSizes();
            return sizes.isEmpty()
                       ? 0
                       : std::max_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
                             return a.width() < b.width();
                         })->width();
        };
        QCOMPARE(largest(), 48);
        window.Form_Load();
        QTRY_VERIFY(window.attributePanel() && window.itemPanel() && window.teamPanel() &&
                    window.generalsGuide() && window.pickupGuide() && window.diagram() &&
                    window.webPanel());
        QVERIFY(window.aboutPanel()->isVisible());
        QVERIFY(!window.webPanel()->isVisible());
        QCOMPARE(largest(), 256);
        QTRY_COMPARE(window.webPanel()->HomeView()->source(), QUrl(home));
        const QObjectList order = window.children();
        const auto below = [&](QWidget* a, QWidget* b) {
            return order.indexOf(a) < order.indexOf(b);
        };
        for (QWidget* panel : {static_cast<QWidget*>(window.attributePanel()),
                               static_cast<QWidget*>(window.diagram())}) {
            QVERIFY(!panel->isVisible());
            for (QWidget* above : {static_cast<QWidget*>(window.navButton(Nav::Items)),
                                   static_cast<QWidget*>(window.webPanel()),
                                   static_cast<QWidget*>(window.noticeBar())})
                QVERIFY(below(panel, above));
        }
        QVERIFY(below(window.navButton(Nav::Exit), window.webPanel()) &&
                below(window.webPanel(), window.noticeBar()));
        // Built once: the next click finds the same panel.
        QWidget* const built = window.attributePanel();
        window.navButton(Nav::Attributes)->click();
        QCOMPARE(window.attributePanel(), built);
        QVERIFY(window.attributePanel()->isVisible() && !window.aboutPanel()->isVisible());
    }
    {
        // A click before the first paint builds them at once and reads the game as always.
        velmor::Session session(game);
        MainWindow window(session, QStringLiteral("about:blank"), nullptr, later);
        const int lookups = game.lookups();
        window.navButton(Nav::Attributes)->click();
        QVERIFY(window.attributePanel() && window.attributePanel()->isVisibleTo(&window));
        QVERIFY(!window.aboutPanel()->isVisibleTo(&window));
        QCOMPARE(game.lookups(), lookups + 1);
    }
    {
        // Built while the web panel covers the rest: nothing covered takes the keyboard.
        velmor::Session session(game);
        MainWindow window(session, QStringLiteral("about:blank"), nullptr, later);
        window.Form_Load();
        window.navButton(Nav::Web)->click();
        QTRY_VERIFY(window.attributePanel());
        QVERIFY(!window.attributePanel()->isEnabled());
        window.webPanel()->closeButton()->click();
        QVERIFY(window.attributePanel()->isEnabled());
    }
}

void MainWindowTest::navigation_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("visible"); // faewp faesx faedw faewj faegy Image3 farwpjsh farwy
    QTest::newRow("items") << "cmdwp"
                           << "物品修改"
                           << "10000000";
    QTest::newRow("attributes") << "cmdsx"
                                << "屬性修改"
                                << "01000000";
    QTest::newRow("team") << "cmddw"
                          << "隊伍修改"
                          << "00100000";
    QTest::newRow("generals") << "cmdwj"
                              << "武将召回"
                              << "00010000";
    QTest::newRow("pick-up") << "cmdzw2"
                             << "物品拣拾"
                             << "00000010";
    QTest::newRow("diagram") << "cmdbg"
                             << "八卦图"
                             << "00000100";
    QTest::newRow("about") << "cmdgy"
                           << "关于"
                           << "00001000";
}

void MainWindowTest::navigation() {
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, visible);
    Fixture f;
    // Start from another panel, so every column of the table is exercised.
    f.window.navButton(Nav::Diagram)->click();
    auto* b = f.window.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    b->click();
    QCOMPARE(f.visibility(), visible);
    VerifyClientSize(f.window, NormalClient);
}

void MainWindowTest::webPanelGrowsTheWindowAndRestoresIt() {
    Fixture f;
    f.window.navButton(Nav::Attributes)->click();
    f.window.navButton(Nav::Web)->click();
    VerifyClientSize(f.window, WebClient);
    QVERIFY(f.window.webPanel()->isVisible());
    // The web panel lies above everything, the navigation column included.
    QCOMPARE(f.window.childAt(f.window.navButton(Nav::Items)->geometry().center()) ==
                 f.window.navButton(Nav::Items),
             false);
    QCOMPARE(f.window.webPanel()->geometry(), QRect(0, 0, 393, 377));
    // The panels underneath keep their visibility, but nothing covered takes the keyboard.
    QCOMPARE(f.visibility(), QStringLiteral("01000001"));
    for (QWidget* covered : {static_cast<QWidget*>(f.window.navButton(Nav::Items)),
                             static_cast<QWidget*>(f.window.navButton(Nav::Exit)),
                             static_cast<QWidget*>(f.window.attributePanel())})
        QVERIFY(!covered->isEnabled());
    QVERIFY(f.window.webPanel()->isEnabled());
    // Esc would press the covered attribute panel's protagonist button: it must not.
    f.game.start();
    const std::size_t reads = f.game.reads().size();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QVERIFY(velmor::test::MakeActive(&f.window));
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QCOMPARE(f.game.reads().size(), reads);

    f.window.webPanel()->closeButton()->click();
    VerifyClientSize(f.window, NormalClient);
    QCOMPARE(f.visibility(), QStringLiteral("01000000"));
    QVERIFY(f.window.navButton(Nav::Items)->isEnabled());
    QVERIFY(f.window.attributePanel()->isEnabled());
    QVERIFY(!f.window.navButton(Nav::GameStatus)->isEnabled());
    // With the web panel closed, Esc reaches the attribute panel again.
    QVERIFY(velmor::test::MakeActive(&f.window));
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QVERIFY(f.game.reads().size() > reads);
}

namespace {
// What a screen reader reads of a widget.
QString Spoken(QWidget* w, QAccessible::Text what = QAccessible::Name) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(what) : QString();
}
} // namespace

// The placeholder shows the game's status and stays disabled: a click does nothing.
void MainWindowTest::statusMarkShowsTheGame() {
    namespace st = velmor::notices::status;
    namespace notices = velmor::notices;
    Fixture f;
    QPushButton* mark = f.window.statusMark();
    QCOMPARE(mark->objectName(), QStringLiteral("cmdzw"));
    QVERIFY(!mark->isEnabled());
    QCOMPARE(mark->text(), st::Looking);
    QCOMPARE(Spoken(mark), st::LookingSaid);
    const QString before = f.visibility();
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(f.visibility(), before);

    // Watched once the window is on the screen, about once a second, and not while hidden.
    QTRY_VERIFY(f.session.statusProbe().isActive());
    QCOMPARE(f.session.statusProbe().interval(), 1000);
    QCOMPARE(mark->text(), st::NotFound);
    QCOMPARE(Spoken(mark), st::NotFoundSaid);
    QCOMPARE(Spoken(mark, QAccessible::Description), notices::NoGame(notices::RefusalFactsHere()));
    // How to start the game, as the notice says it.
    const QString start = notices::NoGame(notices::RefusalFactsHere());
    QVERIFY(mark->toolTip().contains(start.section(QLatin1Char('\n'), -1).toHtmlEscaped()));

    // An editor's attach the team and member reads rely on: no look changes it, and no look
    // reads or writes a byte.
    f.game.start();
    f.window.navButton(Nav::Attributes)->click();
    const mdlvr::ProcessHandle attached = f.session.link().gameProcess();
    QVERIFY(attached != 0);
    const std::size_t accesses = f.game.log().size();
    const int lookups = f.game.lookups();
    struct Step {
        const char* what;
        std::function<void()> make;
        QString text, said;
    };
    const std::vector<Step> steps{
        {"found", [] {}, st::Found, st::FoundSaid},
        {"refused", [&] { f.game.refuseOpen(true, mdlvr::OpenRefusal::OtherUser); }, st::Refused,
         st::RefusedSaid},
        {"ended",
         [&] {
             f.game.refuseOpen(false);
             f.game.stop();
         },
         st::NotFound, st::NotFoundSaid},
        {"started again", [&] { f.game.start(); }, st::Found, st::FoundSaid},
    };
    for (const Step& step : steps) {
        step.make();
        const int handles = f.game.openHandles();
        f.session.probeGame();
        QVERIFY2(mark->text() == step.text, step.what);
        QVERIFY2(Spoken(mark) == step.said, step.what);
        QVERIFY2(f.session.link().gameProcess() == attached, step.what);
        // Its open was closed at once.
        QVERIFY2(f.game.openHandles() == handles, step.what);
    }
    QCOMPARE(f.game.lookups(), lookups + int(steps.size()));
    QCOMPARE(f.game.log().size(), accesses);

    // The refusal's reason is the mark's tooltip, and the notice says it (once per cause).
    f.game.refuseOpen(true, mdlvr::OpenRefusal::NotTheGame);
    f.session.probeGame();
    const QString why =
        notices::Refusal(mdlvr::OpenRefusal::NotTheGame, notices::RefusalFactsHere());
    QCOMPARE(Spoken(mark, QAccessible::Description), why);
    QVERIFY(mark->toolTip().contains(why.section(QLatin1Char('\n'), 0, 0).toHtmlEscaped()));
    QCOMPARE(f.window.noticeBar()->text(), why);

    f.window.hide();
    QVERIFY(!f.session.statusProbe().isActive());
    f.window.show();
    QVERIFY(f.session.statusProbe().isActive());
}

// The first editor opened without a game says how to start it, once a run; with the game
// found, nothing is said.
void MainWindowTest::noGameNoticeOnce() {
    namespace notices = velmor::notices;
    Fixture f;
    velmor::NoticeBar* notice = f.window.noticeBar();
    f.game.start();
    f.window.navButton(Nav::Items)->click();
    QVERIFY(!notice->isVisible());
    f.game.stop();
    f.window.navButton(Nav::Attributes)->click();
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), notices::NoGame(notices::RefusalFactsHere()));
    notice->noticeClose->click();
    for (Nav editor : {Nav::Items, Nav::Team, Nav::Attributes})
        f.window.navButton(editor)->click();
    QVERIFY(!notice->isVisible());
}

// A panel's own notice (the attribute panel's empty team slot, the item panel's cut paste)
// comes to the notice bar.
void MainWindowTest::panelNoticesReachTheBar() {
    Fixture f;
    const QString member = QStringLiteral("队员三的位置是空的");
    emit f.window.attributePanel()->noticeRequested(member);
    QVERIFY(f.window.noticeBar()->isVisible());
    QCOMPARE(f.window.noticeBar()->text(), member);
    const QString item = QStringLiteral("粘贴的数量太长");
    emit f.window.itemPanel()->noticeRequested(item);
    QCOMPARE(f.window.noticeBar()->text(), item);
}

// The undo's offer, shown after every save, takes one row with its buttons beside it; a notice of
// several lines keeps the whole width and has them beneath.
void MainWindowTest::shortNoticeKeepsOneRow() {
    Fixture f;
    velmor::NoticeBar* notice = f.window.noticeBar();
    notice->setUndoOffered(true);
    const auto shown = [&](const QString& text) {
        notice->showText(text);
        notice->layout()->activate();
        const QRect words = notice->noticeText->geometry();
        const QRect button =
            notice->noticeClose->geometry().translated(notice->noticeClose->parentWidget()->pos());
        return std::pair{words, button};
    };
    const auto [offerText, offerButton] = shown(velmor::undotexts::Offered);
    const int offerHeight = notice->height();
    QVERIFY2(offerButton.top() < offerText.bottom() && offerButton.left() > offerText.right(),
             "the buttons stand beside a one-line text");
    QCOMPARE(notice->noticeText->heightForWidth(offerText.width()),
             notice->noticeText->fontMetrics().lineSpacing());
    const auto [longText, longButton] =
        shown(velmor::notices::NoGame(velmor::notices::RefusalFactsHere()));
    QVERIFY2(longButton.top() > longText.bottom(), "the buttons stand beneath a long text");
    QVERIFY(notice->height() > offerHeight);
    QVERIFY(longText.width() > offerText.width());
}

// The game's end while a hold runs: the notice tells what the holds go on doing.
void MainWindowTest::gameEndedNotice() {
    namespace notices = velmor::notices;
    Fixture f;
    f.game.start();
    f.window.navButton(Nav::Attributes)->click();
    f.window.attributePanel()->heldBox(1)->setText(QStringLiteral("500"));
    f.window.attributePanel()->directBox(1)->setText(QStringLiteral("4321"));
    f.window.attributePanel()->cmdsxbc_Click();
    QVERIFY(f.session.holdsRunning());
    QVERIFY(f.window.noticeBar()->noticeUndo->isVisibleTo(f.window.noticeBar()));
    f.game.stop();
    f.session.gameHasEnded(true, 15, false);
    // What was written was written into the game that ended: the notice offers no undo.
    QVERIFY(!f.window.noticeBar()->noticeUndo->isVisibleTo(f.window.noticeBar()));
    QVERIFY(f.window.undo()->history().empty());
    const QString text = f.window.noticeBar()->text();
    QCOMPARE(text, notices::GameEnded(true, 15, false, true, notices::RefusalFactsHere()));
    QVERIFY(text.startsWith(QStringLiteral("游戏已退出")));
    QVERIFY(!text.contains(QStringLiteral("15")));
    QVERIFY(text.contains(QStringLiteral("Ctrl+Alt+S")));
    // The holds go on: they write into the game as soon as it is there again.
    QVERIFY(f.session.holdsRunning());
}

void MainWindowTest::captionSurvivesOtherPanels() {
    Fixture f;
    f.window.navButton(Nav::Items)->click();
    f.window.itemPanel()->setTitle(velmor::captions::ItemAddFailed);
    f.window.navButton(Nav::About)->click();
    f.window.navButton(Nav::Diagram)->click();
    f.window.navButton(Nav::Items)->click();
    QCOMPARE(f.window.itemPanel()->title(), velmor::captions::ItemAddFailed);
}

void MainWindowTest::editorPanelsReadTheGame_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("attaches");
    QTest::newRow("items") << "cmdwp" << true;
    QTest::newRow("attributes") << "cmdsx" << true;
    QTest::newRow("team") << "cmddw" << true;
    QTest::newRow("generals") << "cmdwj" << false;
    QTest::newRow("pick-up") << "cmdzw2" << false;
    QTest::newRow("diagram") << "cmdbg" << false;
    QTest::newRow("about") << "cmdgy" << false;
    QTest::newRow("web") << "cmdwy" << false;
}

void MainWindowTest::editorPanelsReadTheGame() {
    QFETCH(QString, button);
    QFETCH(bool, attaches);
    Fixture f;
    f.game.start();
    f.window.findChild<QPushButton*>(button)->click();
    QCOMPARE(!f.game.reads().empty(), attaches);
    QVERIFY(f.game.writes().empty());
}

void MainWindowTest::exitClosesTheWindow() {
    Fixture f;
    QVERIFY(f.window.isVisible());
    f.window.navButton(Nav::Exit)->click();
    QVERIFY(!f.window.isVisible());
}

namespace {
// Slot 1 holds id 5, slot 2 id 10, the rest are empty.
void SeedTeam(FakeGame& game) {
    namespace L = mdlvr::layout;
    const std::uint32_t ids[] = {5, 10, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int k = 1; k <= L::TeamSlotCount; ++k)
        game.poke(L::TeamSlot(k), ids[k - 1], 2);
    game.poke(L::RecordField(10, L::Field::LifeCur), 630, 2);
}
} // namespace

void MainWindowTest::memberButtonsFollowTheTeamPanel() {
    Fixture f;
    f.game.start();
    SeedTeam(f.game);
    f.window.navButton(Nav::Attributes)->click();
    velmor::AttributePanel* panel = f.window.attributePanel();

    // The member button reads the team back through the team panel and, as slot 2 holds a
    // character there, brings slot 2's save button into place.
    panel->personButton(2)->click();
    QCOMPARE(f.window.teamPanel()->selectedEntry(2), 10);
    QCOMPARE(panel->saveButton(2)->x(), 256);
    QCOMPARE(panel->saveButton(0)->x(), -67);
    QCOMPARE(panel->heldBox(1)->text(), QStringLiteral("630"));

    // An empty slot moves nothing.
    panel->personButton(3)->click();
    QCOMPARE(panel->saveButton(2)->x(), 256);
    QCOMPARE(panel->saveButton(3)->x(), -67);
}

void MainWindowTest::emptyingATeamListStopsLaterHolds() {
    Fixture f;
    f.game.start();
    SeedTeam(f.game);
    f.window.navButton(Nav::Team)->click();
    velmor::AttributePanel* panel = f.window.attributePanel();
    panel->cmdsxbc_Click();
    panel->cmdsxbc1_Click();
    panel->cmdsxbc2_Click();
    QVERIFY(f.window.session().holds().tick(0)->isActive());
    QVERIFY(f.window.session().holds().tick(1)->isActive());
    QVERIFY(f.window.session().holds().tick(2)->isActive());

    // The user chooses 空 in list 2: slot 2's hold and the later ones stop at once.
    velmor::MemberList* list2 = f.window.teamPanel()->list(2);
    list2->setCurrentIndex(0);
    emit list2->chosen(0);
    QVERIFY(!f.window.session().holds().tick(2)->isActive());
    QVERIFY(f.window.session().holds().tick(1)->isActive());
    QVERIFY(f.window.session().holds().tick(0)->isActive());
    // The stop timer runs on; only the tick is switched off.
    QVERIFY(f.window.session().holds().stop(2)->isActive());
}

void MainWindowTest::refusalNoticeOncePerCause_data() {
    QTest::addColumn<mdlvr::OpenRefusal>("cause");
    QTest::addColumn<QString>("panel");   // the navigation button; opening the panel attaches
    QTest::addColumn<QString>("save");    // the editor's button that writes
    QTest::addColumn<QString>("caption"); // the editor's failure caption, as without a game
    using mdlvr::OpenRefusal;
    namespace c = velmor::captions;
    QTest::newRow("memory refused, attribute save") << OpenRefusal::AccessDenied << "cmdsx"
                                                    << "cmdsxbc" << c::AttributeSaveFailed;
    QTest::newRow("another user's game, item add") << OpenRefusal::OtherUser << "cmdwp"
                                                   << "cmdwpzj" << c::ItemAddFailed;
    QTest::newRow("not the game, team save") << OpenRefusal::NotTheGame << "cmddw"
                                             << "cmddwbc" << c::TeamSaveFailed;
}

// A refused attach keeps the editor's caption and shows the reason in the window, once per
// cause and run: closed, it stays away however often the editor tries again; another cause
// shows its own; no game window at all shows none.
void MainWindowTest::refusalNoticeOncePerCause() {
    QFETCH(mdlvr::OpenRefusal, cause);
    QFETCH(QString, panel);
    QFETCH(QString, save);
    QFETCH(QString, caption);
    namespace notices = velmor::notices;
    Fixture f;
    velmor::NoticeBar* notice = f.window.noticeBar();
    auto* frame = f.window.findChild<QGroupBox*>(panel == "cmdsx"   ? "faesx"
                                                 : panel == "cmdwp" ? "faewp"
                                                                    : "faedw");
    auto* open = f.window.findChild<QPushButton*>(panel);
    auto* write = f.window.findChild<QPushButton*>(save);
    QVERIFY(frame && open && write);
    // An add with no item chosen says so without trying the game: choose one.
    if (panel == "cmdwp")
        f.window.findChild<velmor::ListBox*>("List1")->setListIndex(0);
    // The panel reads the game again, then the editor writes: two attaches.
    const auto again = [&] {
        open->click();
        write->click();
    };
    f.game.start();
    f.game.refuseOpen(true, cause);
    QVERIFY(!notice->isVisible());

    open->click();
    QVERIFY(notice->isVisible());
    const QString text = notices::Refusal(cause, notices::RefusalFactsHere());
    QVERIFY(!text.isEmpty());
    QCOMPARE(notice->text(), text);
    // Over the bottom of the panel area, in front of the panel, the navigation column free.
    QCOMPARE(notice->geometry().bottom(), NormalClient.height() - 1);
    QCOMPARE(notice->geometry().right(), f.window.navButton(Nav::Items)->x() - 8);
    // The frame's caption above it stays in sight.
    QVERIFY(notice->y() >= 16);
    QCOMPARE(f.window.childAt(notice->geometry().center()), notice->noticeText);
    write->click();
    QCOMPARE(frame->title(), caption);

    notice->noticeClose->click();
    QVERIFY(!notice->isVisible());
    again();
    again();
    QVERIFY(!notice->isVisible());
    QCOMPARE(frame->title(), caption);

    const auto other = cause == mdlvr::OpenRefusal::AccessDenied ? mdlvr::OpenRefusal::NotTheGame
                                                                 : mdlvr::OpenRefusal::AccessDenied;
    f.game.refuseOpen(true, other);
    again();
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), notices::Refusal(other, notices::RefusalFactsHere()));
    notice->noticeClose->click();

    // No game window at all: no refusal, but (the first time) how to start the game.
    f.game.stop();
    again();
    QCOMPARE(notice->text(), notices::NoGame(notices::RefusalFactsHere()));
    QCOMPARE(frame->title(), caption);
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

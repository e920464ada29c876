// The window: its sizes, the navigation table, the placeholder, where the editors' reads run,
// and the notice that tells why the game's window was found but not attached. Offscreen, on a
// fake game.

#include "window/MainWindow.h"

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "support/FakeGame.h"
#include "link/GameLink.h"
#include "guides/GuidePanels.h"
#include "items/ItemPanel.h"
#include "team/MemberList.h"
#include "link/MemoryLayout.h"
#include "data/StatusCaptions.h"
#include "team/TeamPanel.h"
#include "ui/ListBox.h"
#include "ui/TypedLengthEdit.h"
#include "web/WebPanel.h"
#include "window/AboutPanel.h"
#include "window/DiagramPicture.h"
#include "window/NoticeBar.h"
#include "window/PlayerNotices.h"

#include <QGroupBox>
#include <algorithm>
#include <QLabel>

#include <QPushButton>
#include <QTextBrowser>
#include <QWindow>
#include <QtTest>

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
    void placeholderIsDisabled();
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
    mdlvr::GameLink link{game};
    MainWindow window{link, QStringLiteral("about:blank")};
    Fixture() { window.Form_Load(); }

    // Visibility of the containers in the navigation table's column order.
    QString visibility() const {
        QString s;
        for (QWidget* w :
             {static_cast<QWidget*>(window.faewp), static_cast<QWidget*>(window.faesx),
              static_cast<QWidget*>(window.faedw), static_cast<QWidget*>(window.faewj),
              static_cast<QWidget*>(window.faegy), static_cast<QWidget*>(window.Image3),
              static_cast<QWidget*>(window.farwpjsh), static_cast<QWidget*>(window.farwy)})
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
    QCOMPARE(f.window.faegy->geometry(), QRect(16, 8, 297, 225));
    QCOMPARE(f.window.cmdwp->geometry(), QRect(328, 0, 65, 25));
    QCOMPARE(f.window.cmdexit->geometry(), QRect(328, 216, 65, 25));
    QCOMPARE(f.window.palette().color(QPalette::Window), QColor(Qt::black));
    // The panels beneath the navigation column; the web panel above it, the notice on top.
    const QObjectList order = f.window.children();
    const auto below = [&](QObject* a, QObject* b) { return order.indexOf(a) < order.indexOf(b); };
    QVERIFY(below(f.window.faesx, f.window.cmdwp) && below(f.window.cmdexit, f.window.farwy) &&
            below(f.window.farwy, f.window.notice));
    // Nothing touches the game until an editor is opened.
    QCOMPARE(f.game.lookups(), 0);
}

// The program builds only the page shown at start before its first paint; the other panels
// come right after it, or with the first click that needs one, and lie where they always did.
void MainWindowTest::hiddenPanelsComeAfterTheFirstPaint() {
    FakeGame game;
    mdlvr::GameLink link{game};
    const auto later = MainWindow::Panels::AfterFirstPaint;
    {
        // The web panel is hidden at start too: it comes with the others, above them and the
        // navigation column, beneath the notice, and loads the home page then.
        const QString home = QStringLiteral("qrc:/web/home.html");
        MainWindow window(link, home, nullptr, later);
        QVERIFY(window.faegy && window.cmdwp && window.notice && window.holds);
        QVERIFY(!window.faesx && !window.faewp && !window.faedw && !window.Image3 && !window.farwy);
        // The icon's small sizes go with the window, the large ones after the first paint.
        const auto largest = [&] {
            const QList<QSize> sizes = window.windowIcon().availableSizes();
            return sizes.isEmpty() ? 0 : std::max_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
                return a.width() < b.width();
            })->width();
        };
        QCOMPARE(largest(), 48);
        window.Form_Load();
        QTRY_VERIFY(window.faesx && window.faewp && window.faedw && window.faewj &&
                    window.farwpjsh && window.Image3 && window.farwy);
        QVERIFY(window.faegy->isVisible());
        QVERIFY(!window.farwy->isVisible());
        QCOMPARE(largest(), 256);
        QTRY_COMPARE(window.farwy->HomeView()->source(), QUrl(home));
        const QObjectList order = window.children();
        const auto below = [&](QWidget* a, QWidget* b) { return order.indexOf(a) < order.indexOf(b); };
        for (QWidget* panel : {static_cast<QWidget*>(window.faesx), static_cast<QWidget*>(window.Image3)}) {
            QVERIFY(!panel->isVisible());
            for (QWidget* above : {static_cast<QWidget*>(window.cmdwp), static_cast<QWidget*>(window.farwy),
                                   static_cast<QWidget*>(window.notice)})
                QVERIFY(below(panel, above));
        }
        QVERIFY(below(window.cmdexit, window.farwy) && below(window.farwy, window.notice));
        // Built once: the next click finds the same panel.
        QWidget* const built = window.faesx;
        window.cmdsx->click();
        QCOMPARE(window.faesx, built);
        QVERIFY(window.faesx->isVisible() && !window.faegy->isVisible());
    }
    {
        // A click before the first paint builds them at once and reads the game as always.
        MainWindow window(link, QStringLiteral("about:blank"), nullptr, later);
        const int lookups = game.lookups();
        window.cmdsx->click();
        QVERIFY(window.faesx && window.faesx->isVisibleTo(&window));
        QVERIFY(!window.faegy->isVisibleTo(&window));
        QCOMPARE(game.lookups(), lookups + 1);
    }
    {
        // Built while the web panel covers the rest: nothing covered takes the keyboard.
        MainWindow window(link, QStringLiteral("about:blank"), nullptr, later);
        window.Form_Load();
        window.cmdwy->click();
        QTRY_VERIFY(window.faesx);
        QVERIFY(!window.faesx->isEnabled());
        window.farwy->closeButton()->click();
        QVERIFY(window.faesx->isEnabled());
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
    f.window.cmdbg->click();
    auto* b = f.window.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    b->click();
    QCOMPARE(f.visibility(), visible);
    VerifyClientSize(f.window, NormalClient);
}

void MainWindowTest::webPanelGrowsTheWindowAndRestoresIt() {
    Fixture f;
    f.window.cmdsx->click();
    f.window.cmdwy->click();
    VerifyClientSize(f.window, WebClient);
    QVERIFY(f.window.farwy->isVisible());
    // The web panel lies above everything, the navigation column included.
    QCOMPARE(f.window.childAt(f.window.cmdwp->geometry().center()) == f.window.cmdwp, false);
    QCOMPARE(f.window.farwy->geometry(), QRect(0, 0, 393, 377));
    // The panels underneath keep their visibility, but nothing covered takes the keyboard.
    QCOMPARE(f.visibility(), QStringLiteral("01000001"));
    for (QWidget* covered :
         {static_cast<QWidget*>(f.window.cmdwp), static_cast<QWidget*>(f.window.cmdexit),
          static_cast<QWidget*>(f.window.faesx)})
        QVERIFY(!covered->isEnabled());
    QVERIFY(f.window.farwy->isEnabled());
    // Esc would press the covered attribute panel's protagonist button: it must not.
    f.game.start();
    const int lookups = f.game.lookups();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QCOMPARE(f.game.lookups(), lookups);

    f.window.farwy->closeButton()->click();
    VerifyClientSize(f.window, NormalClient);
    QCOMPARE(f.visibility(), QStringLiteral("01000000"));
    QVERIFY(f.window.cmdwp->isEnabled());
    QVERIFY(f.window.faesx->isEnabled());
    QVERIFY(!f.window.cmdzw->isEnabled());
    // With the web panel closed, Esc reaches the attribute panel again.
    QTest::keyClick(&f.window, Qt::Key_Escape);
    QCOMPARE(f.game.lookups(), lookups + 1);
}

void MainWindowTest::placeholderIsDisabled() {
    Fixture f;
    QVERIFY(!f.window.cmdzw->isEnabled());
    QVERIFY(f.window.cmdzw->text().isEmpty());
    const QString before = f.visibility();
    QTest::mouseClick(f.window.cmdzw, Qt::LeftButton);
    QCOMPARE(f.visibility(), before);
}

void MainWindowTest::captionSurvivesOtherPanels() {
    Fixture f;
    f.window.cmdwp->click();
    f.window.faewp->setTitle(velmor::captions::ItemAddFailed);
    f.window.cmdgy->click();
    f.window.cmdbg->click();
    f.window.cmdwp->click();
    QCOMPARE(f.window.faewp->title(), velmor::captions::ItemAddFailed);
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
    QCOMPARE(f.game.lookups() > 0, attaches);
    QVERIFY(f.game.writes().empty());
}

void MainWindowTest::exitClosesTheWindow() {
    Fixture f;
    QVERIFY(f.window.isVisible());
    f.window.cmdexit->click();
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
    f.window.cmdsx->click();
    velmor::AttributePanel* panel = f.window.faesx;

    // The member button reads the team back through the team panel and, as slot 2 holds a
    // character there, brings slot 2's save button into place.
    panel->personButton(2)->click();
    QCOMPARE(f.window.faedw->selectedEntry(2), 10);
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
    f.window.cmddw->click();
    velmor::AttributePanel* panel = f.window.faesx;
    panel->cmdsxbc_Click();
    panel->cmdsxbc1_Click();
    panel->cmdsxbc2_Click();
    QVERIFY(f.window.holds->tick(0)->isActive());
    QVERIFY(f.window.holds->tick(1)->isActive());
    QVERIFY(f.window.holds->tick(2)->isActive());

    // The user chooses 空 in list 2: slot 2's hold and the later ones stop at once.
    velmor::MemberList* list2 = f.window.faedw->list(2);
    list2->setCurrentIndex(0);
    emit list2->chosen(0);
    QVERIFY(!f.window.holds->tick(2)->isActive());
    QVERIFY(f.window.holds->tick(1)->isActive());
    QVERIFY(f.window.holds->tick(0)->isActive());
    // The stop timer runs on; only the tick is switched off.
    QVERIFY(f.window.holds->stop(2)->isActive());
}

void MainWindowTest::refusalNoticeOncePerCause_data() {
    QTest::addColumn<mdlvr::OpenRefusal>("cause");
    QTest::addColumn<QString>("panel");   // the navigation button; opening the panel attaches
    QTest::addColumn<QString>("save");    // the editor's button that writes
    QTest::addColumn<QString>("caption"); // the editor's failure caption, as without a game
    using mdlvr::OpenRefusal;
    namespace c = velmor::captions;
    QTest::newRow("memory refused, attribute save")
        << OpenRefusal::AccessDenied << "cmdsx" << "cmdsxbc" << c::AttributeSaveFailed;
    QTest::newRow("another user's game, item add")
        << OpenRefusal::OtherUser << "cmdwp" << "cmdwpzj" << c::ItemAddFailed;
    QTest::newRow("not the game, team save")
        << OpenRefusal::NotTheGame << "cmddw" << "cmddwbc" << c::TeamSaveFailed;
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
    velmor::NoticeBar* notice = f.window.notice;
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
    QCOMPARE(notice->geometry().right(), f.window.cmdwp->x() - 8);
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

    f.game.stop();
    again();
    QVERIFY(!notice->isVisible());
    QCOMPARE(frame->title(), caption);
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

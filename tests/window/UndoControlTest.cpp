// The undo as the window offers it, on the editors over a fake game: what a save hands over, the
// offer, the caption and the fresh read of the panel after an undo, the hold an undone save
// stops, and what the player is told when nothing or not everything could be put back.

#include "window/UndoControl.h"

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "data/StatusCaptions.h"
#include "items/ItemPanel.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/FakeGame.h"
#include "team/TeamPanel.h"
#include "ui/TypedLengthEdit.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace velmor;
using velmor::test::FakeGame;
namespace layout = mdlvr::layout;

namespace {

struct Fixture {
    FakeGame game;
    mdlvr::GameLink link{game};
    Holds holds{link};
    QWidget host;
    AttributePanel* attributes = new AttributePanel(link, holds, &host);
    ItemPanel* items = new ItemPanel(link, &host);
    TeamPanel* team = new TeamPanel(link, &host);
    UndoControl undo{link, holds};
    QSignalSpy notices{&undo, &UndoControl::noticeRequested};
    QSignalSpy available{&undo, &UndoControl::availableChanged};

    Fixture() {
        game.start();
        game.poke(layout::Money, 1606, 2);
        game.poke(layout::Wisdom, 51, 2);
        undo.connectPanels(attributes, items, team);
    }
    QString lastNotice() const {
        return notices.isEmpty() ? QString() : notices.last().at(0).toString();
    }
    // The protagonist's save with 金钱 and 智慧 filled, and 生命 for the hold.
    void save(const QString& money, const QString& wisdom) {
        attributes->heldBox(1)->setText(QStringLiteral("999"));
        attributes->directBox(1)->setText(money);
        attributes->directBox(2)->setText(wisdom);
        attributes->cmdsxbc_Click();
    }
};

} // namespace

class UndoControlTest : public QObject {
    Q_OBJECT
private slots:
    void saveThenUndo();
    void gameChangedAField();
    void nothingReadBeforeTheWrites();
    void gameStartedAgain();
    void gameRefusedEveryField();
    void holdGetsItsValuesBack();
};

void UndoControlTest::saveThenUndo() {
    Fixture f;
    f.save(QStringLiteral("4321"), QStringLiteral("99"));
    QCOMPARE(f.game.peek(layout::Money, 2), 4321u);
    QVERIFY(f.holds.tick(0)->isActive());
    QCOMPARE(f.available.size(), 1);
    QCOMPARE(f.available.last().at(0).toBool(), true);
    QCOMPARE(f.lastNotice(), undotexts::Offered);

    f.undo.undo();
    QCOMPARE(f.game.peek(layout::Money, 2), 1606u);
    QCOMPARE(f.game.peek(layout::Wisdom, 2), 51u);
    QCOMPARE(f.attributes->title(), captions::Undone(captions::AttributePanel));
    // The panel read the game afresh: the boxes show what the game holds again.
    QCOMPARE(f.attributes->directBox(1)->text(), QStringLiteral("1606"));
    QCOMPARE(f.attributes->directBox(2)->text(), QStringLiteral("51"));
    // The save's hold is over: its fields are the game's again.
    QVERIFY(!f.holds.tick(0)->isActive());
    QVERIFY(!f.holds.stop(0)->isActive());
    QCOMPARE(f.available.last().at(0).toBool(), false);
    QCOMPARE(f.lastNotice(), undotexts::UndoneNotice);

    // Nothing left: the player is told, nothing is attached or written.
    f.game.clearLog();
    f.undo.undo();
    QCOMPARE(f.lastNotice(), undotexts::NothingToUndo);
    QVERIFY(f.game.log().empty());
}

void UndoControlTest::gameChangedAField() {
    Fixture f;
    f.save(QStringLiteral("4321"), QStringLiteral("99"));
    // The player spends money in the game before taking the save back.
    f.game.poke(layout::Money, 4000, 2);
    f.undo.undo();
    QCOMPARE(f.game.peek(layout::Money, 2), 4000u);
    QCOMPARE(f.game.peek(layout::Wisdom, 2), 51u);
    QCOMPARE(f.attributes->title(), captions::PartlyUndone(captions::AttributePanel, 1));
    QVERIFY(f.lastNotice().contains(QStringLiteral("金钱")));
    QVERIFY(!f.lastNotice().contains(QStringLiteral("智慧")));
    QCOMPARE(f.attributes->directBox(1)->text(), QStringLiteral("4000"));
}

void UndoControlTest::nothingReadBeforeTheWrites() {
    Fixture f;
    f.game.makeUnreadable(layout::Wisdom, 2);
    f.save(QStringLiteral("4321"), QStringLiteral("99"));
    // The save wrote all the same; there is only no way back.
    QCOMPARE(f.game.peek(layout::Money, 2), 4321u);
    QCOMPARE(f.attributes->title(), captions::AttributeSaveOk);
    QVERIFY(f.notices.size() >= 1);
    QCOMPARE(f.notices.first().at(0).toString(), undotexts::NoUndo);
    QVERIFY(f.available.isEmpty());
    QVERIFY(f.undo.history().empty());
}

void UndoControlTest::gameStartedAgain() {
    Fixture f;
    f.save(QStringLiteral("4321"), QStringLiteral("99"));
    f.game.stop();
    f.game.start();
    f.game.poke(layout::Money, 4321, 2);
    f.game.clearLog();
    f.undo.undo();
    QVERIFY(f.game.writes().empty());
    QCOMPARE(f.attributes->title(), captions::NotUndoneOtherGame(captions::AttributePanel));
    QCOMPARE(f.lastNotice(), undotexts::OtherGame);
    QCOMPARE(f.available.last().at(0).toBool(), false);
}

void UndoControlTest::gameRefusedEveryField() {
    Fixture f;
    f.save(QStringLiteral("4321"), QStringLiteral("99"));
    f.game.protect(layout::Money, 4); // 金钱 and 智慧
    f.game.clearLog();
    f.undo.undo();
    // A failure, not a change of the game's: nothing written, the save and its hold stay, and
    // 撤销 is still offered.
    for (const auto& w : f.game.writes())
        QVERIFY(!w.ok);
    QCOMPARE(f.game.peek(layout::Money, 2), 4321u);
    QCOMPARE(f.attributes->title(), captions::UndoFailed(captions::AttributePanel));
    QVERIFY(f.lastNotice().contains(QStringLiteral("金钱")));
    QVERIFY(f.lastNotice().contains(QStringLiteral("智慧")));
    QVERIFY(f.holds.tick(0)->isActive());
    QCOMPARE(f.available.last().at(0).toBool(), true);
    QCOMPARE(f.undo.history().size(), std::size_t{1});
}

QTEST_MAIN(UndoControlTest)
// An undone save takes back what it gave the hold too: a hold it started is over and holds
// nothing on a later Ctrl+Alt+H; a hold that ran before keeps running with the earlier save's
// values; a value given to the hold since (a save of held fields alone, which has no undo) stays.
void UndoControlTest::holdGetsItsValuesBack() {
    Fixture f;
    const auto save = [&](const QString& life, const QString& money) {
        f.attributes->heldBox(1)->setText(life);
        f.attributes->directBox(1)->setText(money);
        f.attributes->cmdsxbc_Click();
    };
    const auto held = [&] { return f.holds.values().Held(0, 1); };

    save(QStringLiteral("999"), QStringLiteral("4321"));
    save(QStringLiteral("500"), QStringLiteral("1234"));
    QCOMPARE(held(), std::optional<std::int16_t>(500));
    f.undo.undo();
    QCOMPARE(f.game.peek(layout::Money, 2), 4321u);
    QVERIFY(f.holds.tick(0)->isActive());
    QCOMPARE(held(), std::optional<std::int16_t>(999));
    f.undo.undo();
    QCOMPARE(f.game.peek(layout::Money, 2), 1606u);
    QVERIFY(!f.holds.tick(0)->isActive());
    QCOMPARE(held(), std::optional<std::int16_t>());
    f.holds.HoldAgain();
    QVERIFY(!f.holds.tick(0)->isActive());

    save(QStringLiteral("999"), QStringLiteral("4321"));
    Holds::RowValues newer{};
    newer[0] = 777;
    f.holds.Hold(0, newer);
    f.undo.undo();
    QCOMPARE(f.game.peek(layout::Money, 2), 1606u);
    QCOMPARE(held(), std::optional<std::int16_t>(777));
    // The save started the hold: its undo ends it all the same.
    QVERIFY(!f.holds.tick(0)->isActive());
}

#include "UndoControlTest.moc"

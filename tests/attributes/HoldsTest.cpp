// The holds without any panel, on a fake game: the twelve timers, what a tick writes for the
// protagonist and for a team slot, how a hold starts, ends, is stopped from a slot on, held
// again and stopped all, and the change signal and seconds left that a view follows.

#include "attributes/Holds.h"

#include "HoldWrites.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"
#include "support/FakeGame.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velmor;
using namespace velmor::test;
namespace layout = mdlvr::layout;
using layout::Field;
using layout::RecordField;

namespace {

struct HoldsFixture {
    FakeGame game;
    mdlvr::GameLink link{game};
    Holds holds;

    explicit HoldsFixture(int tickMs = Holds::TickMs, int stopMs = Holds::StopMs)
        : holds(link, tickMs, stopMs) {
        game.start();
        // Slot N holds character 10 + N, so each member hold has a record to write.
        for (int slot = 1; slot <= 5; ++slot)
            game.poke(layout::TeamSlot(slot), static_cast<std::uint32_t>(10 + slot), 2);
    }
    static std::int16_t value(int row, int column) {
        return static_cast<std::int16_t>(1000 + row * 20 + column);
    }
    // A save of row `row` with its first `columns` columns set.
    void save(int row, int columns = HeldValues::Columns) {
        Holds::RowValues v{};
        for (int column = 1; column <= columns; ++column)
            v[static_cast<std::size_t>(column - 1)] = value(row, column);
        holds.Hold(row, v);
    }
    void tickOf(int row) {
        const std::array<void (Holds::*)(), 6> ticks{
            &Holds::tmrsxzj_Timer,  &Holds::tmrsxdy1_Timer, &Holds::tmrsxdy2_Timer,
            &Holds::tmrsxdy3_Timer, &Holds::tmrsxdy4_Timer, &Holds::tmrsxdy5_Timer};
        (holds.*ticks[static_cast<std::size_t>(row)])();
    }
    QStringList tickWrites(int row) {
        game.clearLog();
        tickOf(row);
        return AccessTexts(game.writes());
    }
};

// What a tick of row `row` writes into record `id` when its first `columns` columns are set.
QStringList ExpectedWrites(int row, int id, int columns) {
    return ExpectedHoldWrites(row, id, [&](int column) -> std::optional<int> {
        if (column > columns)
            return std::nullopt;
        return HoldsFixture::value(row, column);
    });
}

} // namespace

class HoldsTest : public QObject {
    Q_OBJECT
private slots:
    void timersAtStart();
    void tickWrites_data();
    void tickWrites();
    void memberTickSkipsSlotsNamingNoRecord_data();
    void memberTickSkipsSlotsNamingNoRecord();
    void secondSaveKeepsTheEndAndTheEarlierValues();
    void stopTimersAndTeamStops();
    void runningHoldCountsItsFiftySecondsAgain();
    void stopAllEndsEveryHold();
    void everyChangeIsSignalled_data();
    void everyChangeIsSignalled();
    void ticksAndStopFireOnTheirOwn();
};

void HoldsTest::timersAtStart() {
    HoldsFixture f;
    const std::pair<const char*, int> timers[] = {
        {"tmrsxzj", 100},  {"tmrsxzj1", 50000},  {"tmrsxdy1", 100}, {"tmrsxdy10", 50000},
        {"tmrsxdy2", 100}, {"tmrsxdy20", 50000}, {"tmrsxdy3", 100}, {"tmrsxdy30", 50000},
        {"tmrsxdy4", 100}, {"tmrsxdy40", 50000}, {"tmrsxdy5", 100}, {"tmrsxdy50", 50000},
    };
    for (const auto& [name, interval] : timers) {
        auto* t = f.holds.findChild<QTimer*>(QLatin1String(name));
        QVERIFY2(t, name);
        QCOMPARE(t->interval(), interval);
        QVERIFY2(!t->isActive(), name);
        QVERIFY2(!t->isSingleShot(), name);
        // A coarse timer could end a 50 s hold seconds late.
        QCOMPARE(t->timerType(), Qt::PreciseTimer);
    }
    for (int row = 0; row < Holds::Rows; ++row) {
        QCOMPARE(f.holds.tick(row)->objectName(), QString::fromLatin1(timers[2 * row].first));
        QCOMPARE(f.holds.stop(row)->objectName(), QString::fromLatin1(timers[2 * row + 1].first));
        QCOMPARE(f.holds.secondsLeft(row), 0);
    }
    QVERIFY(f.game.log().empty());
    // The intervals a caller gives are the timers' own.
    HoldsFixture shortened(20, 1500);
    QCOMPARE(shortened.holds.tick(3)->interval(), 20);
    QCOMPARE(shortened.holds.stop(3)->interval(), 1500);
}

void HoldsTest::tickWrites_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("columns"); // the first columns a save set
    QTest::newRow("protagonist, every column: 23 writes") << 0 << 13;
    QTest::newRow("protagonist, life only") << 0 << 2;
    QTest::newRow("slot 1, every column: 15 writes") << 1 << 13;
    QTest::newRow("slot 5, life and power") << 5 << 4;
    QTest::newRow("nothing saved writes nothing") << 2 << 0;
}

void HoldsTest::tickWrites() {
    QFETCH(int, row);
    QFETCH(int, columns);
    HoldsFixture f;
    f.save(row, columns);
    const QStringList expected = ExpectedWrites(row, row == 0 ? 0 : 10 + row, columns);
    if (columns == 13)
        QCOMPARE(expected.size(), row == 0 ? 23 : 15);
    QCOMPARE(f.tickWrites(row), expected);
    // Every tick attaches afresh; a member's tick looks its slot up first, all 16 bits.
    QCOMPARE(f.game.lookups(), 1);
    if (row > 0)
        QCOMPARE(AccessTexts(f.game.reads()), QStringList{AccessText(layout::TeamSlot(row), 2)});
    else
        QVERIFY(f.game.reads().empty());
    // A negative value is written as its 16 bits.
    f.holds.Hold(row, {std::int16_t{-5}});
    QVERIFY(f.tickWrites(row).contains(
        AccessText(RecordField(row == 0 ? 0 : 10 + row, Field::LifeCur), 2, 0xFFFB)));
    // With the game gone a tick reads nothing and writes nothing.
    f.game.stop();
    f.game.clearLog();
    f.tickOf(row);
    QVERIFY(f.game.log().empty());
}

void HoldsTest::memberTickSkipsSlotsNamingNoRecord_data() {
    QTest::addColumn<int>("slotValue");
    QTest::newRow("empty") << 0xFFFF;
    QTest::newRow("zero") << 0x0000;
    QTest::newRow("151") << 0x0097;
    QTest::newRow("high byte only") << 0x0100;
    QTest::newRow("0x0105 is 261, not 5") << 0x0105;
}

void HoldsTest::memberTickSkipsSlotsNamingNoRecord() {
    QFETCH(int, slotValue);
    HoldsFixture f;
    f.save(3);
    f.game.poke(layout::TeamSlot(3), static_cast<std::uint32_t>(slotValue), 2);
    QVERIFY(f.tickWrites(3).isEmpty());
    QVERIFY(f.holds.tick(3)->isActive());
    // As soon as the slot names a record again, the hold writes again: the hold follows the
    // slot, not a character.
    f.game.poke(layout::TeamSlot(3), 8, 2);
    QCOMPARE(f.tickWrites(3), ExpectedWrites(3, 8, 13));
}

void HoldsTest::secondSaveKeepsTheEndAndTheEarlierValues() {
    HoldsFixture f;
    f.save(0);
    QTest::qWait(300);
    const int left = f.holds.stop(0)->remainingTime();
    // Only life set by the second save: the other columns keep the first save's values.
    f.holds.Hold(0, {std::int16_t{200}});
    QVERIFY2(f.holds.stop(0)->remainingTime() <= left,
             qPrintable(QString::number(f.holds.stop(0)->remainingTime())));
    QCOMPARE(f.holds.values().Held(0, 1), std::optional<std::int16_t>(200));
    QCOMPARE(f.holds.values().Held(0, 2), std::optional<std::int16_t>(HoldsFixture::value(0, 2)));
    // Rows of the other persons are untouched.
    for (int row = 1; row < Holds::Rows; ++row)
        QVERIFY(!f.holds.values().Held(row, 1).has_value());
}

void HoldsTest::stopTimersAndTeamStops() {
    HoldsFixture f;
    for (int row = 0; row < 6; ++row)
        f.save(row);
    for (int row = 0; row < 6; ++row)
        QVERIFY(f.holds.tick(row)->isActive() && f.holds.stop(row)->isActive());

    // The team editor's empty entry in list 2: ticks 2..5 stop, their stop timers run on.
    f.holds.StopMemberHoldTicks(2);
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(f.holds.tick(row)->isActive(), row < 2);
        QVERIFY(f.holds.stop(row)->isActive());
    }
    // A save before the stop fires ticks again and keeps the earlier end.
    const int left = f.holds.stop(3)->remainingTime();
    f.save(3);
    QVERIFY(f.holds.tick(3)->isActive());
    QVERIFY(f.holds.stop(3)->remainingTime() <= left);

    // A stop timer switches off its own hold only.
    f.holds.tmrsxdy30_Timer();
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(f.holds.tick(row)->isActive(), row < 2);
        QCOMPARE(f.holds.stop(row)->isActive(), row != 3);
    }
    f.holds.tmrsxdy10_Timer();
    QVERIFY(!f.holds.tick(1)->isActive() && !f.holds.stop(1)->isActive());
    QVERIFY(f.holds.tick(0)->isActive());
    f.holds.tmrsxzj1_Timer();
    QVERIFY(!f.holds.tick(0)->isActive() && !f.holds.stop(0)->isActive());
}

void HoldsTest::runningHoldCountsItsFiftySecondsAgain() {
    HoldsFixture f;
    f.save(0);
    f.save(2);
    QTest::qWait(1100);
    const int before = f.holds.stop(2)->remainingTime();
    QVERIFY(before < Holds::StopMs - 1000);
    f.game.clearLog();
    f.holds.HoldAgain();
    QVERIFY(f.game.log().empty());
    for (int row : {0, 2}) {
        QVERIFY(f.holds.tick(row)->isActive());
        QVERIFY2(f.holds.stop(row)->remainingTime() > Holds::StopMs - 100,
                 qPrintable(QString::number(f.holds.stop(row)->remainingTime())));
    }
    for (int row : {1, 3, 4, 5})
        QVERIFY(!f.holds.tick(row)->isActive() && !f.holds.stop(row)->isActive());
    // A save made after the key changes what the next tick writes, as it always does.
    f.holds.Hold(2, {std::int16_t{77}});
    QVERIFY(f.tickWrites(2).contains(AccessText(RecordField(12, Field::LifeCur), 2, 77)));
}

void HoldsTest::stopAllEndsEveryHold() {
    HoldsFixture f;
    for (int row = 0; row < 6; ++row)
        f.save(row);
    f.holds.StopMemberHoldTicks(4); // ticks 4 and 5 off, their stop timers still on
    f.game.clearLog();
    f.holds.StopAllHolds();
    QVERIFY(f.game.log().empty());
    for (int row = 0; row < 6; ++row) {
        QVERIFY(!f.holds.tick(row)->isActive());
        QVERIFY(!f.holds.stop(row)->isActive());
        QCOMPARE(f.holds.secondsLeft(row), 0);
    }
    // Stopping twice is harmless, and the stored values still serve the next hold again.
    f.holds.StopAllHolds();
    f.holds.HoldAgain();
    for (int row = 0; row < 6; ++row)
        QVERIFY(f.holds.tick(row)->isActive() && f.holds.stop(row)->isActive());
}

void HoldsTest::everyChangeIsSignalled_data() {
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("secondsAfter");
    QTest::newRow("its stop timer") << 0 << 0;
    QTest::newRow("its team list emptied") << 1 << 0;
    QTest::newRow("stop all") << 2 << 0;
    QTest::newRow("hold again") << 3 << 50;
    QTest::newRow("its end moved on the timer itself") << 4 << 5;
}

// A view shows the holds by following holdChanged: whichever way a hold changes, its row is
// signalled, and secondsLeft then says what to show.
void HoldsTest::everyChangeIsSignalled() {
    QFETCH(int, way);
    QFETCH(int, secondsAfter);
    HoldsFixture f;
    QSignalSpy changed(&f.holds, &Holds::holdChanged);
    f.save(3);
    QVERIFY(changed.count() > 0);
    for (const auto& args : changed)
        QCOMPARE(args.at(0).toInt(), 3);
    QCOMPARE(f.holds.secondsLeft(3), 50);
    QCOMPARE(f.holds.secondsLeft(2), 0);
    changed.clear();

    switch (way) {
    case 0:
        f.holds.tmrsxdy30_Timer();
        break;
    case 1:
        f.holds.StopMemberHoldTicks(2);
        break;
    case 2:
        f.holds.StopAllHolds();
        break;
    case 3:
        f.holds.HoldAgain();
        break;
    case 4:
        f.holds.stop(3)->start(4900);
        break;
    }
    QVERIFY(changed.count() > 0);
    QList<int> rows;
    for (const auto& args : changed)
        rows << args.at(0).toInt();
    QVERIFY2(rows.contains(3), qPrintable(QString::number(rows.size())));
    QCOMPARE(f.holds.secondsLeft(3), secondsAfter);
    // Rows that hold nothing and did not change are not signalled, except by stop all.
    if (way != 2)
        QVERIFY(!rows.contains(0));
}

// A save starts its row's hold on the timers themselves: ticks write, the stop ends it, and
// nothing is written after. The timers fire for real, on shortened intervals.
void HoldsTest::ticksAndStopFireOnTheirOwn() {
    HoldsFixture f(20, 600);
    const std::uint32_t life = RecordField(12, Field::LifeCur);
    f.holds.Hold(2, {std::int16_t{777}});
    QTRY_COMPARE(f.game.peek(life, 2), 777u);
    f.game.poke(life, 2, 2); // the game takes some; the next tick puts it back
    QTRY_COMPARE(f.game.peek(life, 2), 777u);
    QTRY_VERIFY(!f.holds.tick(2)->isActive());
    QVERIFY(!f.holds.stop(2)->isActive());
    f.game.poke(life, 3, 2);
    f.game.clearLog();
    QTest::qWait(100);
    QVERIFY(f.game.writes().empty());
}

QTEST_GUILESS_MAIN(HoldsTest)
#include "HoldsTest.moc"

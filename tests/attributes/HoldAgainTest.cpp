// Hold again after the attribute panel's saves, on a fake game: the key restarts the hold of
// every row a save stored values for (and only those), for a full 50 s, writing nothing, and
// changing no box and no caption; its ticks write what the saves stored, skipping what they
// never set. The holds on their own are HoldsTest's.

#include "HoldWrites.h"
#include "PanelFixture.h"
#include "data/StatusCaptions.h"

#include <QTest>
#include <QTimer>

using namespace velmor;
using namespace velmor::test;
namespace layout = mdlvr::layout;

namespace {

using Rows = QList<int>;

struct KeyFixture : PanelFixture {
    KeyFixture() {
        // Slot N holds character 10 + N, so each member hold has a record to write.
        for (int slot = 1; slot <= 5; ++slot)
            game.poke(layout::TeamSlot(slot), static_cast<std::uint32_t>(10 + slot), 2);
        // Every box holds a number, the direct ones until the key too: a key that also wrote
        // any field from a box (the money, say) would show in the log.
        setAllBoxes(QStringLiteral("4321"));
    }
    static int value(int row, int column) { return 1000 + row * 20 + column; }
    // Saves row `row` with every held box filled, or with the two life boxes only; the direct
    // boxes keep their numbers.
    void save(int row, bool lifeOnly) {
        const auto held = std::array{panel->heldBox(1),  panel->heldBox(2),  panel->heldBox(3),
                                     panel->heldBox(4),  panel->heldBox(5),  panel->heldBox(6),
                                     panel->heldBox(7),  panel->heldBox(8),  panel->heldBox(9),
                                     panel->heldBox(10), panel->heldBox(11), panel->heldBox(12),
                                     panel->heldBox(13)};
        for (int column = 1; column <= 13; ++column)
            held[column - 1]->setText(
                column <= (lifeOnly ? 2 : 13) ? QString::number(value(row, column)) : QString());
        const std::array<void (AttributePanel::*)(), 6> saves{
            &AttributePanel::cmdsxbc_Click,  &AttributePanel::cmdsxbc1_Click,
            &AttributePanel::cmdsxbc2_Click, &AttributePanel::cmdsxbc3_Click,
            &AttributePanel::cmdsxbc4_Click, &AttributePanel::cmdsxbc5_Click};
        (panel->*saves[static_cast<std::size_t>(row)])();
    }
    // One tick of row `row`'s hold, and what it wrote.
    QStringList tickWrites(int row) {
        game.clearLog();
        const std::array<void (Holds::*)(), 6> ticks{
            &Holds::tmrsxzj_Timer,  &Holds::tmrsxdy1_Timer, &Holds::tmrsxdy2_Timer,
            &Holds::tmrsxdy3_Timer, &Holds::tmrsxdy4_Timer, &Holds::tmrsxdy5_Timer};
        (holds.*ticks[static_cast<std::size_t>(row)])();
        return AccessTexts(game.writes());
    }
    // What a tick of row `row` must write: its hold's fields whose column the save set.
    static QStringList expectedWrites(int row, bool lifeOnly) {
        return ExpectedHoldWrites(row, row == 0 ? 0 : 10 + row,
                                  [&](int column) -> std::optional<int> {
                                      if (lifeOnly && column > 2)
                                          return std::nullopt;
                                      return value(row, column);
                                  });
    }
};

} // namespace

class HoldAgainTest : public QObject {
    Q_OBJECT
private slots:
    void holdAgain_data();
    void holdAgain();
};

void HoldAgainTest::holdAgain_data() {
    QTest::addColumn<Rows>("saved");          // rows saved with every held box filled
    QTest::addColumn<Rows>("lifeOnly");       // rows saved with the life boxes only
    QTest::addColumn<Rows>("runningAtKey");   // saved rows whose hold still runs at the key
    QTest::addColumn<int>("teamEmptiedFrom"); // a team list emptied since (0: none)

    QTest::newRow("nothing saved: nothing starts") << Rows{} << Rows{} << Rows{} << 0;
    QTest::newRow("protagonist saved, hold over") << Rows{0} << Rows{} << Rows{} << 0;
    QTest::newRow("member saved, hold over") << Rows{3} << Rows{} << Rows{} << 0;
    QTest::newRow("unset elements stay unwritten") << Rows{1} << Rows{0, 4} << Rows{} << 0;
    QTest::newRow("running and ended holds alike") << Rows{0, 2, 5} << Rows{} << Rows{0, 5} << 0;
    QTest::newRow("team list emptied since: stopped until the key")
        << Rows{0, 1, 3} << Rows{} << Rows{0, 1, 3} << 2;
    QTest::newRow("every row") << Rows{0, 1, 2, 3, 4, 5} << Rows{} << Rows{} << 0;
}

void HoldAgainTest::holdAgain() {
    QFETCH(Rows, saved);
    QFETCH(Rows, lifeOnly);
    QFETCH(Rows, runningAtKey);
    QFETCH(int, teamEmptiedFrom);
    KeyFixture f;
    for (int row : saved)
        f.save(row, false);
    for (int row : lifeOnly)
        f.save(row, true);
    // Holds not running at the key have ended by their own stop timer.
    const std::array<void (Holds::*)(), 6> stops{&Holds::tmrsxzj1_Timer,  &Holds::tmrsxdy10_Timer,
                                                 &Holds::tmrsxdy20_Timer, &Holds::tmrsxdy30_Timer,
                                                 &Holds::tmrsxdy40_Timer, &Holds::tmrsxdy50_Timer};
    for (int row : saved + lifeOnly)
        if (!runningAtKey.contains(row))
            (f.holds.*stops[static_cast<std::size_t>(row)])();
    if (teamEmptiedFrom > 0) {
        f.holds.StopMemberHoldTicks(teamEmptiedFrom);
        // The emptied slots' holds stay stopped on their own.
        for (int row = teamEmptiedFrom; row < 6; ++row)
            QVERIFY(!f.tick(row)->isActive());
    }

    const QStringList boxes = f.boxTexts();
    f.panel->setTitle(QStringLiteral("属性修改"));
    f.game.clearLog();
    const int lookups = f.game.lookups();
    f.holds.HoldAgain();

    // The key itself touches nothing: no game access, no box, no caption.
    QVERIFY(f.game.log().empty());
    QCOMPARE(f.game.lookups(), lookups);
    QCOMPARE(f.boxTexts(), boxes);
    QCOMPARE(f.panel->title(), QStringLiteral("属性修改"));

    for (int row = 0; row < 6; ++row) {
        const bool full = saved.contains(row), life = lifeOnly.contains(row);
        const bool holds = full || life;
        QCOMPARE(f.tick(row)->isActive(), holds);
        QCOMPARE(f.stop(row)->isActive(), holds);
        if (!holds)
            continue;
        QVERIFY2(f.stop(row)->remainingTime() > Holds::StopMs - 1000,
                 qPrintable(QString::number(f.stop(row)->remainingTime())));
        QCOMPARE(f.tickWrites(row), KeyFixture::expectedWrites(row, life));
    }
}

QTEST_MAIN(HoldAgainTest)
#include "HoldAgainTest.moc"

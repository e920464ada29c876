// The team editor's record without any panel, on a fake game: the five low bytes read before
// anything changes, and the slot bytes written in order, each refusal reported without stopping
// the others.

#include "team/TeamSlots.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"
#include "support/FakeGame.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;
namespace layout = mdlvr::layout;

class TeamSlotsTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheFiveLowBytes();
    void write_data();
    void write();
};

void TeamSlotsTest::readsTheFiveLowBytes() {
    FakeGame game;
    mdlvr::GameLink link{game};
    TeamSlots team{link};
    game.start();
    // The record returns plain low bytes without checking ids: 0x0105 gives 5, 0xFFFF gives 255,
    // and 150 comes back as it is.
    const std::uint32_t values[5] = {0x0105, 0xFFFF, 10, 0, 150};
    for (int n = 1; n <= 5; ++n)
        game.poke(layout::TeamSlot(n), values[n - 1], 2);
    game.makeUnreadable(layout::TeamSlot(4), 1);
    link.AttachGame();
    game.clearLog();
    // Through the latest attach; an unreadable slot gives 0, which names nobody.
    QCOMPARE(team.ReadLowBytes(), (std::array<std::uint8_t, 5>{5, 255, 10, 0, 150}));
    // One single-byte read per slot in ascending order. The unreadable slot is in the list too,
    // since its failed read must not end the loop.
    QStringList reads;
    for (int n = 1; n <= 5; ++n)
        reads << AccessText(layout::TeamSlot(n), 1);
    QCOMPARE(AccessTexts(game.log()), reads);
    // The one lookup is the test's own attach; reading adds none.
    QCOMPARE(game.lookups(), 1);
}

void TeamSlotsTest::write_data() {
    QTest::addColumn<QList<int>>("bytes"); // -1: no value
    QTest::addColumn<int>("refused");      // a read-only byte, -1 none
    QTest::addColumn<bool>("game");
    QTest::newRow("all ten, in order")
        << QList<int>{5, 0, 10, 0, 255, 255, 255, 255, 255, 255} << -1 << true;
    QTest::newRow("slots without a value are left alone")
        << QList<int>{5, 0, -1, -1, 12, 0, -1, -1, -1, -1} << -1 << true;
    // With no values at all the write still attaches and reports success, because nothing was
    // refused.
    QTest::newRow("nothing to write: attached, all written") << QList<int>(10, -1) << -1 << true;
    QTest::newRow("a refusal does not stop the later bytes")
        << QList<int>{5, 0, 10, 0, 255, 255, -1, -1, -1, -1} << 2 << true;
    QTest::newRow("no game: nothing written")
        << QList<int>{5, 0, 10, 0, 255, 255, -1, -1, -1, -1} << -1 << false;
}

void TeamSlotsTest::write() {
    QFETCH(QList<int>, bytes);
    QFETCH(int, refused);
    QFETCH(bool, game);
    FakeGame fake;
    mdlvr::GameLink link{fake};
    TeamSlots team{link};
    if (game)
        fake.start();
    if (refused >= 0)
        fake.protect(layout::TeamSlots + static_cast<std::uint32_t>(refused), 1);
    // Entries that are skipped below stay without a value, which differs from a value of 0.
    TeamSlots::Bytes values{};
    QStringList expected;
    for (int k = 0; k < 10; ++k) {
        if (bytes[k] < 0)
            continue;
        values[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bytes[k]);
        // A refused byte is expected here as well, because writes() lists attempts. Without a game
        // no attempt is made, so the list stays empty.
        if (game)
            expected << AccessText(layout::TeamSlots + static_cast<std::uint32_t>(k), 1,
                                   static_cast<std::uint32_t>(bytes[k]));
    }
    // Success needs both a running game and no refusal.
    QCOMPARE(team.Write(values), game && refused < 0);
    QCOMPARE(AccessTexts(fake.writes()), expected);
    // Holds for the row without a game too: a failed attach also costs one lookup.
    QCOMPARE(fake.lookups(), 1); // the write attaches afresh
}

QTEST_GUILESS_MAIN(TeamSlotsTest)
#include "TeamSlotsTest.moc"

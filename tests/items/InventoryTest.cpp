// The item editor's record without any panel, on a fake game: the inventory read all or
// nothing, the count an add appends at, the add's write order with a refusal at each step, and
// a slot's quantity read and written.

#include "items/Inventory.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"
#include "support/FakeGame.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;
namespace L = mdlvr::layout;

namespace {

struct InventoryFixture {
    FakeGame game;
    mdlvr::GameLink link{game};
    Inventory inventory{link};
    InventoryFixture() { game.start(); }
    // Slot i holds item bytes (i, 100 + i) with quantity 10 + i.
    void seed(int count, int filled) {
        game.poke(L::InvCount, static_cast<std::uint32_t>(count), 2);
        for (int i = 0; i < filled; ++i) {
            game.poke(L::InventorySlot(L::InvCodeB, i), static_cast<std::uint32_t>(i & 0xFF), 1);
            game.poke(L::InventorySlot(L::InvCodeB, i) + 1,
                      static_cast<std::uint32_t>((100 + i) & 0xFF), 1);
            game.poke(L::InventorySlot(L::InvQty, i), static_cast<std::uint32_t>((10 + i) & 0xFF),
                      2);
        }
    }
};

} // namespace

class InventoryTest : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void addableCount_data();
    void addableCount();
    void append_data();
    void append();
    void quantity();
};

void InventoryTest::read_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("failure"); // 0 none, 1 no game, 2 count, 3 codes, 4 quantities
    QTest::addColumn<int>("listed");  // -1: nothing read
    QTest::newRow("three slots") << 3 << 0 << 3;
    QTest::newRow("empty") << 0 << 0 << 0;
    QTest::newRow("beyond the arrays: what they hold") << 700 << 0 << L::InventoryCapacity;
    QTest::newRow("no game") << 3 << 1 << -1;
    QTest::newRow("count unreadable") << 3 << 2 << -1;
    QTest::newRow("a code unreadable") << 3 << 3 << -1;
    QTest::newRow("a quantity unreadable") << 3 << 4 << -1;
}

void InventoryTest::read() {
    QFETCH(int, count);
    QFETCH(int, failure);
    QFETCH(int, listed);
    InventoryFixture f;
    f.seed(count, std::min(count, L::InventoryCapacity));
    switch (failure) {
    case 1:
        f.game.stop();
        break;
    case 2:
        f.game.makeUnreadable(L::InvCount, 2);
        break;
    case 3:
        f.game.makeUnreadable(L::InventorySlot(L::InvCodeB, 2) + 1, 1);
        break;
    case 4:
        f.game.makeUnreadable(L::InventorySlot(L::InvQty, 1), 1);
        break;
    }
    const auto contents = f.inventory.Read();
    QCOMPARE(contents.has_value(), listed >= 0);
    if (!contents)
        return;
    QCOMPARE(int(contents->size()), listed);
    for (int i = 0; i < listed; ++i)
        QCOMPARE((*contents)[static_cast<std::size_t>(i)],
                 (Inventory::Slot{std::uint8_t(i & 0xFF), std::uint8_t((100 + i) & 0xFF),
                                  std::uint8_t((10 + i) & 0xFF)}));
    // The count, then one block per array: a snapshot, not three reads a slot.
    const QStringList reads = AccessTexts(f.game.reads());
    QCOMPARE(reads.value(0), AccessText(L::InvCount, 2));
    if (listed > 0)
        QCOMPARE(reads.mid(1), (QStringList{AccessText(L::InvCodeB, 2 * listed),
                                            AccessText(L::InvQty, 2 * listed)}));
    QVERIFY(f.game.writes().empty());
}

void InventoryTest::addableCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("failure"); // 0 none, 1 no game, 2 count unreadable
    QTest::addColumn<int>("addable"); // -1: no add
    QTest::newRow("empty inventory") << 0 << 0 << 0;
    QTest::newRow("one below the limit")
        << L::InventoryAddLimit - 1 << 0 << L::InventoryAddLimit - 1;
    QTest::newRow("at the limit") << L::InventoryAddLimit << 0 << -1;
    QTest::newRow("beyond the limit") << 500 << 0 << -1;
    QTest::newRow("no game") << 3 << 1 << -1;
    QTest::newRow("unreadable count is no 0") << 3 << 2 << -1;
}

void InventoryTest::addableCount() {
    QFETCH(int, count);
    QFETCH(int, failure);
    QFETCH(int, addable);
    InventoryFixture f;
    f.game.poke(L::InvCount, static_cast<std::uint32_t>(count), 2);
    if (failure == 1)
        f.game.stop();
    if (failure == 2)
        f.game.makeUnreadable(L::InvCount, 2);
    using O = Inventory::AddRoom::Outcome;
    const Inventory::AddRoom room = f.inventory.AddableCount();
    QCOMPARE(room.outcome == O::Room ? int(room.count) : -1, addable);
    // A full inventory is told apart from a game that cannot be reached.
    QCOMPARE(room.outcome == O::Full, failure == 0 && addable < 0);
    QVERIFY(f.game.writes().empty());
}

void InventoryTest::append_data() {
    QTest::addColumn<int>("refused"); // which of the six writes the game refuses, -1 none
    QTest::newRow("all written") << -1;
    for (int k = 0; k < 6; ++k)
        QTest::addRow("write %d refused", k) << k;
}

// The codes, the quantity, then the count that makes the slot visible; a refused write ends
// the add, so the count never publishes a half-written slot.
void InventoryTest::append() {
    QFETCH(int, refused);
    InventoryFixture f;
    const std::uint32_t n = 7;
    const QStringList all{
        AccessText(L::InventorySlot(L::InvCodeA, 7), 1, 136),
        AccessText(L::InventorySlot(L::InvCodeA, 7) + 1, 1, 31),
        AccessText(L::InventorySlot(L::InvCodeB, 7), 1, 38),
        AccessText(L::InventorySlot(L::InvCodeB, 7) + 1, 1, 2),
        AccessText(L::InventorySlot(L::InvQty, 7), 1, 99),
        AccessText(L::InvCount, 2, 8),
    };
    if (refused >= 0) {
        const QString w = all[refused];
        f.game.protect(w.section(' ', 1).section('/', 0, 0).toUInt(nullptr, 16), 1);
    }
    f.link.AttachGame();
    QCOMPARE(f.inventory.Append(n, {136, 31, 38, 2}, 99), refused < 0);
    QCOMPARE(AccessTexts(f.game.writes()), refused < 0 ? all : all.mid(0, refused + 1));
    QCOMPARE(f.game.peek(L::InvCount, 2), refused < 0 ? 8u : 0u);
}

void InventoryTest::quantity() {
    InventoryFixture f;
    f.seed(3, 3);
    QCOMPARE(f.inventory.Quantity(2), std::optional<std::uint8_t>(12));
    f.game.makeUnreadable(L::InventorySlot(L::InvQty, 1), 1);
    QCOMPARE(f.inventory.Quantity(1), std::nullopt);
    f.game.clearLog();
    QVERIFY(f.inventory.SetQuantity(2, 250));
    QCOMPARE(AccessTexts(f.game.log()),
             QStringList{AccessText(L::InventorySlot(L::InvQty, 2), 1, 250)});
    f.game.protect(L::InventorySlot(L::InvQty, 0), 1);
    QVERIFY(!f.inventory.SetQuantity(0, 5));
    f.game.stop();
    QCOMPARE(f.inventory.Quantity(2), std::nullopt);
    QVERIFY(!f.inventory.Attach());
}

QTEST_GUILESS_MAIN(InventoryTest)
#include "InventoryTest.moc"

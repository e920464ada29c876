// Every write operation of an editor keeps what it overwrote, and an undo puts it back: the
// attribute save's direct fields, an item add, a quantity change and the team save, on a fake
// game whose access log shows each read and write.

#include "attributes/PartyFields.h"
#include "items/Inventory.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"
#include "support/FakeGame.h"
#include "team/TeamSlots.h"
#include "undo/UndoHistory.h"
#include "undo/WriteJournal.h"

#include <QTest>
#include <map>
#include <set>

using namespace velmor;
using namespace velmor::test;
namespace L = mdlvr::layout;
using Kind = UndoHistory::Outcome::Kind;

namespace {

enum class Op { Save, Add, Change, Team };

// A believable game: money, virtues, soul, two items, a full team.
void Seed(FakeGame& game) {
    game.poke(L::Money, 1234, 2);
    game.poke(L::Benevolence, 50, 2);
    game.poke(L::RecordField(0, L::Field::Soul), 77, 2);
    game.poke(L::InvCount, 2, 2);
    for (int i = 0; i < 3; ++i) {
        game.poke(L::InventorySlot(L::InvCodeA, i), 0x1110 + i, 2);
        game.poke(L::InventorySlot(L::InvCodeB, i), 0x2220 + i, 2);
        game.poke(L::InventorySlot(L::InvQty, i), 5 + i, 2);
    }
    for (int n = 1; n <= L::TeamSlotCount; ++n)
        game.poke(L::TeamSlot(n), n == 5 ? 0xFFFF : 10 + n, 2);
}

// The operation as its editor runs it, with the attach of its own.
void Run(Op op, mdlvr::GameLink& link, WriteJournal* journal) {
    switch (op) {
    case Op::Save: {
        PartyFields party(link);
        QVERIFY(party.Attach());
        PartyFields::Writes w{};
        w[0] = 30000;
        w[2] = 999;
        w[5] = 9999;
        party.Write(w, journal);
        break;
    }
    case Op::Add: {
        Inventory inventory(link);
        const Inventory::AddRoom room = inventory.AddableCount();
        QCOMPARE(room.outcome, Inventory::AddRoom::Outcome::Room);
        QVERIFY(inventory.Append(room.count, {1, 2, 3, 4}, 7, journal));
        break;
    }
    case Op::Change: {
        Inventory inventory(link);
        QVERIFY(inventory.Attach());
        QVERIFY(inventory.SetQuantity(1, 42, journal));
        break;
    }
    case Op::Team: {
        TeamSlots team(link);
        TeamSlots::Bytes bytes{};
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<std::uint8_t>(k % 2 == 0 ? 20 + k : 0);
        QVERIFY(team.Write(bytes, journal));
        break;
    }
    }
}

// One field the game changes between the operation and its undo, and whether the undo then
// puts back the operation's other fields.
struct GameChange {
    std::uint32_t address;
    int width;
    const char* label;
    bool othersPutBack;
};

GameChange ChangeFor(Op op) {
    switch (op) {
    case Op::Save:
        return {L::Money, 2, "金钱", true};
    // The added slot and its count go together: a slot put back under a count the game keeps
    // would list the wrong item.
    case Op::Add:
        return {L::InventorySlot(L::InvQty, 2), 1, "数量", false};
    case Op::Change:
        return {L::InventorySlot(L::InvQty, 1), 1, "数量", false};
    case Op::Team:
        return {L::TeamSlot(2), 2, "队员二", true};
    }
    return {};
}

// Every byte an operation can touch, and a little around it.
std::map<std::uint32_t, std::uint32_t> Snapshot(const FakeGame& game) {
    std::map<std::uint32_t, std::uint32_t> bytes;
    auto take = [&](std::uint32_t from, std::uint32_t n) {
        for (std::uint32_t a = from; a < from + n; ++a)
            bytes[a] = game.peek(a, 1);
    };
    take(L::Money, 0x20);
    take(L::InvCount, 8);
    take(L::InventorySlot(L::InvCodeA, 0), 8);
    take(L::InventorySlot(L::InvCodeB, 0), 8);
    take(L::InventorySlot(L::InvQty, 0), 8);
    take(L::RecordField(0, L::Field::Soul), 8);
    return bytes;
}

std::set<std::uint32_t> WrittenBytes(const std::vector<FakeGame::Access>& writes) {
    std::set<std::uint32_t> out;
    for (const auto& w : writes)
        for (std::size_t i = 0; i < w.size; ++i)
            out.insert(w.address + static_cast<std::uint32_t>(i));
    return out;
}

struct Fixture {
    FakeGame game;
    mdlvr::GameLink link{game};
    UndoHistory history;
    Fixture() {
        game.start();
        Seed(game);
    }
    // The operation with its journal kept, as the editors run it.
    WriteJournal run(Op op) {
        WriteJournal journal(link, "op");
        Run(op, link, &journal);
        history.Keep(journal);
        return journal;
    }
};

void AddOps() {
    QTest::addColumn<Op>("op");
    QTest::newRow("attribute save") << Op::Save;
    QTest::newRow("item add") << Op::Add;
    QTest::newRow("quantity change") << Op::Change;
    QTest::newRow("team save") << Op::Team;
}

} // namespace

Q_DECLARE_METATYPE(Op)

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void writeThenUndo_data() { AddOps(); }
    void writeThenUndo();
    void gameChangedAField_data() { AddOps(); }
    void gameChangedAField();
    void failedPreRead_data() { AddOps(); }
    void failedPreRead();
    void gameStartedAgain_data();
    void gameStartedAgain();
    void historyOrderAndLimit();
    void notReachedKeepsTheHistory();
    void refusedEverywhereKeepsTheOperation();
};

void UndoTest::writeThenUndo() {
    QFETCH(Op, op);
    // The same operation without a journal: its writes are the ones to keep.
    Fixture plain;
    plain.game.clearLog();
    Run(op, plain.link, nullptr);
    const QStringList plainWrites = AccessTexts(plain.game.writes());
    const int plainReads = static_cast<int>(plain.game.reads().size());

    Fixture f;
    const auto before = Snapshot(f.game);
    f.game.clearLog();
    const WriteJournal journal = f.run(op);
    QVERIFY(journal.undoable());
    QCOMPARE(AccessTexts(f.game.writes()), plainWrites);
    // The pre-reads come after the operation's own reads and before its first write.
    const auto& log = f.game.log();
    std::size_t firstWrite = 0;
    while (firstWrite < log.size() && log[firstWrite].kind == FakeGame::Kind::Read)
        ++firstWrite;
    QCOMPARE(static_cast<int>(firstWrite), plainReads + static_cast<int>(op == Op::Add      ? 3
                                                                         : op == Op::Change ? 1
                                                                         : op == Op::Team   ? 5
                                                                                            : 3));
    for (std::size_t i = firstWrite; i < log.size(); ++i)
        QCOMPARE(log[i].kind, FakeGame::Kind::Write);
    const std::set<std::uint32_t> opWrote = WrittenBytes(f.game.writes());
    QCOMPARE(f.history.size(), std::size_t{1});

    f.game.clearLog();
    const int lookups = f.game.lookups();
    const UndoHistory::Outcome out = f.history.UndoNewest(f.link);
    QCOMPARE(out.kind, Kind::Undone);
    QVERIFY(out.changedByGame.empty());
    QCOMPARE(f.game.lookups(), lookups + 1); // one attach
    QVERIFY(f.history.empty());
    QVERIFY(Snapshot(f.game) == before);
    // The undo writes only bytes the operation wrote, and reads them all first.
    const std::set<std::uint32_t> undoWrote = WrittenBytes(f.game.writes());
    QVERIFY(!undoWrote.empty());
    for (std::uint32_t a : undoWrote)
        QVERIFY2(opWrote.count(a), qPrintable(QString::number(a, 16)));
    bool seenWrite = false;
    for (const auto& a : f.game.log()) {
        seenWrite = seenWrite || a.kind == FakeGame::Kind::Write;
        QVERIFY(!(seenWrite && a.kind == FakeGame::Kind::Read));
    }
    // A second undo finds nothing: it neither attaches nor writes.
    f.game.clearLog();
    QCOMPARE(f.history.UndoNewest(f.link).kind, Kind::NothingToUndo);
    QVERIFY(f.game.log().empty());
}

void UndoTest::gameChangedAField() {
    QFETCH(Op, op);
    Fixture f;
    const auto before = Snapshot(f.game);
    f.run(op);
    const auto afterOp = Snapshot(f.game);
    const GameChange change = ChangeFor(op);
    f.game.poke(change.address, 3, change.width);
    const auto changed = Snapshot(f.game);

    const UndoHistory::Outcome out = f.history.UndoNewest(f.link);
    QCOMPARE(out.changedByGame, std::vector<std::string>{change.label});
    const bool othersToPutBack = change.othersPutBack && before != afterOp;
    QCOMPARE(out.kind, othersToPutBack ? Kind::PartlyUndone : Kind::NoneUndone);
    // The changed field stays as the game has it.
    QCOMPARE(f.game.peek(change.address, change.width), 3u);
    for (const auto& [address, value] : Snapshot(f.game)) {
        const bool inChange = address >= change.address &&
                              address < change.address + static_cast<std::uint32_t>(change.width);
        if (inChange)
            continue;
        const std::uint32_t expected =
            change.othersPutBack ? before.at(address) : changed.at(address);
        QVERIFY2(value == expected, qPrintable(QString::number(address, 16)));
    }
}

void UndoTest::failedPreRead() {
    QFETCH(Op, op);
    Fixture plain;
    plain.game.clearLog();
    Run(op, plain.link, nullptr);

    Fixture f;
    // A byte the operation writes but the game does not let be read.
    const std::uint32_t unreadable = op == Op::Save     ? L::Benevolence
                                     : op == Op::Add    ? L::InventorySlot(L::InvQty, 2)
                                     : op == Op::Change ? L::InventorySlot(L::InvQty, 1)
                                                        : L::TeamSlot(3);
    f.game.makeUnreadable(unreadable, 1);
    f.game.clearLog();
    const WriteJournal journal = f.run(op);
    QVERIFY(journal.preReadFailed());
    QVERIFY(!journal.undoable());
    QVERIFY(f.history.empty());
    // The operation wrote all the same, exactly as without an undo.
    QCOMPARE(AccessTexts(f.game.writes()), AccessTexts(plain.game.writes()));
    QVERIFY(Snapshot(f.game) == Snapshot(plain.game));
}

void UndoTest::gameStartedAgain_data() {
    QTest::addColumn<bool>("samePid");
    QTest::newRow("another pid") << false;
    QTest::newRow("the same pid, another run") << true;
}

void UndoTest::gameStartedAgain() {
    QFETCH(bool, samePid);
    Fixture f;
    f.run(Op::Save);
    f.run(Op::Team);
    if (samePid) {
        f.game.restartSamePid();
    } else {
        f.game.stop();
        f.game.start();
    }
    f.game.clearLog();
    const UndoHistory::Outcome out = f.history.UndoNewest(f.link);
    QCOMPARE(out.kind, Kind::OtherGame);
    QVERIFY(f.game.writes().empty());
    QVERIFY(f.game.reads().empty());
    // The whole history was for the run that ended.
    QVERIFY(f.history.empty());
}

void UndoTest::historyOrderAndLimit() {
    Fixture f;
    // Quantity changes to 1, 2, … 25 of slot 1: each undo goes one step back.
    Inventory inventory(f.link);
    for (int q = 1; q <= 25; ++q) {
        WriteJournal journal(f.link, "change " + std::to_string(q));
        QVERIFY(inventory.Attach());
        QVERIFY(inventory.SetQuantity(1, static_cast<std::uint8_t>(q), &journal));
        f.history.Keep(journal);
    }
    QCOMPARE(f.history.size(), UndoHistory::Limit);
    QCOMPARE(f.history.operations().front().name, std::string("change 6"));
    for (int q = 25; q > 5; --q) {
        const UndoHistory::Outcome out = f.history.UndoNewest(f.link);
        QCOMPARE(out.operation, "change " + std::to_string(q));
        QCOMPARE(out.kind, Kind::Undone);
        QCOMPARE(f.game.peek(L::InventorySlot(L::InvQty, 1), 1), static_cast<std::uint32_t>(q - 1));
    }
    QCOMPARE(f.history.UndoNewest(f.link).kind, Kind::NothingToUndo);
    QCOMPARE(f.game.peek(L::InventorySlot(L::InvQty, 1), 1), 5u);

    // An operation for another run of the game drops those of the run before.
    f.run(Op::Save);
    f.run(Op::Team);
    f.game.stop();
    f.game.start();
    f.run(Op::Change);
    QCOMPARE(f.history.size(), std::size_t{1});
}

void UndoTest::notReachedKeepsTheHistory() {
    Fixture f;
    f.run(Op::Save);
    f.game.refuseOpen(true);
    f.game.clearLog();
    QCOMPARE(f.history.UndoNewest(f.link).kind, Kind::NotReached);
    QVERIFY(f.game.log().empty());
    QCOMPARE(f.history.size(), std::size_t{1});
    f.game.refuseOpen(false);
    QCOMPARE(f.history.UndoNewest(f.link).kind, Kind::Undone);
    QCOMPARE(f.game.peek(L::Money, 2), 1234u);
}

void UndoTest::refusedEverywhereKeepsTheOperation() {
    Fixture f;
    f.run(Op::Change);
    f.run(Op::Save);
    const auto afterOps = Snapshot(f.game);
    // The game protects every field the save wrote: not a byte can be put back.
    f.game.protect(L::Money, 0x10);
    f.game.protect(L::RecordField(0, L::Field::Soul), 2);
    for (int attempt = 0; attempt < 2; ++attempt) {
        f.game.clearLog();
        const UndoHistory::Outcome out = f.history.UndoNewest(f.link);
        QCOMPARE(out.kind, Kind::Refused);
        QCOMPARE(out.operation, std::string("op"));
        QCOMPARE(out.refused.size(), std::size_t{3});
        QVERIFY(out.changedByGame.empty());
        QVERIFY(Snapshot(f.game) == afterOps);
        // Both operations stay, the save the newest: the next undo tries it again.
        QCOMPARE(f.history.size(), std::size_t{2});
        QVERIFY(!f.history.operations().back().fields.empty());
        QCOMPARE(f.history.operations().back().fields.front().address, L::Money);
    }
}

QTEST_GUILESS_MAIN(UndoTest)
#include "UndoTest.moc"

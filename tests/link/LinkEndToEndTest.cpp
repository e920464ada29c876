// The real Linux backend and game link against a running tks-sim: the game is found by its
// window, its memory read and written across processes, and the link copes with the game
// ending and starting again; a game in a pid namespace of its own is found at its real pid.
// Needs an X display.

#include "ForwardingBackend.h"
#include "Spawned.h"
#include "items/Inventory.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "support/SimGame.h"
#include "tks-sim/GameAddresses.h"
#include "window/ProcessAdvice.h"

#include <QTest>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace mdlvr;
using velmor::test::SimGame;
namespace L = mdlvr::layout; // where the editor looks
namespace G = tks::game;     // where the game keeps it
namespace rec = tks::game::rec;

namespace {

// Process descriptors (pidfds) this test process holds open.
int OpenPidfds() {
    int count = 0;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error).string() == "anon_inode:[pidfd]")
            ++count;
    return count;
}

// The real backend, noting every pid the link asks it to open.
class Recording final : public velmor::test::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    std::vector<std::uint32_t> opened;
    ProcessHandle OpenProcess(std::uint32_t pid) override {
        opened.push_back(pid);
        return ForwardingBackend::OpenProcess(pid);
    }
};

// The children of a process, from /proc.
std::vector<std::uint32_t> Children(std::int64_t pid) {
    std::vector<std::uint32_t> out;
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    for (std::uint32_t child; list >> child;)
        out.push_back(child);
    return out;
}

} // namespace

class LinkEndToEnd : public QObject {
    Q_OBJECT

    SimGame sim{{QStringLiteral("--seed"), QStringLiteral("7")}};
    std::vector<std::string> diagnostics;
    LinuxProcessBackend backend{[this](const mdlvr::RefusedProcess& r) {
        diagnostics.push_back(velmor::notices::Advice(r));
    }};
    GameLink link{backend};

private slots:
    void initTestCase() { QVERIFY(sim.start()); }

    // Each test starts from the seeded save game, protection and drain off.
    void init() {
        if (!sim.running())
            QVERIFY(sim.start());
        QVERIFY(sim.reset());
    }

    void attachFindsTheGame() {
        QVERIFY(link.AttachGame());
        QVERIFY(link.gameProcess() != 0);
        QCOMPARE(backend.FindWindowProcess(GameWindowTitle), sim.pid());
        QCOMPARE(backend.openHandles(), 1);
        QVERIFY(diagnostics.empty());
    }

    // The editor's address of a field, and the game's own.
    void readsSeededValues_data() {
        QTest::addColumn<quint32>("editor");
        QTest::addColumn<quint32>("game");
        QTest::addColumn<int>("width");
        QTest::newRow("money") << quint32(L::Money) << G::Money << 2;
        QTest::newRow("wisdom") << quint32(L::Wisdom) << G::Wisdom << 2;
        QTest::newRow("medicine") << quint32(L::Medicine) << G::Medicine << 2;
        QTest::newRow("team slot 1") << quint32(L::TeamSlot(1)) << G::TeamSlot(1) << 2;
        QTest::newRow("empty team slot 5") << quint32(L::TeamSlot(5)) << G::TeamSlot(5) << 2;
        QTest::newRow("inventory count") << quint32(L::InvCount) << G::InvCount << 2;
        QTest::newRow("slot 0 code bytes 1..2")
            << quint32(L::InventorySlot(L::InvCodeA, 0)) << G::CodeA(0) << 2;
        QTest::newRow("slot 6 code bytes 3..4")
            << quint32(L::InventorySlot(L::InvCodeB, 6)) << G::CodeB(6) << 2;
        QTest::newRow("slot 3 quantity, low byte")
            << quint32(L::InventorySlot(L::InvQty, 3)) << G::Quantity(3) << 1;
        QTest::newRow("protagonist soul")
            << quint32(L::RecordField(0, L::Field::Soul)) << G::Record(0, rec::Soul) << 2;
        QTest::newRow("protagonist life max")
            << quint32(L::RecordField(0, L::Field::LifeMax)) << G::Record(0, rec::LifeMax) << 2;
        QTest::newRow("member 24 skills")
            << quint32(L::RecordField(24, L::Field::Skills)) << G::Record(24, rec::Skills) << 2;
        QTest::newRow("record 150 skills, last bytes")
            << quint32(L::RecordField(150, L::Field::Skills)) << G::RecordsLast - 1 << 2;
        QTest::newRow("3 bytes: attack and half of attack2")
            << quint32(L::RecordField(0, L::Field::Attack)) << G::Record(0, rec::Attack) << 3;
        QTest::newRow("4 bytes: life and power")
            << quint32(L::RecordField(0, L::Field::LifeCur)) << G::Record(0, rec::Life) << 4;
    }
    void readsSeededValues() {
        QFETCH(quint32, editor);
        QFETCH(quint32, game);
        QFETCH(int, width);
        QVERIFY(link.AttachGame());
        QCOMPARE(link.ReadGameMemory(editor, width), sim.get(game, width));
    }

    void readsMatchDump() {
        // The seeded save game is not all zeros, so a read that silently gave 0 would show.
        QVERIFY(link.AttachGame());
        const QString expected = QStringLiteral("money=%1 wisdom=%2 ")
                                     .arg(link.ReadGameMemory(L::Money, 2))
                                     .arg(link.ReadGameMemory(L::Wisdom, 2));
        QVERIFY2(sim.dump().startsWith(expected), qPrintable(expected));
        QCOMPARE(link.ReadGameMemory(L::Money, 2), sim.field(QStringLiteral("money")));
        QVERIFY(link.ReadGameMemory(L::Money, 2) != 0);
        QCOMPARE(link.ReadGameMemory(L::TeamSlot(1), 2), 5u);
        QCOMPARE(link.ReadGameMemory(L::TeamSlot(4), 2), 0xFFFFu);
        // The inventory's first item is 九蓳黄, code bytes 101 31 0 0.
        QCOMPARE(link.ReadGameMemory(L::InventorySlot(L::InvCodeA, 0), 2), 101u | (31u << 8));
    }

    void readBlockInOneCall() {
        QVERIFY(link.AttachGame());
        std::array<std::uint8_t, L::PartyRegion.last - L::PartyRegion.first + 1> block{};
        QVERIFY(link.ReadGameBlock(L::PartyBlock, block));
        for (std::size_t i = 0; i < block.size(); ++i)
            QCOMPARE(block[i], std::uint8_t(sim.get(G::PartyFirst + std::uint32_t(i), 1)));
    }

    // Each write changes exactly `width` bytes, lowest first, and leaves the next byte alone.
    void writesLowBytes_data() {
        QTest::addColumn<quint32>("editor");
        QTest::addColumn<quint32>("game");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("width");
        QTest::newRow("width 1 of 300 writes 0x2C") << quint32(L::Wisdom) << G::Wisdom << 300u << 1;
        QTest::newRow("width 2") << quint32(L::Money) << G::Money << 0xBEEFu << 2;
        QTest::newRow("width 2 of -1 writes FF FF")
            << quint32(L::Courage) << G::Courage << 0xFFFFFFFFu << 2;
        QTest::newRow("width 3") << quint32(L::RecordField(0, L::Field::Speed))
                                 << G::Record(0, rec::Speed) << 0x0A0B0Cu << 3;
        QTest::newRow("width 1, member record") << quint32(L::RecordField(10, L::Field::LifeCur))
                                                << G::Record(10, rec::Life) << 0x1234u << 1;
        QTest::newRow("width 2, last inventory slot")
            << quint32(L::InventorySlot(L::InvQty, L::InventoryCapacity - 1))
            << G::Quantity(G::InventorySlots - 1) << 99u << 2;
    }
    void writesLowBytes() {
        QFETCH(quint32, editor);
        QFETCH(quint32, game);
        QFETCH(quint32, value);
        QFETCH(int, width);
        // A known byte after the field; at the end of a block it lies outside, so step back.
        const std::uint32_t next = game + std::uint32_t(width);
        const bool nextInside = G::InSaveGame(next, 1);
        if (nextInside)
            QVERIFY(sim.set(next, 1, 0x5A));
        const std::uint32_t before = nextInside ? 0x5A : sim.get(next, 1);

        QVERIFY(link.AttachGame());
        QVERIFY(link.WriteGameMemory(editor, value, width));

        const std::uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
        QCOMPARE(sim.get(game, width), value & mask);
        QCOMPARE(sim.get(next, 1), before);
        QCOMPARE(link.ReadGameMemory(editor, width), value & mask);
    }

    // Addresses just outside the three regions, and accesses that run over a region's end:
    // neither a read nor a write reaches the game.
    void refusesOutsideRegions_data() {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<int>("width");
        QTest::newRow("before the party block") << G::PartyFirst - 1 << 1;
        QTest::newRow("after the party block") << G::PartyLast + 1 << 1;
        QTest::newRow("over the party block's end") << G::PartyLast << 2;
        QTest::newRow("before the inventory") << G::InventoryFirst - 2 << 2;
        QTest::newRow("between inventory and records") << G::InventoryLast + 1 << 1;
        QTest::newRow("over the records' end") << G::RecordsLast - 1 << 3;
        QTest::newRow("after the records") << G::RecordsLast + 1 << 2;
        QTest::newRow("unmapped address") << 0x400000u << 2;
    }
    void refusesOutsideRegions() {
        QFETCH(quint32, address);
        QFETCH(int, width);
        QVERIFY(link.AttachGame());
        // The stand-in seeds the bytes around the regions, so they are not all zero.
        const bool mapped = address >= 0x756000u && address + 4 <= 0x77F000u;
        const std::uint32_t before = mapped ? sim.get(address, 4) : 0;
        QVERIFY(!link.WriteGameMemory(address, ~before, width));
        QVERIFY(!link.TryReadGameMemory(address, width).has_value());
        QCOMPARE(link.ReadGameMemory(address, width), 0u);
        if (mapped)
            QCOMPARE(sim.get(address, 4), before);
    }

    void protectedGameRefusesWrites() {
        QVERIFY(link.AttachGame());
        const std::uint32_t money = sim.field(QStringLiteral("money"));
        QCOMPARE(sim.command(QStringLiteral("protect on")), QStringLiteral("ok"));
        const bool written = link.WriteGameMemory(L::Money, money ^ 0x0101u, 2);
        const std::optional<std::uint32_t> read = link.TryReadGameMemory(L::Money, 2);
        QCOMPARE(sim.command(QStringLiteral("protect off")), QStringLiteral("ok"));
        QVERIFY(!written);
        QCOMPARE(read, std::optional<std::uint32_t>(money)); // reading is still allowed
        QCOMPARE(sim.field(QStringLiteral("money")), money);
        QVERIFY(link.WriteGameMemory(L::Money, money ^ 0x0101u, 2));
        QCOMPARE(sim.field(QStringLiteral("money")), money ^ 0x0101u);
    }

    // The protection the game gives its pages is judged at every access, not once per handle
    // (the memory file would force its way past it): after a write went through, the game
    // makes the party page read-only and the same handle's next write is refused, nothing
    // changing; once the page is writable again the same handle writes.
    void protectionChangedAfterTheAttach() {
        QVERIFY(link.AttachGame());
        const ProcessHandle handle = link.gameProcess();
        const std::uint32_t money = sim.field(QStringLiteral("money"));
        QVERIFY(link.WriteGameMemory(L::Money, money ^ 0x0101u, 2));
        QCOMPARE(sim.command(QStringLiteral("pages 0x756000 0x1000 r")), QStringLiteral("ok"));
        const bool written = link.WriteGameMemory(L::Money, money, 2);
        const std::optional<std::uint32_t> read = link.TryReadGameMemory(L::Money, 2);
        const std::uint32_t stored = sim.field(QStringLiteral("money"));
        QCOMPARE(sim.command(QStringLiteral("pages 0x756000 0x1000 rw")), QStringLiteral("ok"));
        QVERIFY(!written);
        QCOMPARE(read, std::optional<std::uint32_t>(money ^ 0x0101u)); // reading is still allowed
        QCOMPARE(stored, money ^ 0x0101u);
        QCOMPARE(link.gameProcess(), handle);
        QVERIFY(link.WriteGameMemory(L::Money, money, 2));
        QCOMPARE(sim.field(QStringLiteral("money")), money);
    }

    // A page the game made write-only cannot be read, though the memory file could force it: the
    // inventory's count page so made, an item add finds no count to append at and writes
    // nothing; a read of the page through the handle taken before fails too. The game is still
    // attached (its regions are mapped, the party block reads).
    void writeOnlyPageFailsTheRead() {
        const QString before = sim.dump();
        const std::uint32_t count = sim.field(QStringLiteral("invcount"));
        QVERIFY(link.AttachGame());
        QCOMPARE(sim.command(QStringLiteral("pages 0x757000 0x1000 w")), QStringLiteral("ok"));
        velmor::Inventory inventory(link);
        using Room = velmor::Inventory::AddRoom;
        const Room addable = inventory.AddableCount();
        const std::optional<std::uint32_t> read = link.TryReadGameMemory(L::InvCount, 2);
        const bool attached = link.gameProcess() != 0;
        QCOMPARE(sim.command(QStringLiteral("pages 0x757000 0x1000 rw")), QStringLiteral("ok"));
        QVERIFY(attached);
        QVERIFY(addable.outcome == Room::Outcome::NotReached);
        QVERIFY(!read);
        QCOMPARE(sim.field(QStringLiteral("invcount")), count);
        QCOMPARE(sim.dump(), before);
        QVERIFY(inventory.AddableCount() == (Room{Room::Outcome::Room, count}));
    }

    void gameEndedAndStartedAgain() {
        QVERIFY(link.AttachGame());
        const ProcessHandle old = link.gameProcess();
        const std::uint32_t oldPid = sim.pid();
        sim.kill();

        // Through the old handle, before the next attach: nothing is read or written.
        QCOMPARE(link.gameProcess(), old);
        QVERIFY(!link.TryReadGameMemory(L::Money, 2).has_value());
        QCOMPARE(link.ReadGameMemory(L::Money, 2), 0u);
        QVERIFY(!link.WriteGameMemory(L::Money, 1, 2));

        QVERIFY(!link.AttachGame());
        QCOMPARE(link.gameProcess(), ProcessHandle(0));
        QCOMPARE(backend.openHandles(), 0);
        QCOMPARE(OpenPidfds(), 0);
        QCOMPARE(link.ReadGameMemory(L::Money, 2), 0u);

        QVERIFY(sim.start());
        QVERIFY(sim.pid() != oldPid);
        QVERIFY(sim.set(G::Money, 2, 4321));
        QVERIFY(link.AttachGame());
        QVERIFY(link.gameProcess() != 0);
        QCOMPARE(link.ReadGameMemory(L::Money, 2), 4321u);
        QVERIFY(link.WriteGameMemory(L::Money, 1234, 2));
        QCOMPARE(sim.field(QStringLiteral("money")), 1234u);
        QCOMPARE(backend.openHandles(), 1);
        QVERIFY(diagnostics.empty());
    }

    void oneHandleAfterManyAttaches() {
        QVERIFY(link.AttachGame());
        const int withOne = OpenPidfds(); // QProcess may hold one of its own for the game
        for (int i = 0; i < 200; ++i)
            QVERIFY(link.AttachGame());
        QCOMPARE(backend.openHandles(), 1);
        // Not only the backend's count: the process holds no more descriptors than after one.
        QCOMPARE(OpenPidfds(), withOne);
        QCOMPARE(link.ReadGameMemory(L::TeamSlot(1), 2), sim.field(QStringLiteral("team"), 1));
    }

    // The game in a pid namespace of its own says it is pid 1 (on its window too); the link
    // finds it at its real pid, reads and writes it there, and never opens the pid it announced.
    void gameInItsOwnPidNamespace() {
        if (::geteuid() != 0)
            QSKIP("a pid namespace needs root (unshare --pid)");
        sim.kill(); // one window titled TKS at a time
        velmor::test::Spawned boxed({QStringLiteral("unshare"), QStringLiteral("--pid"),
                                     QStringLiteral("--fork"), QStringLiteral("--kill-child"),
                                     QStringLiteral(TKS_SIM_PATH), QStringLiteral("--seed"),
                                     QStringLiteral("7"), QStringLiteral("--quit-on-eof")},
                                    {QStringLiteral("QT_QPA_PLATFORM=xcb")});
        const QByteArray ready = boxed.readLine();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const std::uint32_t announced = ready.mid(6).toUInt();
        const std::vector<std::uint32_t> children = Children(boxed.pid());
        QCOMPARE(children.size(), std::size_t(1));
        const std::uint32_t real = children[0];
        QVERIFY(announced != real);

        Recording recording(backend);
        GameLink boxedLink(recording);
        // Under a window manager the window is listed once the manager has taken it in.
        QTRY_VERIFY_WITH_TIMEOUT(boxedLink.AttachGame(), 15000);
        // Only the real pid (again, where an attach came before the game could be opened).
        QVERIFY(!recording.opened.empty());
        for (const std::uint32_t pid : recording.opened)
            QCOMPARE(pid, real);
        const QByteArray money =
            boxed.command(QByteArray("get 0x") + QByteArray::number(L::Money, 16) + " 2");
        QCOMPARE(QByteArray("ok ") + QByteArray::number(boxedLink.ReadGameMemory(L::Money, 2)),
                 money);
        QVERIFY(boxedLink.WriteGameMemory(L::Money, 2468, 2));
        QCOMPARE(boxed.command(QByteArray("get 0x") + QByteArray::number(L::Money, 16) + " 2"),
                 QByteArray("ok 2468"));
        QCOMPARE(boxed.command("quit"), QByteArray("ok"));
        QCOMPARE(boxed.wait(), 0);
        QVERIFY(diagnostics.empty());
    }

    void cleanupTestCase() { sim.kill(); }
};

QTEST_GUILESS_MAIN(LinkEndToEnd)
#include "LinkEndToEndTest.moc"

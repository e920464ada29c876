// GameLink against the fake game: attaching, the byte order and widths of reads and writes,
// the handle's life across a game that ends and starts again, and what never reaches the game.

#include "link/GameLink.h"

#include "link/MemoryLayout.h"
#include "support/FakeGame.h"

#include <QTest>
#include <array>
#include <memory>
#include <optional>

using namespace mdlvr;
using velmor::test::FakeGame;
namespace L = mdlvr::layout;

namespace {
constexpr std::uint32_t Field0 = L::RecordField(0, L::Field::Attack); // 4 bytes: Attack, Attack2
using Access = FakeGame::Access;
using Kind = FakeGame::Kind;
} // namespace

class GameLinkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGame> game;
    std::unique_ptr<GameLink> link;

private slots:
    void init() {
        game = std::make_unique<FakeGame>();
        link = std::make_unique<GameLink>(*game);
    }
    void cleanup() {
        link.reset(); // before the game it refers to
        game.reset();
    }

    void notRunning() {
        QCOMPARE(link->gameProcess(), ProcessHandle(0));
        QVERIFY(!link->AttachGame());
        QCOMPARE(link->gameProcess(), ProcessHandle(0));
        QCOMPARE(game->lookups(), 1);
        QCOMPARE(link->ReadGameMemory(L::Money, 2), 0u);
        QVERIFY(!link->TryReadGameMemory(L::Money, 2).has_value());
        QVERIFY(!link->WriteGameMemory(L::Money, 5, 2));
        QVERIFY(game->log().empty()); // without a handle nothing is even tried
    }

    void attachOpensTheGame() {
        game->start();
        QVERIFY(link->AttachGame());
        QVERIFY(link->gameProcess() != 0);
        QCOMPARE(game->openHandles(), 1);
    }

    void refusedOpen_data() {
        QTest::addColumn<OpenRefusal>("cause");
        QTest::newRow("access denied") << OpenRefusal::AccessDenied;
        QTest::newRow("another user's") << OpenRefusal::OtherUser;
        QTest::newRow("not the game") << OpenRefusal::NotTheGame;
    }
    // A refusal keeps its cause and tells the watcher once per attach; an attach that finds
    // no window, or one that succeeds, has no cause.
    void refusedOpen() {
        QFETCH(OpenRefusal, cause);
        std::vector<OpenRefusal> told;
        link->setRefusalWatcher([&told](OpenRefusal r) { told.push_back(r); });
        QVERIFY(!link->AttachGame());
        QCOMPARE(link->lastRefusal(), OpenRefusal::None);
        game->start();
        game->refuseOpen(true, cause);
        QVERIFY(!link->AttachGame());
        QCOMPARE(link->gameProcess(), ProcessHandle(0));
        QCOMPARE(game->openHandles(), 0);
        QCOMPARE(link->ReadGameMemory(L::Money, 2), 0u);
        QCOMPARE(link->lastRefusal(), cause);
        QCOMPARE(told, std::vector<OpenRefusal>{cause});
        game->refuseOpen(false);
        QVERIFY(link->AttachGame());
        QCOMPARE(link->lastRefusal(), OpenRefusal::None);
        QCOMPARE(told.size(), 1u);
    }

    // Several windows titled "TKS": the first whose process opens is the game; the windows
    // refused before it are skipped without a word. When none opens, the watcher hears one
    // cause: the first refusal that may concern the game, "not the game" only when that is all.
    // foreign: the causes of the other windows, listed before the game's (or after it when
    // `after`); running: the game's own window is there too.
    void severalWindows_data() {
        QTest::addColumn<QList<int>>("foreign");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<OpenRefusal>("told"); // None: nothing told
        QTest::addColumn<int>("explained");    // the foreign window whose refusal is told
        const int notGame = int(OpenRefusal::NotTheGame), other = int(OpenRefusal::OtherUser),
                  denied = int(OpenRefusal::AccessDenied), gone = int(OpenRefusal::None);
        QTest::newRow("a program without game memory listed first")
            << QList<int>{notGame} << false << true << true << OpenRefusal::None << -1;
        QTest::newRow("another user's window listed first")
            << QList<int>{other} << false << true << true << OpenRefusal::None << -1;
        QTest::newRow("a hundred foreign windows first")
            << QList<int>(100, notGame) << false << true << true << OpenRefusal::None << -1;
        QTest::newRow("foreign windows after the game's")
            << QList<int>{other, notGame} << true << true << true << OpenRefusal::None << -1;
        QTest::newRow("none is the game: the first cause")
            << QList<int>{other, denied} << false << false << false << OpenRefusal::OtherUser << 0;
        QTest::newRow("none is the game: not the game gives way to a refusal")
            << QList<int>{notGame, gone, denied, other} << false << false << false
            << OpenRefusal::AccessDenied << 2;
        QTest::newRow("none is the game: only programs without its memory, the first told")
            << QList<int>{notGame, notGame, notGame} << false << false << false
            << OpenRefusal::NotTheGame << 0;
        QTest::newRow("only a process that ended meanwhile")
            << QList<int>{gone} << false << false << false << OpenRefusal::None << -1;
    }
    void severalWindows() {
        QFETCH(QList<int>, foreign);
        QFETCH(bool, after);
        QFETCH(bool, running);
        QFETCH(bool, attached);
        QFETCH(OpenRefusal, told);
        QFETCH(int, explained);
        std::vector<std::uint32_t> pids;
        for (int cause : foreign)
            pids.push_back(game->addForeignWindow(OpenRefusal(cause), !after));
        if (running)
            game->start();
        game->poke(L::Money, 4242, 2);
        std::vector<OpenRefusal> heard;
        link->setRefusalWatcher([&heard](OpenRefusal r) { heard.push_back(r); });
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(link->AttachGame(), attached);
            QCOMPARE(game->openHandles(), attached ? 1 : 0);
            QCOMPARE(link->ReadGameMemory(L::Money, 2), attached ? 4242u : 0u);
            QCOMPARE(link->lastRefusal(), told);
        }
        const std::vector<OpenRefusal> expected = told == OpenRefusal::None
                                                      ? std::vector<OpenRefusal>{}
                                                      : std::vector<OpenRefusal>(2, told);
        QCOMPARE(heard, expected); // once per attach
        // The backend is asked to explain the told refusal only, once per attach.
        const std::vector<std::uint32_t> asked =
            explained < 0
                ? std::vector<std::uint32_t>{}
                : std::vector<std::uint32_t>(2, pids[static_cast<std::size_t>(explained)]);
        QCOMPARE(game->explained(), asked);
    }

    // A failed attach releases the handle it had and keeps none.
    void failedAttachAfterSuccess() {
        game->start();
        QVERIFY(link->AttachGame());
        game->stop();
        QVERIFY(!link->AttachGame());
        QCOMPARE(link->gameProcess(), ProcessHandle(0));
        QCOMPARE(game->openHandles(), 0);
    }

    void reads_data() {
        QTest::addColumn<quint32>("stored"); // four bytes at Field0, little-endian
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("FF size 1 is 255, not -1") << 0x000000FFu << 1 << 255u;
        QTest::newRow("FF FF size 2 is 65535") << 0x0000FFFFu << 2 << 65535u;
        QTest::newRow("34 12 size 2 is 0x1234") << 0x00001234u << 2 << 0x1234u;
        QTest::newRow("12 34 size 2 is 0x3412") << 0x00003412u << 2 << 0x3412u;
        QTest::newRow("size 1 ignores the next byte") << 0x0000FF34u << 1 << 0x34u;
        QTest::newRow("size 3 ignores the fourth byte") << 0xEE563412u << 3 << 0x563412u;
        QTest::newRow("FF FF FF size 3") << 0x00FFFFFFu << 3 << 0xFFFFFFu;
        QTest::newRow("size 4") << 0xFFFFFFFEu << 4 << 0xFFFFFFFEu;
    }
    void reads() {
        QFETCH(quint32, stored);
        QFETCH(int, size);
        QFETCH(quint32, expected);
        game->start();
        game->poke(Field0, stored, 4);
        QVERIFY(link->AttachGame());
        QCOMPARE(link->ReadGameMemory(Field0, size), expected);
        QCOMPARE(link->TryReadGameMemory(Field0, size), std::optional<std::uint32_t>(expected));
        // One backend call of exactly `size` bytes per read.
        QCOMPARE(game->reads().size(), std::size_t(2));
        QCOMPARE(game->reads()[0].size, std::size_t(size));
    }

    void failedReadGivesZero() {
        game->start();
        game->poke(L::Money, 0x1234, 2);
        game->makeUnreadable(L::Money + 1, 1);
        QVERIFY(link->AttachGame());
        QCOMPARE(link->ReadGameMemory(L::Money, 2), 0u);
        QVERIFY(!link->TryReadGameMemory(L::Money, 2).has_value());
        QCOMPARE(link->ReadGameMemory(L::Money, 1), 0x34u); // the readable byte still reads
    }

    void writes_data() {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("expected"); // four bytes at Field0 afterwards; were AA BB CC DD
        QTest::newRow("300 size 1 writes 0x2C") << 300u << 1 << 0xDDCCBB2Cu;
        QTest::newRow("-1 size 2 writes FF FF") << 0xFFFFFFFFu << 2 << 0xDDCCFFFFu;
        QTest::newRow("0x1234 size 2 writes 34 12") << 0x1234u << 2 << 0xDDCC1234u;
        QTest::newRow("size 3 keeps the fourth byte") << 0x12345678u << 3 << 0xDD345678u;
        QTest::newRow("size 4") << 0x01020304u << 4 << 0x01020304u;
        QTest::newRow("0 size 2") << 0u << 2 << 0xDDCC0000u;
    }
    void writes() {
        QFETCH(quint32, value);
        QFETCH(int, size);
        QFETCH(quint32, expected);
        game->start();
        game->poke(Field0, 0xDDCCBBAAu, 4);
        QVERIFY(link->AttachGame());
        QVERIFY(link->WriteGameMemory(Field0, value, size));
        QCOMPARE(game->peek(Field0, 4), expected);
        QCOMPARE(game->writes().size(), std::size_t(1));
        QCOMPARE(game->writes()[0].size, std::size_t(size));
    }

    void refusedWriteReportsFalse() {
        game->start();
        game->poke(L::Money, 0x1111, 2);
        game->protect(L::Money + 1, 1);
        QVERIFY(link->AttachGame());
        QVERIFY(!link->WriteGameMemory(L::Money, 0x2222, 2));
        QCOMPARE(game->peek(L::Money, 2), 0x1111u);
    }

    // Sizes outside 1..4 never reach the game: a 32-bit value has no more bytes to give.
    void badSizes_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
        QTest::newRow("-1") << -1;
    }
    void badSizes() {
        QFETCH(int, size);
        game->start();
        game->poke(L::Money, 0x44332211u, 4);
        QVERIFY(link->AttachGame());
        QCOMPARE(link->ReadGameMemory(L::Money, size), 0u);
        QVERIFY(!link->TryReadGameMemory(L::Money, size).has_value());
        QVERIFY(!link->WriteGameMemory(L::Money, 0, size));
        QVERIFY(game->log().empty());
        QCOMPARE(game->peek(L::Money, 4), 0x44332211u);
    }

    // A stray address from a bug elsewhere never touches the game.
    void outsideRegions_data() {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<int>("size");
        QTest::newRow("byte before the party block") << quint32(L::PartyBlock - 1) << 1;
        QTest::newRow("2 bytes over the party block's end") << quint32(L::PartyRegion.last) << 2;
        QTest::newRow("gap after the inventory") << quint32(L::InventoryRegion.last + 1) << 1;
        QTest::newRow("3 bytes over the records' end") << quint32(L::CharacterRegion.last - 1) << 3;
        QTest::newRow("zero") << 0u << 1;
        QTest::newRow("top of the address space") << 0xFFFFFFFFu << 1;
    }
    void outsideRegions() {
        QFETCH(quint32, address);
        QFETCH(int, size);
        game->start();
        QVERIFY(link->AttachGame());
        QVERIFY(!link->WriteGameMemory(address, 0xFFFFFFFFu, size));
        QVERIFY(!link->TryReadGameMemory(address, size).has_value());
        QCOMPARE(link->ReadGameMemory(address, size), 0u);
        QVERIFY(game->log().empty());
    }

    void readBlock() {
        game->start();
        game->poke(L::TeamSlots, 0x000A0005u, 4);
        QVERIFY(link->AttachGame());
        std::array<std::uint8_t, 4> out{};
        QVERIFY(link->ReadGameBlock(L::TeamSlots, out));
        QCOMPARE(out, (std::array<std::uint8_t, 4>{5, 0, 10, 0}));
        QCOMPARE(game->reads().size(), std::size_t(1)); // one call for the whole block

        game->makeUnreadable(L::TeamSlots + 3, 1);
        out.fill(0x77);
        QVERIFY(!link->ReadGameBlock(L::TeamSlots, out));
        QCOMPARE(out, (std::array<std::uint8_t, 4>{})); // zeroed, not half-filled
        out.fill(0x77);
        QVERIFY(!link->ReadGameBlock(L::PartyRegion.last, out)); // crosses the region's end
        QCOMPARE(out, (std::array<std::uint8_t, 4>{}));
    }

    // The game ends and a new one starts between two operations: the old handle reads 0 and
    // writes nothing; the next attach opens the new process.
    void gameRestartedBetweenOperations() {
        game->start();
        game->poke(L::Money, 777, 2);
        QVERIFY(link->AttachGame());
        const ProcessHandle old = link->gameProcess();
        const std::uint32_t oldPid = game->pid();
        game->stop();
        game->start();
        QVERIFY(game->pid() != oldPid);

        QCOMPARE(link->gameProcess(), old);
        QCOMPARE(link->ReadGameMemory(L::Money, 2), 0u);
        QVERIFY(!link->WriteGameMemory(L::Money, 1, 2));
        QCOMPARE(game->peek(L::Money, 2), 777u);

        QVERIFY(link->AttachGame());
        QVERIFY(link->gameProcess() != old);
        QCOMPARE(link->ReadGameMemory(L::Money, 2), 777u);
        QCOMPARE(game->openHandles(), 1);
    }

    // FakeGame::CloseProcess throws on a handle that is not open, so a double release fails too.
    void oneHandleAtAnyTime() {
        game->start();
        for (int i = 0; i < 50; ++i) {
            QVERIFY(link->AttachGame());
            QCOMPARE(game->openHandles(), 1);
        }
        QCOMPARE(game->lookups(), 50); // every attach looks the window up afresh
        link.reset();
        QCOMPARE(game->openHandles(), 0); // the last handle is released with the link
    }
};

QTEST_GUILESS_MAIN(GameLinkTest)
#include "GameLinkTest.moc"

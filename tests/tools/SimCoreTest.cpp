// The stand-in game's core on a block of the test's own memory: the end-to-end tests rely on
// its protocol answering exactly, on its seeded save game, and on its drain.

#include "tks-sim/SimCore.h"

#include "tks-sim/GameAddresses.h"

#include <QTest>
#include <memory>
#include <vector>

namespace G = tks::game;
namespace rec = tks::game::rec;

class SimCoreTest : public QObject {
    Q_OBJECT

    std::vector<std::uint8_t> memory;
    // One entry per call of the protection callback, true for making the memory read-only. Tests
    // use it to check that the core really asks for a change.
    std::vector<bool> protectCalls;
    // Works directly on the buffer of `memory`, so that vector must not be resized while the core
    // is in use. In return, tests can compare the whole game by comparing vectors.
    std::unique_ptr<tks::SimCore> core;

    std::uint32_t at(std::uint32_t address, int width) const { return core->Read(address, width); }

private slots:
    // Runs before each row, so every case starts from the same seeded game with an empty callback
    // record.
    void init() {
        memory.assign(tks::MappedSize, 0);
        protectCalls.clear();
        // Returning true tells the core that the protection was changed; protectRefusesSets()
        // covers the other answer.
        core = std::make_unique<tks::SimCore>(memory.data(), [this](bool readOnly) {
            protectCalls.push_back(readOnly);
            return true;
        });
        core->Seed(1);
    }

    // An empty QString() as reply stands for any answer that starts with "ok ", for addresses
    // whose content these rows do not fix. `money` shows whether the command changed memory.
    void protocol_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<quint32>("money"); // Money afterwards; 0x1234 before
        // 0x1234 is 4660 in decimal; replies are decimal even when the address was given in hex.
        QTest::newRow("get hex") << "get 0x756882 2"
                                 << "ok 4660" << 0x1234u;
        // 7694466 is 0x756882 in decimal. The low byte comes first in memory, so width 1 reads
        // 0x34, which is 52.
        QTest::newRow("get decimal, width 1") << "get 7694466 1"
                                              << "ok 52" << 0x1234u;
        QTest::newRow("set") << "set 0x756882 2 999"
                             << "ok" << 999u;
        QTest::newRow("set -1 width 2") << "set 0x756882 2 -1"
                                        << "ok" << 0xFFFFu;
        // 0x1FF is cut to its low byte 0xFF, and the 0x12 next to it must survive, which gives
        // 0x12FF.
        QTest::newRow("set width 1 keeps the high byte") << "set 0x756882 1 0x1FF"
                                                         << "ok" << 0x12FFu;
        QTest::newRow("set hex value") << "set 0x756882 2 0xBEEF"
                                       << "ok" << 0xBEEFu;
        // Leading and repeated blanks and a trailing carriage return do not count as words.
        QTest::newRow("extra blanks") << "  get   0x756882  2 \r"
                                      << "ok 4660" << 0x1234u;
        QTest::newRow("first mapped byte") << "get 0x756000 1" << QString() << 0x1234u;
        // The mapping ends after 0x77EFFF, so two bytes from 0x77EFFE just fit. The row that
        // starts one byte later must be refused because its second byte lies outside.
        QTest::newRow("last mapped bytes") << "get 0x77EFFE 2" << QString() << 0x1234u;
        QTest::newRow("before the mapping") << "get 0x755FFF 1"
                                            << "error address outside the mapped range" << 0x1234u;
        QTest::newRow("over the mapping's end")
            << "set 0x77EFFF 2 0"
            << "error address outside the mapped range" << 0x1234u;
        // Cut to 32 bits, this would be the valid address 0x756882, so the range check has to see
        // the full number.
        QTest::newRow("huge address") << "get 0x100756882 1"
                                      << "error address outside the mapped range" << 0x1234u;
        QTest::newRow("width 0") << "get 0x756882 0"
                                 << "error bad width (1..4)" << 0x1234u;
        QTest::newRow("width 5") << "set 0x756882 5 1"
                                 << "error bad width (1..4)" << 0x1234u;
        QTest::newRow("address not a number") << "get money 2"
                                              << "error bad address" << 0x1234u;
        QTest::newRow("trailing junk in a number") << "get 0x756882x 2"
                                                   << "error bad address" << 0x1234u;
        // One more than the largest 32-bit value; it is refused and not wrapped to 0.
        QTest::newRow("value too large") << "set 0x756882 2 0x100000000"
                                         << "error bad value" << 0x1234u;
        QTest::newRow("missing value") << "set 0x756882 2"
                                       << "error usage: set ADDR WIDTH VALUE" << 0x1234u;
        QTest::newRow("extra word") << "get 0x756882 2 2"
                                    << "error usage: get ADDR WIDTH" << 0x1234u;
        QTest::newRow("empty") << ""
                               << "error empty command" << 0x1234u;
        QTest::newRow("unknown") << "poke 1 2"
                                 << "error unknown command" << 0x1234u;
        QTest::newRow("drain bad word") << "drain maybe"
                                        << "error usage: drain on|off" << 0x1234u;
    }
    void protocol() {
        QFETCH(QString, line);
        QFETCH(QString, reply);
        QFETCH(quint32, money);
        core->Write(G::Money, 0x1234, 2);
        const std::string got = core->Handle(line.toStdString());
        if (reply.isNull())
            QVERIFY2(got.rfind("ok ", 0) == 0, got.c_str());
        else
            QCOMPARE(QString::fromStdString(got), reply);
        // Checked for every row, so a command that answers with an error must also leave the
        // memory as it was.
        QCOMPARE(at(G::Money, 2), money);
        QVERIFY(!core->quitRequested());
    }

    void protectRefusesSets() {
        QCOMPARE(core->Handle("protect on"), std::string("ok"));
        QCOMPARE(core->Handle("set 0x756882 2 5"), std::string("error memory is protected"));
        QVERIFY(core->Handle("get 0x756882 2").rfind("ok ", 0) == 0);
        QCOMPARE(core->Handle("protect off"), std::string("ok"));
        QCOMPARE(core->Handle("set 0x756882 2 5"), std::string("ok"));
        // One call for each switch. The refused set in between must not touch the protection.
        QCOMPARE(protectCalls, (std::vector<bool>{true, false}));

        // A second core on the same memory whose callback fails. The flag must follow the real
        // outcome, so it stays off.
        tks::SimCore refusing(memory.data(), [](bool) { return false; });
        QCOMPARE(refusing.Handle("protect on"),
                 std::string("error could not change the protection"));
        QVERIFY(!refusing.isProtected());
    }

    void quit() {
        QCOMPARE(core->Handle("quit"), std::string("ok"));
        // Quitting only leaves a request behind; the core answers first and goes on existing.
        QVERIFY(core->quitRequested());
    }

    void seededSaveGame() {
        QCOMPARE(at(G::InvCount, 2), 11u);
        // Slot 6 holds 太平要术, code bytes 96 31 243 1, split over the two code arrays.
        QCOMPARE(at(G::CodeA(6), 2), 96u | (31u << 8));
        // The low byte comes first, so 243 and 1 are stored as 243 + 256 = 499.
        QCOMPARE(at(G::CodeB(6), 2), 243u | (1u << 8));
        QCOMPARE(tks::ItemName(96, 31, 243, 1), std::string_view("太平要术"));
        // Three members followed by two empty slots.
        constexpr std::uint32_t team[] = {5, 10, 24, 0xFFFF, 0xFFFF};
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(at(G::TeamSlot(k), 2), team[k - 1]);
        // Includes the first and the last record, 0 and 150, so an error in the spacing of the
        // records would show at the far end.
        for (int n : {0, 1, 24, 150}) {
            QCOMPARE(at(G::Record(n, rec::Life2), 2), at(G::Record(n, rec::Life), 2));
            QVERIFY(at(G::Record(n, rec::Life), 2) <= at(G::Record(n, rec::LifeMax), 2));
            QCOMPARE(at(G::Record(n, rec::Attack2), 2), at(G::Record(n, rec::Attack), 2));
            QVERIFY(at(G::Record(n, rec::LifeMax), 2) > 100);
        }
        const std::uint32_t virtue = at(G::Wisdom, 2);
        QVERIFY(virtue >= 40 && virtue <= 90);
        // The same seed gives the same game, another seed another.
        const std::vector<std::uint8_t> first = memory;
        core->Seed(1);
        QVERIFY(memory == first);
        core->Seed(2);
        QVERIFY(memory != first);
    }

    void dumpLine() {
        core->Write(G::Money, 3456, 2);
        // Empties a slot that the seed had filled with 10, so the dump must show current memory;
        // 0xFFFF is printed as 65535.
        core->Write(G::TeamSlot(2), 0xFFFF, 2);
        const std::string dump = core->Handle("dump");
        QVERIFY2(dump.rfind("ok money=3456 wisdom=", 0) == 0, dump.c_str());
        QVERIFY2(dump.find(" team=5,65535,24,65535,65535 invcount=11 ") != std::string::npos,
                 dump.c_str());
        QVERIFY2(dump.find(" protect=off drain=off") != std::string::npos, dump.c_str());
    }

    // Life goes down for the protagonist and the members in the slots, stopping at 1; a record
    // not in the party, and slots that hold no valid id, are left alone.
    void drain() {
        auto life = [&](int n) { return at(G::Record(n, rec::Life), 2); };
        auto life2 = [&](int n) { return at(G::Record(n, rec::Life2), 2); };
        core->Write(G::TeamSlot(1), 0x0005, 2);
        // The low byte is 5, a valid id, but the whole 16-bit value counts here, unlike in a read
        // of low bytes.
        core->Write(G::TeamSlot(2), 0x0105, 2); // 261: no such character
        // Record 0 is the hero, who is drained anyway. If 0 counted as a member he would lose 50
        // instead of 25, and the check for 75 would fail.
        core->Write(G::TeamSlot(3), 0x0000, 2);
        core->Write(G::Record(0, rec::Life), 100, 2);
        core->Write(G::Record(0, rec::Life2), 30, 2);
        // 26 less 25 lands exactly on the floor of 1, and Life2 starts on the floor, so both must
        // stay there in later steps.
        core->Write(G::Record(5, rec::Life), 26, 2);
        core->Write(G::Record(5, rec::Life2), 1, 2);
        const std::uint32_t outsider = life(6);

        core->DrainStep(25);
        QCOMPARE(life(0), 100u); // drain is off
        core->setDrainEnabled(true);
        core->DrainStep(25);
        QCOMPARE(life(0), 75u);
        QCOMPARE(life2(0), 5u);
        QCOMPARE(life(5), 1u);
        QCOMPARE(life2(5), 1u);
        // Life2 of the hero stands at 5 here. Taking 25 would go below zero, so the result is held
        // at 1.
        core->DrainStep(25);
        QCOMPARE(life2(0), 1u);
        QCOMPARE(life(5), 1u);
        QCOMPARE(life(6), outsider);

        core->Write(G::Record(0, rec::Life), 0, 2); // a fallen hero stays at 0
        core->DrainStep(25);
        QCOMPARE(life(0), 0u);

        QCOMPARE(core->Handle("protect on"), std::string("ok"));
        core->Write(G::Record(5, rec::Life), 90, 2); // the test may, the game may not
        // A step that ignored the protection would leave 65.
        core->DrainStep(25);
        QCOMPARE(life(5), 90u);
    }

    // The game's own map, against the addresses the game is known to use, written out here.
    void gameAddresses_data() {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("money") << G::Money << 0x756882u;
        QTest::newRow("medicine") << G::Medicine << 0x75688Au;
        QTest::newRow("team slot 1") << G::TeamSlot(1) << 0x75688Eu;
        QTest::newRow("team slot 5") << G::TeamSlot(5) << 0x756896u;
        QTest::newRow("inventory count") << G::InvCount << 0x7570A8u;
        QTest::newRow("slot 0 code bytes 1-2") << G::CodeA(0) << 0x7570AAu;
        QTest::newRow("slot 0 code bytes 3-4") << G::CodeB(0) << 0x75755Au;
        QTest::newRow("slot 0 quantity") << G::Quantity(0) << 0x757A0Au;
        // Entries are two bytes apart, so slot 332 lies 664 or 0x298 bytes after slot 0: 0x7570AA
        // + 0x298 = 0x757342. The other two arrays use the same distance.
        QTest::newRow("slot 332 code bytes 1-2") << G::CodeA(332) << 0x757342u;
        QTest::newRow("slot 332 code bytes 3-4") << G::CodeB(332) << 0x7577F2u;
        QTest::newRow("slot 332 quantity") << G::Quantity(332) << 0x757CA2u;
        QTest::newRow("hero soul") << G::Record(0, rec::Soul) << 0x757F04u;
        QTest::newRow("hero skills") << G::Record(0, rec::Skills) << 0x757F46u;
        QTest::newRow("record 1 life") << G::Record(1, rec::Life) << 0x758330u;
        QTest::newRow("record 1 attack2") << G::Record(1, rec::Attack2) << 0x75833Eu;
        // Records are 1054 bytes apart: 0x757F46 + 150 * 1054 = 0x77E8DA.
        QTest::newRow("record 150 skills") << G::Record(150, rec::Skills) << 0x77E8DAu;
    }
    void gameAddresses() {
        QFETCH(quint32, address);
        QFETCH(quint32, expected);
        QCOMPARE(address, expected);
    }

    // "field" reads by the game's names at the game's addresses; a bad name or index says so.
    void fieldCommand_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<quint32>("address"); // 0: an error is expected
        QTest::addColumn<QString>("error");
        QTest::newRow("money") << "field money" << 0x756882u << QString();
        QTest::newRow("inventory count") << "field invcount" << 0x7570A8u << QString();
        QTest::newRow("team slot 5") << "field team 5" << 0x756896u << QString();
        QTest::newRow("quantity 332") << "field qty 332" << 0x757CA2u << QString();
        QTest::newRow("code bytes 3-4 of slot 0") << "field codeb 0" << 0x75755Au << QString();
        QTest::newRow("record 1 life") << "field life 1" << 0x758330u << QString();
        QTest::newRow("record 1 attack2") << "field attack2 1" << 0x75833Eu << QString();
        QTest::newRow("record 150 skills") << "field skills 150" << 0x77E8DAu << QString();
        QTest::newRow("index on a party field")
            << "field money 1" << 0u << "error this field has no index";
        QTest::newRow("record field without index")
            << "field life" << 0u << "error this field needs an index";
        // One past the last record, 150. The next two rows do the same for team slots, which start
        // at 1, and for quantities, where 600 is the first index out of range.
        QTest::newRow("record 151") << "field life 151" << 0u << "error bad index";
        QTest::newRow("team slot 0") << "field team 0" << 0u << "error bad index";
        QTest::newRow("quantity 600") << "field qty 600" << 0u << "error bad index";
        QTest::newRow("unknown") << "field gold" << 0u << "error unknown field";
    }
    void fieldCommand() {
        QFETCH(QString, line);
        QFETCH(quint32, address);
        QFETCH(QString, error);
        // The marker goes to the literal address and is read back through the field's name, so the
        // row fails if the name leads elsewhere. 0xBEEF is 48879.
        if (address)
            core->Write(address, 0xBEEF, 2);
        const QString expected = address ? QStringLiteral("ok 48879") : error;
        QCOMPARE(QString::fromStdString(core->Handle(line.toStdString())), expected);
    }

    // "step" drains once whatever the drain switch says; "reset" brings back the seeded game
    // with protection and drain off.
    void stepAndReset() {
        // A copy of the whole memory, taken before the first change, against which the reset is
        // compared.
        const std::vector<std::uint8_t> seeded = memory;
        auto life = [&] { return at(G::Record(0, rec::Life), 2); };
        const std::uint32_t start = life();
        QVERIFY(!core->drainEnabled());
        QCOMPARE(core->Handle("step"), std::string("ok"));
        // Without a number a step takes 25; the explicit 7 below brings the total to 32.
        QCOMPARE(life(), start - 25);
        QCOMPARE(core->Handle("step 7"), std::string("ok"));
        QCOMPARE(life(), start - 32);
        QCOMPARE(core->Handle("step 0"), std::string("error usage: step [N] (N 1..65535)"));
        QCOMPARE(core->Handle("protect on"), std::string("ok"));
        // A refused step must report the error and take nothing, so life stays at 32 below the
        // start.
        QCOMPARE(core->Handle("step"), std::string("error memory is protected"));
        QCOMPARE(life(), start - 32);

        QCOMPARE(core->Handle("drain on"), std::string("ok"));
        // Gives the reset something to undo besides the hero's life.
        core->Write(G::Money, 1, 2);
        QCOMPARE(core->Handle("reset"), std::string("ok"));
        QVERIFY(memory == seeded);
        QVERIFY(!core->isProtected());
        QVERIFY(!core->drainEnabled());
        // The second entry comes from the reset: it lifts the protection through the callback and
        // does not merely clear its flag.
        QCOMPARE(protectCalls, (std::vector<bool>{true, false}));
        QCOMPARE(core->Handle("reset now"), std::string("error usage: reset"));
    }

    void summaryShowsWhatChanges() {
        core->Write(G::Money, 4321, 2);
        core->Write(G::Record(0, rec::Life), 345, 2);
        // The argument limits how many inventory rows are listed. Rows count from 0, so 3 shows
        // rows 0 to 2.
        const std::string text = core->Summary(3);
        QVERIFY2(text.find("4321") != std::string::npos, text.c_str());
        QVERIFY2(text.find("Life 345/") != std::string::npos, text.c_str());
        QVERIFY2(text.find("九蓳黄") != std::string::npos, text.c_str());
        QVERIFY2(text.find("罗汉丹") != std::string::npos, text.c_str()); // row 2 of 3 shown
        QVERIFY2(text.find("金创药") == std::string::npos, text.c_str()); // row 3 is not
    }

    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>(
            "expected"); // seed drain interval step quitOnEof | others | error
        QTest::newRow("defaults") << QStringList{} << "1 0 500 25 0 | 0 | ";
        // Numbers may be given in hex, so 0x10 becomes seed 16.
        QTest::newRow("all") << QStringList{"--seed", "0x10",         "--drain", "--drain-interval",
                                            "100",    "--drain-step", "7",       "--quit-on-eof"}
                             << "16 1 100 7 1 | 0 | ";
        // Unknown words are collected and do not end the parsing, so --drain after them still
        // takes effect. Both words are counted, which gives 2.
        QTest::newRow("others are left")
            << QStringList{"-platform", "xcb", "--drain"} << "1 1 500 25 0 | 2 | ";
        // A rejected value leaves the default in place, and the message names the option with its
        // permitted range.
        QTest::newRow("missing value")
            << QStringList{"--seed"}
            << "1 0 500 25 0 | 0 | --seed needs a number from 0 to 4294967295";
        QTest::newRow("out of range")
            << QStringList{"--drain-interval", "5"}
            << "1 0 500 25 0 | 0 | --drain-interval needs a number from 10 to 3600000";
        QTest::newRow("not a number")
            << QStringList{"--drain-step", "7x"}
            << "1 0 500 25 0 | 0 | --drain-step needs a number from 1 to 65535";
    }

    void options() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        // The first element is the program name, which the parser must not count among the other
        // arguments.
        std::vector<std::string> owned{"tks-sim"};
        for (const QString& a : args)
            owned.push_back(a.toStdString());
        // The pointers are taken in a second loop, after `owned` has its final size. Growing the
        // vector later could move the strings and leave the pointers dangling.
        std::vector<const char*> argv;
        for (const std::string& a : owned)
            argv.push_back(a.c_str());
        const tks::ParsedOptions p = tks::ParseOptions(static_cast<int>(argv.size()), argv.data());
        const tks::Options& o = p.options;
        // All results go into one line, so a row can state its expectation as a single text and a
        // failure shows every option at once.
        const QString got = QStringLiteral("%1 %2 %3 %4 %5 | %6 | %7")
                                .arg(o.seed)
                                .arg(int(o.drain))
                                .arg(o.drainInterval)
                                .arg(o.drainStep)
                                .arg(int(o.quitOnEof))
                                .arg(p.otherArgs.size())
                                .arg(QString::fromStdString(p.error));
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(SimCoreTest)
#include "SimCoreTest.moc"

// The attribute editor's records without any panel, on a fake game: the protagonist's and a
// member's reads and the party fields' read in the game's order and all or nothing, and the
// party fields' writes in order, each refusal reported without stopping the others.

#include "attributes/MemberRecord.h"
#include "attributes/PartyFields.h"
#include "attributes/ProtagonistRecord.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"
#include "support/FakeGame.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;
namespace layout = mdlvr::layout;
using layout::Field;
using layout::RecordField;

namespace {

// Checks how the three record classes turn game memory into values and back, using a fake game
// that logs each access. Every test builds a fresh fixture, pokes known numbers at layout
// addresses, calls one record class and compares the logged accesses with a list built from the
// same addresses. A changed order, a changed size or an extra access therefore fails the test even
// when the values come out right. The member and party write tests attach the link themselves and
// clear the log before the call under test, so that only its own accesses are compared.
struct RecordFixture {
    FakeGame game;
    // Declaration order matters: members are built top to bottom, the link needs the game, and the
    // three records below need the link.
    mdlvr::GameLink link{game};
    ProtagonistRecord protagonist{link};
    MemberRecord member{link};
    PartyFields party{link};
    RecordFixture() { game.start(); }
};

// The reads of the protagonist, in order, as the fake game logs them.
QStringList ProtagonistReads() {
    // Skills is read first and is the only three-byte read. With the twelve fields and seven
    // addresses below it makes twenty entries, 0 to 19.
    QStringList out{AccessText(RecordField(0, Field::Skills), 3)};
    for (Field f : {Field::LifeCur, Field::LifeMax, Field::PowerCur, Field::PowerMax, Field::Attack,
                    Field::Defense, Field::Hit, Field::Dodge, Field::Speed, Field::Luck,
                    Field::Move, Field::Insight})
        out << AccessText(RecordField(0, f), 2);
    for (std::uint32_t a :
         {layout::Money, layout::Wisdom, layout::Benevolence, layout::Courage, layout::Medicine,
          RecordField(0, Field::Soul), RecordField(0, Field::BeastEssence)})
        out << AccessText(a, 2);
    return out;
}

// The position here is both the read order and the index in the member's result. Skills comes
// last, whereas the protagonist's read starts with it.
const Field MemberFields[13] = {Field::LifeCur, Field::LifeMax,  Field::PowerCur, Field::PowerMax,
                                Field::Attack2, Field::Defense2, Field::Hit2,     Field::Dodge2,
                                Field::Speed2,  Field::Luck2,    Field::Move2,    Field::Insight2,
                                Field::Skills};

} // namespace

class AttributeRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void readProtagonist_data();
    void readProtagonist();
    void readMember_data();
    void readMember();
    void writeDirect_data();
    void writeDirect();
};

// The failing index counts into ProtagonistReads: 0 is Skills, 6 is Defense, 13 is Money and 19 is
// BeastEssence, so both ends and the border between the two records are covered.
void AttributeRecordsTest::readProtagonist_data() {
    QTest::addColumn<int>("failure");     // 0 none, 1 no game, 2 open refused, 3 a read fails
    QTest::addColumn<int>("failingRead"); // with 3: which of the twenty reads fails
    QTest::newRow("everything read") << 0 << -1;
    QTest::newRow("game not running") << 1 << -1;
    QTest::newRow("window found but process not opened") << 2 << -1;
    QTest::newRow("first read (skills) fails") << 3 << 0;
    QTest::newRow("a combat field fails") << 3 << 6;
    QTest::newRow("first direct field fails") << 3 << 13;
    QTest::newRow("last read fails") << 3 << 19;
}

void AttributeRecordsTest::readProtagonist() {
    QFETCH(int, failure);
    QFETCH(int, failingRead);
    RecordFixture f;
    // The value needs its third byte: a two-byte read could not return 0x123456.
    f.game.poke(RecordField(0, Field::Skills), 0x123456, 3);
    f.game.poke(RecordField(0, Field::Attack), 77, 2);
    // A decoy in the second word of the pair: reading Attack2 by mistake would give 1077 instead
    // of 77.
    f.game.poke(RecordField(0, Field::Attack2), 1077, 2);
    f.game.poke(layout::Money, 3456, 2);
    f.game.poke(RecordField(0, Field::BeastEssence), 1234, 2);
    const QStringList reads = ProtagonistReads();
    if (failure == 1)
        f.game.stop();
    if (failure == 2)
        f.game.refuseOpen(true);
    if (failure == 3) {
        // Address and size are taken back out of the expected log text: hex digits between the
        // space and the slash, then the byte count. The blocked range is thus exactly the one the
        // read asks for.
        const QString r = reads[failingRead];
        f.game.makeUnreadable(r.section(' ', 1).section('/', 0, 0).toUInt(nullptr, 16),
                              r.section('/', 1).toUInt());
    }

    // The panel's read: the shown fields, then the party fields through the same attach.
    const auto shown = f.protagonist.ReadShown();
    // The party fields are asked for only once the first twelve fields and Skills have arrived, so
    // a failure in the first thirteen reads leaves no party read in the log.
    const auto party = shown ? f.party.Read() : std::nullopt;
    QCOMPARE(shown && party, failure == 0);
    // In order, and nothing after the first failure.
    QCOMPARE(AccessTexts(f.game.log()), failure == 3   ? reads.mid(0, failingRead + 1)
                                        : failure == 0 ? reads
                                                       : QStringList());
    // Result order differs from read order: Skills is read first but stored at 12, which puts
    // Attack, the sixth read, at 4.
    if (shown && party) {
        // Skills from three bytes, the first word of each combat pair.
        QCOMPARE((*shown)[12], 0x123456u);
        QCOMPARE((*shown)[4], 77u);
        QCOMPARE((*party)[0], 3456u);
        QCOMPARE((*party)[6], 1234u);
    }
}

// Ids 1 to 150 name a record. The slot's low byte decides: 0x0105 gives 5, while 0xFFFF gives 255,
// which is out of range like 151.
void AttributeRecordsTest::readMember_data() {
    QTest::addColumn<int>("slotValue");
    QTest::addColumn<int>("id");           // 0: names no record
    QTest::addColumn<int>("failingField"); // -1 none
    QTest::newRow("id 10") << 10 << 10 << -1;
    QTest::newRow("the low byte only: 0x0105 is id 5") << 0x0105 << 5 << -1;
    QTest::newRow("last character 150") << 150 << 150 << -1;
    QTest::newRow("151 names no record") << 151 << 0 << -1;
    QTest::newRow("empty slot") << 0xFFFF << 0 << -1;
    QTest::newRow("zero") << 0 << 0 << -1;
    QTest::newRow("a field fails") << 10 << 10 << 10;
}

void AttributeRecordsTest::readMember() {
    QFETCH(int, slotValue);
    QFETCH(int, id);
    QFETCH(int, failingField);
    RecordFixture f;
    f.game.poke(layout::TeamSlot(2), static_cast<std::uint32_t>(slotValue), 2);
    // Each field gets its own number, so a swapped pair shows: id 10 holds 1000 to 1012, and id
    // 150 ends at 15012, still within two bytes.
    if (id > 0)
        for (int j = 0; j < 13; ++j)
            f.game.poke(RecordField(id, MemberFields[j]), static_cast<std::uint32_t>(id * 100 + j),
                        2);
    if (failingField >= 0)
        f.game.makeUnreadable(RecordField(id, MemberFields[failingField]), 2);
    // Attached here because the member's read expects an attached link; clearing the log leaves
    // only that read's accesses.
    f.link.AttachGame();
    f.game.clearLog();

    const auto held = f.member.Read(2);
    QCOMPARE(held.has_value(), id > 0 && failingField < 0);
    // The slot is read as one byte although two were poked. When it names no record, this stays
    // the only access.
    QStringList expected{AccessText(layout::TeamSlot(2), 1)};
    // The failing read is itself logged, so failing field 10 expects fields 0 to 10 and nothing
    // after.
    if (id > 0)
        for (int j = 0; j <= (failingField < 0 ? 12 : failingField); ++j)
            expected << AccessText(RecordField(id, MemberFields[j]), 2);
    QCOMPARE(AccessTexts(f.game.log()), expected);
    // The one lookup is the attach above.
    QCOMPARE(f.game.lookups(), 1); // no attach of its own
    if (held)
        for (int j = 0; j < 13; ++j)
            QCOMPARE((*held)[static_cast<std::size_t>(j)],
                     static_cast<std::uint32_t>(id * 100 + j));
}

void AttributeRecordsTest::writeDirect_data() {
    QTest::addColumn<QList<int>>("values"); // -1: no value
    QTest::addColumn<int>("refused");       // index of a read-only field, -1 none
    QTest::newRow("all seven, in order") << QList<int>{30000, 21, 22, 23, 24, 25, 26} << -1;
    QTest::newRow("fields without a value are left alone")
        << QList<int>{-1, 21, -1, -1, 24, -1, 26} << -1;
    // Both values lie above 32767, so a signed 16-bit step on the way would show. The column is
    // int, which keeps 0xFFFF distinct from the -1 that means no value.
    QTest::newRow("all sixteen bits") << QList<int>{0xFFFF, 0x869F, -1, -1, -1, -1, -1} << -1;
    // Parentheses matter: this is seven elements of -1, where braces would make a list of two.
    QTest::newRow("nothing to write") << QList<int>(7, -1) << -1;
    QTest::newRow("a refusal does not stop the later writes")
        << QList<int>{1234, 21, 22, 23, 24, 25, 26} << 1;
}

void AttributeRecordsTest::writeDirect() {
    QFETCH(QList<int>, values);
    QFETCH(int, refused);
    RecordFixture f;
    // Same order as the indexes of the writes and of the refusals, so refused index 1 protects
    // Wisdom.
    const std::uint32_t addresses[7] = {layout::Money,
                                        layout::Wisdom,
                                        layout::Benevolence,
                                        layout::Courage,
                                        layout::Medicine,
                                        RecordField(0, Field::Soul),
                                        RecordField(0, Field::BeastEssence)};
    if (refused >= 0)
        f.game.protect(addresses[refused], 2);
    f.link.AttachGame();
    f.game.clearLog();
    // Starts with every element empty; those skipped below stay so and must cause no write.
    PartyFields::Writes writes{};
    QStringList expected;
    for (std::size_t k = 0; k < 7; ++k) {
        if (values[static_cast<int>(k)] < 0)
            continue;
        writes[k] = static_cast<std::uint16_t>(values[static_cast<int>(k)]);
        // A refused field is expected too, since the log holds the attempt.
        expected << AccessText(addresses[k], 2,
                               static_cast<std::uint32_t>(values[static_cast<int>(k)]));
    }
    const PartyFields::Refused result = f.party.Write(writes);
    // Only the protected field may be flagged; one without a value does not count as refused.
    for (int k = 0; k < 7; ++k)
        QCOMPARE(result[static_cast<std::size_t>(k)], k == refused);
    QCOMPARE(AccessTexts(f.game.writes()), expected);
    for (std::size_t k = 0; k < 7; ++k)
        if (writes[k] && static_cast<int>(k) != refused)
            QCOMPARE(f.game.peek(addresses[k], 2), std::uint32_t(*writes[k]));
}

// No widgets are used, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(AttributeRecordsTest)
#include "AttributeRecordsTest.moc"

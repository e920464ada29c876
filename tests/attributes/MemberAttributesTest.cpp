// Party members on the attribute panel, on a fake game with a stand-in for the team editor:
// the member buttons (read-back, save-button placement, the member's record), the member saves
// and the member holds, which look the slot up afresh at every tick.

#include "PanelFixture.h"
#include "attributes/TeamSelection.h"
#include "data/StatusCaptions.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velmor;
using namespace velmor::test;
namespace layout = mdlvr::layout;

namespace {

// Stands in for the team editor: its read-back reads each slot's low byte from the game and
// selects a list entry the way the character catalogue would (255 the empty entry 0, a
// character id some entry above 0, anything else no change).
struct FakeTeam : velmor::TeamSelection {
    explicit FakeTeam(FakeGame& g) : game(g) {}
    FakeGame& game;
    std::array<int, 6> selection{-1, -1, -1, -1, -1, -1};
    int readBacks = 0;

    int selectedEntry(int slot) const override { return selection[slot]; }
    void ReadTeamSlots() override {
        ++readBacks;
        for (int slot = 1; slot <= 5; ++slot) {
            const std::uint32_t low = game.peek(layout::TeamSlot(slot), 1);
            if (low == 255)
                selection[slot] = 0;
            else if ((low >= 1 && low <= 30) || (low >= 36 && low <= 142))
                selection[slot] = static_cast<int>(low < 36 ? low : low - 5);
        }
    }
};

struct MemberFixture : PanelFixture {
    FakeTeam team{game};
    explicit MemberFixture(int tickMs = Holds::TickMs, int stopMs = Holds::StopMs)
        : PanelFixture(tickMs, stopMs) {
        panel->setTeamSelection(&team);
        for (int slot = 1; slot <= 5; ++slot)
            game.poke(layout::TeamSlot(slot), layout::EmptyTeamSlot, 2);
    }
    // A member record whose thirteen shown fields hold id*100 + 1 .. id*100 + 13, and whose
    // first words of the combat pairs hold something else.
    void seedRecord(int id) {
        const Field shown[] = {Field::LifeCur, Field::LifeMax,  Field::PowerCur, Field::PowerMax,
                               Field::Attack2, Field::Defense2, Field::Hit2,     Field::Dodge2,
                               Field::Speed2,  Field::Luck2,    Field::Move2,    Field::Insight2,
                               Field::Skills};
        for (int j = 0; j < 13; ++j)
            game.poke(RecordField(id, shown[j]), static_cast<std::uint32_t>(id * 100 + j + 1), 2);
        for (Field first : {Field::Attack, Field::Defense, Field::Hit, Field::Dodge, Field::Speed,
                            Field::Luck, Field::Move, Field::Insight})
            game.poke(RecordField(id, first), 1, 2);
    }
    static QStringList shownValues(int id) {
        QStringList out;
        for (int j = 1; j <= 13; ++j)
            out << QString::number(id * 100 + j);
        return out;
    }
    QStringList heldTexts() const { return boxTexts().mid(0, 13); }
    QStringList directTexts() const { return boxTexts().mid(13); }
    QPushButton* saveButton(int row) const {
        return std::array{panel->saveButton(0), panel->saveButton(1), panel->saveButton(2),
                          panel->saveButton(3), panel->saveButton(4), panel->saveButton(5)}[row];
    }
    QPushButton* memberButton(int slot) const {
        return std::array{
            panel->personButton(0), panel->personButton(1), panel->personButton(2),
            panel->personButton(3), panel->personButton(4), panel->personButton(5)}[slot];
    }
    // Which save button is in place (0 the protagonist's); -1 when the placement is broken.
    int rowInPlace() const {
        int found = -1;
        for (int row = 0; row < 6; ++row) {
            if (inPlace(saveButton(row)))
                found = found == -1 ? row : -2;
            else if (!parked(saveButton(row)))
                return -1;
        }
        return found < 0 ? -1 : found;
    }
    // Which person button is drawn pressed; -1 none, -2 more than one.
    int pressedPerson() const {
        int found = -1;
        for (int row = 0; row < 6; ++row)
            if (memberButton(row)->isChecked())
                found = found == -1 ? row : -2;
        return found;
    }
    void attach() { link.AttachGame(); }
};

// The fifteen writes of a member's hold into record id, from values v[column - 1].
QStringList MemberHoldWrites(int id, const std::array<std::uint32_t, 13>& v) {
    auto w = [&](Field f, int column) { return AccessText(RecordField(id, f), 2, v[column - 1]); };
    return {w(Field::LifeCur, 1),  w(Field::LifeCur2, 1),  w(Field::LifeMax, 2),
            w(Field::PowerCur, 3), w(Field::PowerCur2, 3), w(Field::PowerMax, 4),
            w(Field::Attack2, 5),  w(Field::Defense2, 6),  w(Field::Hit2, 7),
            w(Field::Dodge2, 8),   w(Field::Speed2, 9),    w(Field::Luck2, 10),
            w(Field::Move2, 11),   w(Field::Insight2, 12), w(Field::Skills, 13)};
}

} // namespace

class MemberAttributesTest : public QObject {
    Q_OBJECT
private slots:
    void memberButton_data();
    void memberButton();
    void emptySlotsLookUnavailable();
    void memberReadsThirteenFieldsOfTheSecondWords();
    void memberReadWithoutGameOrWithFailedReadChangesNothing();
    void protagonistButtonTakesThePlaceBack();
    void memberSaveHoldsIntoTheSlotsRecord();
    void memberSaveFailureAndMends();
    void holdFollowsTheSlot();
    void holdRunsOnItsOwnTimers_data();
    void holdRunsOnItsOwnTimers();
};

void MemberAttributesTest::memberButton_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("slotValue");
    QTest::addColumn<int>("earlierSelection");
    QTest::addColumn<int>("rowInPlace");
    QTest::addColumn<int>("recordShown"); // 0: boxes unchanged

    QTest::newRow("id 10 in slot 2") << 2 << 0x000A << -1 << 2 << 10;
    QTest::newRow("empty slot 1") << 1 << 0xFFFF << 4 << 0 << 0;
    QTest::newRow("catalogue's protagonist id 36 in slot 3") << 3 << 0x0024 << -1 << 3 << 36;
    QTest::newRow("id 145 in slot 4, list showed a character") << 4 << 145 << 7 << 4 << 145;
    QTest::newRow("id 145 in slot 4, list never chosen") << 4 << 145 << -1 << 0 << 145;
    QTest::newRow("id 150 in slot 4, list on empty") << 4 << 150 << 0 << 0 << 150;
    QTest::newRow("id 151 in slot 5, list showed a character") << 5 << 0x0097 << 7 << 5 << 0;
    QTest::newRow("id 151 in slot 5, list never chosen") << 5 << 0x0097 << -1 << 0 << 0;
    QTest::newRow("id 0 in slot 1") << 1 << 0x0000 << -1 << 0 << 0;
    QTest::newRow("0x0105 in slot 1 shows id 5") << 1 << 0x0105 << -1 << 1 << 5;
}

void MemberAttributesTest::memberButton() {
    QFETCH(int, slot);
    QFETCH(int, slotValue);
    QFETCH(int, earlierSelection);
    QFETCH(int, rowInPlace);
    QFETCH(int, recordShown);
    MemberFixture f;
    f.game.poke(layout::TeamSlot(slot), static_cast<std::uint32_t>(slotValue), 2);
    for (int id : {5, 10, 36, 145, 150, 151})
        f.seedRecord(id);
    f.team.selection[slot] = earlierSelection;
    f.setAllBoxes(QStringLiteral("typed"));
    f.attach();

    QCOMPARE(f.pressedPerson(), 0);
    QSignalSpy notices(f.panel, &AttributePanel::noticeRequested);
    QTest::mouseClick(f.memberButton(slot), Qt::LeftButton);
    QCOMPARE(f.team.readBacks, 1);
    // A slot read as empty is greyed and, clicked, says so; any other leaves the look alone.
    const bool empty = f.team.selection[slot] == 0;
    QCOMPARE(f.panel->personButton(slot)->slotEmpty(), empty);
    QCOMPARE(notices.count(), empty && recordShown == 0 ? 1 : 0);
    if (notices.count() == 1)
        QCOMPARE(notices.at(0).at(0).toString(), attributetexts::EmptySlotNotice(slot));
    QCOMPARE(f.rowInPlace(), rowInPlace);
    // The person a save would go to is the one drawn pressed, not the one last clicked.
    QCOMPARE(f.pressedPerson(), rowInPlace);
    QCOMPARE(f.heldTexts(), recordShown ? MemberFixture::shownValues(recordShown)
                                        : QStringList(QVector<QString>(13, "typed")));
    // The direct boxes are never read for a member.
    QCOMPARE(f.directTexts(), QStringList(QVector<QString>(7, "typed")));
    QCOMPARE(f.game.lookups(), 1); // no attach of its own
    QVERIFY(f.game.writes().empty());
}

// After a read of the team, every member button whose list shows the empty entry is greyed and
// says why; a slot filled later takes the look away with the next read.
void MemberAttributesTest::emptySlotsLookUnavailable() {
    MemberFixture f;
    f.game.poke(layout::TeamSlot(1), 10, 2);
    f.game.poke(layout::TeamSlot(2), 11, 2);
    f.seedRecord(10);
    f.attach();
    const QImage plain = f.panel->personButton(4)->grab().toImage();
    // Before any read nothing is known: no button is greyed.
    for (int slot = 1; slot <= 5; ++slot)
        QVERIFY(!f.panel->personButton(slot)->slotEmpty());
    f.panel->personButton(1)->click();
    QCOMPARE(f.rowInPlace(), 1);
    for (int slot = 1; slot <= 5; ++slot) {
        QCOMPARE(f.panel->personButton(slot)->slotEmpty(), slot > 2);
        QCOMPARE(f.panel->personButton(slot)->toolTip(),
                 slot > 2 ? attributetexts::EmptySlotTip : QString());
        QVERIFY(f.panel->personButton(slot)->isEnabled()); // it still takes the click
    }
    QVERIFY(f.panel->personButton(4)->grab().toImage() != plain);
    // A click on one: the save stays with slot 1's member, the boxes too, and a notice says why.
    QSignalSpy notices(f.panel, &AttributePanel::noticeRequested);
    const QStringList boxes = f.heldTexts();
    f.panel->personButton(4)->click();
    QCOMPARE(f.rowInPlace(), 1);
    QCOMPARE(f.heldTexts(), boxes);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(
        notices.at(0).at(0).toString(),
        QStringLiteral(
            "队员四：队伍里这个位置是空的，没有可显示的属性。可以在「隊伍修改」里选人加入队伍。"));
    // The game fills slot 3: the next read takes its grey away.
    f.game.poke(layout::TeamSlot(3), 12, 2);
    f.panel->personButton(3)->click();
    QVERIFY(!f.panel->personButton(3)->slotEmpty());
    QVERIFY(f.panel->personButton(4)->slotEmpty());
    QCOMPARE(f.panel->personButton(4)->grab().toImage() == plain, false);
}

void MemberAttributesTest::memberReadsThirteenFieldsOfTheSecondWords() {
    MemberFixture f;
    f.game.poke(layout::TeamSlot(2), 10, 2);
    f.seedRecord(10);
    f.attach();
    f.panel->ReadMemberAttributes(2);
    auto r = [](Field field) { return AccessText(RecordField(10, field), 2); };
    QCOMPARE(AccessTexts(f.game.log()),
             QStringList({AccessText(layout::TeamSlot(2), 1), r(Field::LifeCur), r(Field::LifeMax),
                          r(Field::PowerCur), r(Field::PowerMax), r(Field::Attack2),
                          r(Field::Defense2), r(Field::Hit2), r(Field::Dodge2), r(Field::Speed2),
                          r(Field::Luck2), r(Field::Move2), r(Field::Insight2), r(Field::Skills)}));
    // Record 10 lies 10 540 bytes after the protagonist's.
    QCOMPARE(RecordField(10, Field::LifeCur) - RecordField(0, Field::LifeCur), 10540u);
}

void MemberAttributesTest::memberReadWithoutGameOrWithFailedReadChangesNothing() {
    MemberFixture f;
    f.game.poke(layout::TeamSlot(1), 10, 2);
    f.seedRecord(10);
    f.setAllBoxes(QStringLiteral("7"));
    // No attach yet: there is no handle, the id reads as nothing.
    f.panel->cmdsxdy1_Click();
    QCOMPARE(f.heldTexts(), QStringList(QVector<QString>(13, "7")));
    QCOMPARE(f.game.lookups(), 0);

    // Attached, but one field of the record cannot be read: no box shows a guess.
    f.attach();
    f.game.makeUnreadable(RecordField(10, Field::Move2), 2);
    f.panel->cmdsxdy1_Click();
    QCOMPARE(f.heldTexts(), QStringList(QVector<QString>(13, "7")));
    QCOMPARE(f.rowInPlace(), 1); // the team read-back still found a character
}

void MemberAttributesTest::protagonistButtonTakesThePlaceBack() {
    MemberFixture f;
    f.game.poke(layout::TeamSlot(4), 20, 2);
    f.attach();
    f.panel->personButton(4)->click();
    QCOMPARE(f.rowInPlace(), 4);
    QCOMPARE(f.pressedPerson(), 4);
    // An empty slot afterwards moves nothing: the save still goes to slot 4's row, and slot
    // 4's button stays the pressed one, twice over (a second click must not release it).
    f.panel->personButton(5)->click();
    f.panel->personButton(4)->click();
    f.panel->personButton(5)->click();
    QCOMPARE(f.rowInPlace(), 4);
    QCOMPARE(f.pressedPerson(), 4);
    f.panel->personButton(0)->click();
    QCOMPARE(f.rowInPlace(), 0);
    QCOMPARE(f.pressedPerson(), 0);
    f.panel->personButton(0)->click();
    QCOMPARE(f.pressedPerson(), 0);
}

void MemberAttributesTest::memberSaveHoldsIntoTheSlotsRecord() {
    MemberFixture f;
    f.game.poke(layout::TeamSlot(2), 10, 2);
    f.seedRecord(10);
    f.attach();
    f.panel->cmdsxdy2_Click();
    f.panel->heldBox(1)->setText(QStringLiteral("-1"));
    f.panel->heldBox(5)->setText(QStringLiteral("5000"));
    f.panel->directBox(1)->setText(QStringLiteral("30000"));
    f.panel->directBox(6)->setText(QStringLiteral("88"));
    f.game.clearLog();

    QTest::mouseClick(f.panel->saveButton(2), Qt::LeftButton);
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
    // The member save writes only the direct fields, the protagonist's soul included (each
    // read once before the first write, for its undo).
    QCOMPARE(AccessTexts(f.game.log()),
             QStringList({AccessText(layout::Money, 2), AccessText(RecordField(0, Field::Soul), 2),
                          AccessText(layout::Money, 2, 30000),
                          AccessText(RecordField(0, Field::Soul), 2, 88)}));
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(f.tick(row)->isActive(), row == 2);
        QCOMPARE(f.stop(row)->isActive(), row == 2);
    }
    QVERIFY(!f.holds.values().Held(0, 1).has_value());

    f.game.clearLog();
    f.holds.tmrsxdy2_Timer();
    std::array<std::uint32_t, 13> v{};
    for (int j = 0; j < 13; ++j)
        v[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(1000 + j + 1);
    v[0] = 0xFFFF;
    v[4] = 5000;
    QCOMPARE(AccessTexts(f.game.log()),
             QStringList{AccessText(layout::TeamSlot(2), 2)} + MemberHoldWrites(10, v));
    // The first words of the combat pairs are a member hold's business never.
    QCOMPARE(f.game.peek(RecordField(10, Field::Attack), 2), 1u);
}

void MemberAttributesTest::memberSaveFailureAndMends() {
    MemberFixture f;
    f.game.poke(layout::TeamSlot(3), 12, 2);
    f.attach();
    f.panel->cmdsxdy3_Click();
    QCOMPARE(f.rowInPlace(), 3);

    f.game.stop();
    f.setAllBoxes(QString());
    f.panel->heldBox(1)->setText(QStringLiteral("500"));
    f.panel->cmdsxbc3_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveFailed);
    QVERIFY(!f.tick(3)->isActive());
    QVERIFY(!f.stop(3)->isActive());
    QVERIFY(!f.holds.values().Held(3, 1).has_value());

    // Back again: empty direct boxes write nothing; only the one set element is held.
    f.game.start();
    f.game.clearLog();
    f.panel->cmdsxbc3_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
    QVERIFY(f.game.writes().empty());
    f.holds.tmrsxdy3_Timer();
    QCOMPARE(AccessTexts(f.game.writes()),
             QStringList({AccessText(RecordField(12, Field::LifeCur), 2, 500),
                          AccessText(RecordField(12, Field::LifeCur2), 2, 500)}));

    // A member's save says what went in as the protagonist's does: a box not taken is named,
    // the others are held.
    QSignalSpy notices(f.panel, &AttributePanel::noticeRequested);
    f.panel->heldBox(2)->setText(QStringLiteral("12abc"));
    f.panel->cmdsxbc3_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveNotAllWritten(1));
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("生命上限 12abc：不是数字，没有保存"));
    QVERIFY(AttributePanel::notTaken(f.panel->heldBox(2)));
    QVERIFY(!f.holds.values().Held(3, 2).has_value());

    // A refused direct write is a failure.
    f.game.protect(layout::Courage, 2);
    f.panel->directBox(4)->setText(QStringLiteral("5"));
    f.panel->cmdsxbc3_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveFailed);
}

void MemberAttributesTest::holdFollowsTheSlot() {
    MemberFixture f;
    f.game.poke(layout::TeamSlot(1), 10, 2);
    f.attach();
    f.panel->cmdsxdy1_Click();
    f.panel->cmdsxqn_Click();
    f.panel->cmdsxbc1_Click();
    f.holds.tmrsxdy1_Timer();
    QCOMPARE(f.game.peek(RecordField(10, Field::LifeCur), 2), 9999u);
    QCOMPARE(f.game.peek(RecordField(10, Field::Speed2), 2), 250u);

    // The game puts id 12 in slot 1: the next tick writes there, record 10 keeps what it had.
    f.game.poke(layout::TeamSlot(1), 12, 2);
    f.game.poke(RecordField(10, Field::LifeCur), 40, 2);
    f.game.clearLog();
    f.holds.tmrsxdy1_Timer();
    std::array<std::uint32_t, 13> v{9999, 9999, 9999, 9999, 9999, 9999, 9999,
                                    9999, 250,  250,  100,  250,  32767};
    QCOMPARE(AccessTexts(f.game.writes()), MemberHoldWrites(12, v));
    QCOMPARE(f.game.peek(RecordField(10, Field::LifeCur), 2), 40u);
}

void MemberAttributesTest::holdRunsOnItsOwnTimers_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("protagonist") << 0;
    for (int slot = 1; slot <= 5; ++slot)
        QTest::addRow("slot %d", slot) << slot;
}

// A save starts its row's hold; the row's own tick timer writes, the row's own stop timer ends
// it, and nothing is written after. The timers fire for real, on shortened intervals.
void MemberAttributesTest::holdRunsOnItsOwnTimers() {
    QFETCH(int, row);
    constexpr int TickMs = 20;
    constexpr int StopMs = 1500;
    MemberFixture f(TickMs, StopMs);
    for (int slot = 1; slot <= 5; ++slot)
        f.game.poke(layout::TeamSlot(slot), static_cast<std::uint32_t>(10 + slot), 2);
    const int id = row == 0 ? 0 : 10 + row;
    const std::uint32_t life = RecordField(id, Field::LifeCur);
    f.game.poke(life, 1, 2);
    f.attach();
    if (row > 0)
        f.memberButton(row)->click();
    QCOMPARE(f.rowInPlace(), row);
    QCOMPARE(f.tick(row)->interval(), TickMs);
    QCOMPARE(f.stop(row)->interval(), StopMs);

    f.panel->heldBox(1)->setText(QStringLiteral("777"));
    f.saveButton(row)->click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
    QCOMPARE(f.game.peek(life, 2), 1u); // the save itself writes no held field
    for (int other = 0; other < 6; ++other)
        QCOMPARE(f.tick(other)->isActive(), other == row);

    QTRY_COMPARE(f.game.peek(life, 2), 777u);
    f.game.poke(life, 2, 2); // the game takes some; the next tick puts it back
    QTRY_COMPARE(f.game.peek(life, 2), 777u);

    QTRY_VERIFY(!f.tick(row)->isActive());
    QVERIFY(!f.stop(row)->isActive());
    f.game.poke(life, 3, 2);
    f.game.clearLog();
    QTest::qWait(5 * TickMs);
    QVERIFY(f.game.writes().empty());
    QCOMPARE(f.game.peek(life, 2), 3u);
}

QTEST_MAIN(MemberAttributesTest)
#include "MemberAttributesTest.moc"

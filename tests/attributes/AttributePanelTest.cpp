// The attribute panel for the protagonist, on a fake game: layout, reading, presets, saving,
// the hold, captions, and the faults mended over the plain behaviour (refused writes, empty
// direct boxes, never-set held values, failed reads).

#include "PanelFixture.h"
#include "attributes/TeamSelection.h"
#include "data/StatusCaptions.h"
#include "support/Keyboard.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velmor;
using namespace velmor::test;
namespace layout = mdlvr::layout;

namespace {

// Lets the tables below keep their positions in twips. look::TwRect alone turns them into the
// pixel rectangle that geometry() is compared with.
QRect Twips(int l, int t, int w, int h) {
    return look::TwRect(l, t, w, h);
}

// Protagonist's fields with distinct values, as the game would hold them.
struct Seeded {
    // The field's place within a person's record. RecordField(0, field) gives the address, row 0
    // being the protagonist's.
    Field field;
    std::uint32_t value;
};
// A swapped pair of fields shows up as a wrong number. Attack2 and Defense2 lie 1000 above Attack
// and Defense, so reading the second word of a pair would show 1077 instead of 77. Skills needs
// three bytes: a two-byte read of 0x123456 would give 0x3456, which is 13398 instead of 1193046.
const Seeded ProtagonistValues[] = {
    {Field::LifeCur, 812},  {Field::LifeMax, 900},      {Field::PowerCur, 301},
    {Field::PowerMax, 350}, {Field::Attack, 77},        {Field::Defense, 66},
    {Field::Hit, 55},       {Field::Dodge, 44},         {Field::Speed, 33},
    {Field::Luck, 22},      {Field::Move, 11},          {Field::Insight, 99},
    {Field::Attack2, 1077}, {Field::Defense2, 1066},    {Field::Skills, 0x123456},
    {Field::Soul, 4321},    {Field::BeastEssence, 1234}};

// Fills the fake game with all twenty values the panel reads, plus the two second words. The last
// argument of poke is the width in bytes, so Skills is stored with 3 and everything else with 2.
void SeedGame(FakeGame& game) {
    for (const Seeded& s : ProtagonistValues)
        game.poke(RecordField(0, s.field), s.value, s.field == Field::Skills ? 3 : 2);
    // Money and the four values after it have addresses of their own in the layout, outside the
    // person records. Soul and BeastEssence also belong to direct boxes, yet they sit in record 0
    // and are seeded by the loop above.
    game.poke(layout::Money, 3456, 2);
    game.poke(layout::Wisdom, 61, 2);
    game.poke(layout::Benevolence, 62, 2);
    game.poke(layout::Courage, 63, 2);
    game.poke(layout::Medicine, 64, 2);
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a slot from the slot of the
// same name ending in _data, once per row. Every test builds its own PanelFixture, so no box text,
// held value or timer carries over from one test, or one data row, to the next.
class AttributePanelTest : public QObject {
    Q_OBJECT
private slots:
    void boxes_data();
    void boxes();
    void buttonsAndPictures();
    void labels();
    void startState();
    void typedLengthLimitsTypingOnly();
    void pasteInsertsWhatFits_data();
    void pasteInsertsWhatFits();
    void readsTwentyFieldsInOrder();
    void failedReadChangesNoBox_data();
    void failedReadChangesNoBox();
    void presetsOnlyFillBoxes();
    void saveWritesDirectFieldsThenHoldWritesPairs();
    void directConversions_data();
    void directConversions();
    void saveOutcomes_data();
    void saveOutcomes();
    void markLastsUntilTheTextChanges();
    void heldConversions();
    void emptyBoxesWriteNothing();
    void failureCaptions();
    void secondSaveKeepsTheHoldsEnd();
    void stopEndsHoldAndGoneGameIsSkipped();
    void escapeShowsProtagonist();
};

void AttributePanelTest::boxes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("maxTyped");
    QTest::addColumn<bool>("held");
    QTest::addColumn<double>("points");
    // The column order of the stream below must match the addColumn calls above, because Qt Test
    // checks each value's type against its column as it is streamed in. The font size defaults to
    // 10.5 points; the money box is the one row that passes another.
    auto row = [](const char* name, int l, int t, int w, int h, int maxTyped, bool held,
                  double points = 10.5) {
        QTest::newRow(name) << QString::fromLatin1(name) << Twips(l, t, w, h) << maxTyped << held
                            << points;
    };
    row("txtsxsm1", 720, 1440, 615, 270, 4, true);
    row("txtsxsm2", 1320, 1440, 615, 270, 4, true);
    row("txtsxnl1", 720, 1800, 615, 270, 4, true);
    row("txtsxnl2", 1320, 1800, 615, 270, 4, true);
    row("txtsxgj", 720, 2160, 615, 270, 4, true);
    row("txtsxfy", 720, 2520, 615, 270, 4, true);
    row("txtsxmz", 720, 2880, 615, 270, 4, true);
    row("txtsxsb", 720, 3240, 615, 270, 4, true);
    // This box and the three after it take three typed characters, so typing reaches 999 at most.
    // The typing tests use one of them, heldBox(9).
    row("txtsxsd", 2640, 1440, 615, 270, 3, true);
    row("txtsxxy", 2640, 1800, 615, 270, 3, true);
    row("txtsxyd", 2640, 2160, 615, 255, 3, true);
    row("txtsxwx", 2640, 2520, 615, 270, 3, true);
    // Typing stops at four characters here, though a read can put up to eight digits in the box,
    // since Skills is read from three bytes. That is why the typed limit must not cut text set by
    // the program.
    row("txtsxjn", 1680, 3240, 975, 255, 4, true);
    // The first of the direct boxes, whose values are written once at the save and not repeated by
    // the hold. Five typed characters allow 65535, the largest value a direct field takes, but
    // also 99999, which the save has to refuse.
    row("txtsxjq", 3480, 3210, 1185, 315, 5, false, 12);
    row("txtsxzh", 3960, 1080, 615, 270, 4, false);
    row("txtsxrd", 3960, 1440, 615, 270, 4, false);
    row("txtsxyq", 3960, 1800, 615, 270, 4, false);
    row("txtsxys", 3960, 2160, 615, 270, 4, false);
    row("txtsxlh", 3960, 2520, 615, 270, 4, false);
    row("txtsxsy", 3960, 2880, 615, 270, 4, false);
}

void AttributePanelTest::boxes() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(int, maxTyped);
    QFETCH(bool, held);
    QFETCH(double, points);
    PanelFixture f;
    // The lookup needs both the object name and the type to match, so a renamed box or a plain
    // QLineEdit gives null. The check after it ends the row before the pointer is used.
    auto* box = f.panel->findChild<TypedLengthEdit*>(name);
    QVERIFY(box);
    QCOMPARE(box->geometry(), rect);
    QCOMPARE(box->typedMaxLength(), maxTyped);
    // The mask drops the vertical alignment flags, which would otherwise make the comparison fail.
    QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 0, 255));
    // The background tells the two kinds of box apart: green for held values, light blue for
    // direct ones.
    QCOMPARE(box->palette().color(QPalette::Base),
             held ? QColor(192, 255, 192) : QColor(192, 255, 255));
    QCOMPARE(box->font().pointSizeF(), points);
    QVERIFY(box->font().bold());
    // family() returns the name that was asked for, not the font the system found, so this passes
    // on a machine without the font.
    QCOMPARE(box->font().family(), QStringLiteral("宋体"));
    QVERIFY(box->text().isEmpty());
}

void AttributePanelTest::buttonsAndPictures() {
    PanelFixture f;
    struct Expect {
        const char* name;
        QRect rect;
        QSize picture;
    } const expected[] = {
        {"cmdsxzj", Twips(1200, 240, 855, 375), {60, 26}},
        {"cmdsxdy1", Twips(2040, 240, 855, 375), {60, 25}},
        {"cmdsxdy2", Twips(2880, 240, 855, 375), {60, 25}},
        {"cmdsxdy3", Twips(1200, 600, 855, 375), {60, 25}},
        {"cmdsxdy4", Twips(2040, 600, 855, 375), {60, 25}},
        {"cmdsxdy5", Twips(2880, 600, 855, 375), {60, 23}},
        {"cmdsxbc", Twips(3840, 240, 735, 375), {65, 31}},
        {"cmdsxbc1", Twips(-1000, 240, 735, 375), {65, 31}},
        {"cmdsxbc2", Twips(-1000, 240, 735, 375), {65, 31}},
        {"cmdsxbc3", Twips(-1000, 240, 735, 375), {65, 31}},
        {"cmdsxbc4", Twips(-1000, 240, 735, 375), {65, 31}},
        {"cmdsxbc5", Twips(-1000, 240, 735, 375), {65, 31}},
        {"cmdsxqn", Twips(3840, 615, 735, 375), {57, 31}},
    };
    for (const Expect& e : expected) {
        // The click handlers and the parking of buttons are tested elsewhere in this class; here
        // the buttons are found by name to pin place and picture.
        auto* b = f.panel->findChild<QPushButton*>(QLatin1String(e.name));
        QVERIFY2(b, e.name);
        QCOMPARE(b->geometry(), e.rect);
        QVERIFY2(b->text().isEmpty(), e.name);
        // iconSize is a setting of the button and says nothing about whether a picture is there,
        // so the icon itself is checked as well.
        QCOMPARE(b->iconSize(), e.picture);
        QVERIFY2(!b->icon().isNull(), e.name);
    }
    // A parked button lies wholly left of the frame.
    QVERIFY(f.panel->saveButton(1)->geometry().right() < 0);

    auto* portrait = f.panel->findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(portrait);
    QCOMPARE(portrait->geometry(), Twips(120, 240, 1050, 1050));
    // The picture is stretched to the label when drawn, while pixmap() keeps its own size. The
    // next check therefore measures the stored picture, not the drawn one.
    QVERIFY(portrait->hasScaledContents());
    QCOMPARE(portrait->pixmap().size(), QSize(70, 70));
}

void AttributePanelTest::labels() {
    PanelFixture f;
    struct Expect {
        const char* text;
        int left, top, width;
    } const expected[] = {
        {"生命:", 120, 1440, 570},  {"内力:", 120, 1800, 570},  {"攻击:", 120, 2160, 570},
        {"防御:", 120, 2520, 570},  {"命中:", 120, 2880, 570},  {"闪避:", 120, 3240, 570},
        {"速度:", 2040, 1440, 570}, {"幸运:", 2040, 1800, 570}, {"移动:", 2040, 2160, 570},
        {"悟性:", 2040, 2520, 570}, {"技能↓", 1680, 3000, 690}, {"智慧:", 3360, 1080, 570},
        {"仁德:", 3360, 1440, 570}, {"勇气:", 3360, 1800, 570}, {"医术:", 3360, 2160, 570},
        {"灵魂:", 3360, 2520, 570}, {"兽元:", 3360, 2880, 570}, {"金钱:", 2880, 3240, 570},
    };
    // The loop below looks up the indexes 0 to 17 by name and would not notice an extra label.
    // Counting the names that start with Label2_ does.
    QCOMPARE(f.panel->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label2_"))).size(),
             18);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // The number in the object name is the position in the table above, so reordering the
        // table breaks the match.
        auto* l = f.panel->findChild<QLabel*>(QStringLiteral("Label2_%1").arg(i));
        QVERIFY(l);
        QCOMPARE(l->text(), QString::fromUtf8(expected[i].text));
        QCOMPARE(l->geometry(), Twips(expected[i].left, expected[i].top, expected[i].width, 210));
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(245, 0, 0));
        // The black window colour is painted behind the text only when autoFillBackground is on,
        // so the colour and the flag are checked together.
        QCOMPARE(l->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(l->autoFillBackground());
        QCOMPARE(l->font().pointSizeF(), 10.5);
        QVERIFY(l->font().bold());
    }
}

void AttributePanelTest::startState() {
    PanelFixture f;
    QCOMPARE(f.panel->objectName(), QStringLiteral("faesx"));
    QCOMPARE(f.panel->title(), captions::AttributePanel);
    // Exactly one save button is in place at a time. Button 0 belongs to the protagonist, and the
    // panel starts with it.
    QVERIFY(PanelFixture::inPlace(f.panel->saveButton(0)));
    for (auto* b : {f.panel->saveButton(1), f.panel->saveButton(2), f.panel->saveButton(3),
                    f.panel->saveButton(4), f.panel->saveButton(5)})
        QVERIFY(PanelFixture::parked(b));
    // Nothing touches the game until asked.
    QVERIFY(f.game.log().empty());
    // An attach that then reads nothing would leave the log empty, so the lookups are counted
    // separately.
    QCOMPARE(f.game.lookups(), 0);
}

void AttributePanelTest::typedLengthLimitsTypingOnly() {
    PanelFixture f;
    auto* speed = f.panel->heldBox(9); // three characters
    // Key clicks take the same path as a user's typing, where the limit applies. The fourth and
    // fifth characters are dropped.
    QTest::keyClicks(speed, QStringLiteral("12345"));
    QCOMPARE(speed->text(), QStringLiteral("123"));

    // Text the program puts in stays whole, even beyond the typed limit.
    f.panel->heldBox(13)->setText(QStringLiteral("16777215"));
    QCOMPARE(f.panel->heldBox(13)->text(), QStringLiteral("16777215"));
    // The user can shorten an over-long text but not lengthen it.
    f.panel->heldBox(13)->end(false);
    // The cursor was put at the end without a selection, so Backspace removes just the last digit
    // and leaves seven characters, still over the limit of four.
    QTest::keyClick(f.panel->heldBox(13), Qt::Key_Backspace);
    QCOMPARE(f.panel->heldBox(13)->text(), QStringLiteral("1677721"));
    // Seven characters are already there, so there is no room and the key changes nothing.
    QTest::keyClicks(f.panel->heldBox(13), QStringLiteral("9"));
    QCOMPARE(f.panel->heldBox(13)->text(), QStringLiteral("1677721"));
    f.panel->heldBox(13)->selectAll();
    // The first key replaces the selected text, which brings the length down to one and leaves
    // room for the second.
    QTest::keyClicks(f.panel->heldBox(13), QStringLiteral("42"));
    QCOMPARE(f.panel->heldBox(13)->text(), QStringLiteral("42"));
}

void AttributePanelTest::pasteInsertsWhatFits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from"); // selection start, or the cursor when length is 0
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    // The speed box takes three typed characters.
    QTest::newRow("into an empty box") << "" << 0 << 0 << "12345"
                                       << "123" << 3;
    // One of three characters is used, so two of the four pasted ones go in: 1 and 23 make 123.
    QTest::newRow("at the end") << "1" << 1 << 0 << "2345"
                                << "123" << 3;
    // There is room for one character at the cursor, so 2 goes between 1 and 9. The text after the
    // cursor is kept, not pushed out, and the cursor ends behind the inserted part.
    QTest::newRow("in the middle") << "19" << 1 << 0 << "2345"
                                   << "129" << 2;
    QTest::newRow("at the start") << "9" << 0 << 0 << "12345"
                                  << "129" << 2;
    // The selected 8 is removed first and its place counts as room. From 79 with one free
    // character, the 1 goes in and gives 719.
    QTest::newRow("over a selection") << "789" << 1 << 1 << "1234"
                                      << "719" << 2;
    QTest::newRow("over everything") << "789" << 0 << 3 << "45678"
                                     << "456" << 3;
    // With no room left the paste changes neither the text nor the cursor.
    QTest::newRow("into a full box") << "123" << 3 << 0 << "4"
                                     << "123" << 3;
    QTest::newRow("what fits, whole") << "1" << 1 << 0 << "23"
                                      << "123" << 3;
}

// A paste longer than the room left is not refused whole: what fits goes in.
void AttributePanelTest::pasteInsertsWhatFits() {
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    PanelFixture f;
    auto* speed = f.panel->heldBox(9);
    // Every row above is worked out for a limit of three, so a changed limit is reported here
    // instead of as a puzzling wrong text.
    QCOMPARE(speed->typedMaxLength(), 3);
    speed->setText(before);
    if (length > 0)
        speed->setSelection(from, length);
    else
        speed->setCursorPosition(from);
    speed->insert(pasted); // what a paste does with the clipboard's text
    QCOMPARE(speed->text(), after);
    // The cursor belongs directly behind what was inserted, which differs from the end of the text
    // when characters follow it, as in 129 with the cursor at 2.
    QCOMPARE(speed->cursorPosition(), cursor);
}

void AttributePanelTest::readsTwentyFieldsInOrder() {
    PanelFixture f;
    SeedGame(f.game);
    f.panel->ReadProtagonistAttributes();

    // Skills is read first although its box is the thirteenth. The rest follow the order of the
    // boxes: the other held values, then money and the remaining direct fields.
    const QStringList expectedReads = {
        AccessText(RecordField(0, Field::Skills), 3),
        AccessText(RecordField(0, Field::LifeCur), 2),
        AccessText(RecordField(0, Field::LifeMax), 2),
        AccessText(RecordField(0, Field::PowerCur), 2),
        AccessText(RecordField(0, Field::PowerMax), 2),
        AccessText(RecordField(0, Field::Attack), 2),
        AccessText(RecordField(0, Field::Defense), 2),
        AccessText(RecordField(0, Field::Hit), 2),
        AccessText(RecordField(0, Field::Dodge), 2),
        AccessText(RecordField(0, Field::Speed), 2),
        AccessText(RecordField(0, Field::Luck), 2),
        AccessText(RecordField(0, Field::Move), 2),
        AccessText(RecordField(0, Field::Insight), 2),
        AccessText(layout::Money, 2),
        AccessText(layout::Wisdom, 2),
        AccessText(layout::Benevolence, 2),
        AccessText(layout::Courage, 2),
        AccessText(layout::Medicine, 2),
        AccessText(RecordField(0, Field::Soul), 2),
        AccessText(RecordField(0, Field::BeastEssence), 2),
    };
    // The whole log is compared, so an extra read, a write or a changed order fails the test too.
    QCOMPARE(AccessTexts(f.game.log()), expectedReads);
    // One attach serves all twenty reads.
    QCOMPARE(f.game.lookups(), 1);
    // The protagonist's panel shows the first word of each combat pair, Skills from 3 bytes.
    QCOMPARE(f.boxTexts(), QString("812 900 301 350 77 66 55 44 33 22 11 99 1193046 "
                                   "3456 61 62 63 64 4321 1234")
                               .split(' '));
}

void AttributePanelTest::failedReadChangesNoBox_data() {
    QTest::addColumn<int>("failure");
    QTest::newRow("game not running") << 0;
    QTest::newRow("window found but process not opened") << 1;
    QTest::newRow("first read fails") << 2;
    QTest::newRow("last read fails") << 3;
}

void AttributePanelTest::failedReadChangesNoBox() {
    QFETCH(int, failure);
    PanelFixture f;
    SeedGame(f.game);
    // Every box gets a text no seeded value matches, and the money box one that is not a number. A
    // box that is refilled or cleared would therefore differ from the copy taken below.
    f.setAllBoxes(QStringLiteral("7"));
    f.panel->directBox(1)->setText(QStringLiteral("typed"));
    const QStringList before = f.boxTexts();
    switch (failure) {
    case 0:
        f.game.stop();
        break;
    case 1:
        f.game.refuseOpen(true);
        break;
    case 2:
        f.game.makeUnreadable(RecordField(0, Field::Skills), 3);
        break;
    // This is the last of the twenty reads, so nineteen have succeeded when it fails. The boxes
    // can stay unchanged only if the panel collects all values before it fills the first box.
    case 3:
        f.game.makeUnreadable(RecordField(0, Field::BeastEssence), 2);
        break;
    }
    f.panel->ReadProtagonistAttributes();
    QCOMPARE(f.boxTexts(), before);
    // A failed read is silent: the caption stays as it was at the start.
    QCOMPARE(f.panel->title(), captions::AttributePanel);
}

void AttributePanelTest::presetsOnlyFillBoxes() {
    PanelFixture f;
    // A caption other than the starting one is set first, so a preset that put the old caption
    // back would be noticed.
    f.panel->setTitle(captions::AttributeSaveOk);
    f.panel->presetButton()->click();
    // Skills takes 32767, the largest value a hold writes as it stands.
    QCOMPARE(f.boxTexts(), QString("9999 9999 9999 9999 9999 9999 9999 9999 250 250 100 250 32767 "
                                   "30000 999 999 999 999 9999 9999")
                               .split(' '));
    // Filling in the presets neither looks for the game nor starts a hold; that is left to the
    // save.
    QVERIFY(f.game.log().empty());
    QCOMPARE(f.game.lookups(), 0);
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
    QVERIFY(!f.holds.tick(0)->isActive());
}

void AttributePanelTest::saveWritesDirectFieldsThenHoldWritesPairs() {
    PanelFixture f;
    // Different numbers per box reveal a value that lands in the wrong field, and -5 checks how a
    // negative one is stored.
    const QStringList held = QString("-5 2 3 4 5 6 7 8 9 10 11 12 13").split(' ');
    const auto heldBoxes = {f.panel->heldBox(1),  f.panel->heldBox(2),  f.panel->heldBox(3),
                            f.panel->heldBox(4),  f.panel->heldBox(5),  f.panel->heldBox(6),
                            f.panel->heldBox(7),  f.panel->heldBox(8),  f.panel->heldBox(9),
                            f.panel->heldBox(10), f.panel->heldBox(11), f.panel->heldBox(12),
                            f.panel->heldBox(13)};
    int i = 0;
    for (auto* box : heldBoxes)
        box->setText(held[i++]);
    f.panel->directBox(1)->setText(QStringLiteral("30000"));
    f.panel->directBox(2)->setText(QStringLiteral("21"));
    f.panel->directBox(3)->setText(QStringLiteral("22"));
    f.panel->directBox(4)->setText(QStringLiteral("23"));
    f.panel->directBox(5)->setText(QStringLiteral("24"));
    f.panel->directBox(6)->setText(QStringLiteral("25"));
    f.panel->directBox(7)->setText(QStringLiteral("26"));

    // The click goes through the button's signal, which also tests the connection. Other tests
    // call cmdsxbc_Click directly.
    f.panel->saveButton(0)->click();
    // The save writes only the seven direct fields; the held ones wait for the first tick.
    // Before the first write it reads each of them once, for its undo.
    QCOMPARE(
        AccessTexts(f.game.log()),
        QStringList({AccessText(layout::Money, 2), AccessText(layout::Wisdom, 2),
                     AccessText(layout::Benevolence, 2), AccessText(layout::Courage, 2),
                     AccessText(layout::Medicine, 2), AccessText(RecordField(0, Field::Soul), 2),
                     AccessText(RecordField(0, Field::BeastEssence), 2),
                     AccessText(layout::Money, 2, 30000), AccessText(layout::Wisdom, 2, 21),
                     AccessText(layout::Benevolence, 2, 22), AccessText(layout::Courage, 2, 23),
                     AccessText(layout::Medicine, 2, 24),
                     AccessText(RecordField(0, Field::Soul), 2, 25),
                     AccessText(RecordField(0, Field::BeastEssence), 2, 26)}));
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
    QVERIFY(f.holds.tick(0)->isActive());
    // A save starts two timers of the same index: the tick that repeats the writes and the stop
    // that ends them. Index 1 belongs to another hold and must stay idle.
    QVERIFY(f.holds.stop(0)->isActive());
    QVERIFY(!f.holds.tick(1)->isActive());

    f.game.clearLog();
    // Calling the slot by hand gives exactly one tick at a known moment. The event loop has not
    // run since the click, so the timer itself has not fired yet.
    f.holds.tmrsxzj_Timer();
    auto w = [](Field field, std::uint32_t v) { return AccessText(RecordField(0, field), 2, v); };
    // Ten values have two words and both get the same number; LifeMax, PowerMax and Skills have
    // one, which makes 10 * 2 + 3 = 23 writes. The -5 becomes 65536 - 5 = 65531, or 0xFFFB. Skills
    // is written with two bytes here, though it is read with three.
    const QStringList expectedHold = {
        w(Field::Skills, 13),  w(Field::LifeCur, 0xFFFB), w(Field::LifeCur2, 0xFFFB),
        w(Field::LifeMax, 2),  w(Field::PowerCur, 3),     w(Field::PowerCur2, 3),
        w(Field::PowerMax, 4), w(Field::Attack, 5),       w(Field::Attack2, 5),
        w(Field::Defense, 6),  w(Field::Defense2, 6),     w(Field::Hit, 7),
        w(Field::Hit2, 7),     w(Field::Dodge, 8),        w(Field::Dodge2, 8),
        w(Field::Speed, 9),    w(Field::Speed2, 9),       w(Field::Luck, 10),
        w(Field::Luck2, 10),   w(Field::Move, 11),        w(Field::Move2, 11),
        w(Field::Insight, 12), w(Field::Insight2, 12),
    };
    QCOMPARE(AccessTexts(f.game.writes()), expectedHold);
    // One lookup came from the save and one from the tick.
    QCOMPARE(f.game.lookups(), 2); // every tick attaches afresh
}

void AttributePanelTest::directConversions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("value");
    // A direct field is 16 bits: -32768..65535 is written (negatives as their two's
    // complement), nothing beyond it is.
    QTest::newRow("largest") << "65535" << true << 0xFFFF;
    // Keeping the low 16 bits would turn 65536 into 0 and wipe the field, so the value is refused
    // instead.
    QTest::newRow("one past largest is not wrapped") << "65536" << false << 0;
    QTest::newRow("99999 is not wrapped to 34463") << "99999" << false << 0;
    // The lowest accepted number; as a 16-bit pattern it is 0x8000.
    QTest::newRow("smallest") << "-32768" << true << 0x8000;
    QTest::newRow("one past smallest") << "-32769" << false << 0;
    QTest::newRow("minus one") << "-1" << true << 0xFFFF;
    // A direct box takes the leading number and ignores the rest. A held box refuses the same
    // text, as heldConversions shows.
    QTest::newRow("digits then letters") << "12abc" << true << 12;
    // A half goes to the even neighbour, so 12.5 gives 12 and not 13.
    QTest::newRow("half to even") << "12.5" << true << 12;
    // The range is checked after rounding: 65535.5 goes to the even 65536, which no longer fits.
    QTest::newRow("rounds past largest") << "65535.5" << false << 0;
    // Zero is a value like any other and must not be mistaken for an empty box.
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("empty is not written") << "" << false << 0;
    QTest::newRow("letters are not written") << "abc" << false << 0;
    QTest::newRow("beyond 32 bits is not written") << "2147483648" << false << 0;
}

void AttributePanelTest::directConversions() {
    QFETCH(QString, text);
    QFETCH(bool, written);
    QFETCH(int, value);
    PanelFixture f;
    // Starting values that differ from everything written let the test tell a skipped write from a
    // completed one.
    f.game.poke(layout::Money, 777, 2);
    f.game.poke(layout::Wisdom, 5, 2);
    f.panel->directBox(1)->setText(text);
    // This box is accepted in every row. It shows that a refused neighbour does not stop the save,
    // and it keeps the save from ending with the caption for nothing written.
    f.panel->directBox(2)->setText(QStringLiteral("6"));
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.game.peek(layout::Money, 2), written ? std::uint32_t(value) : 777u);
    // Wisdom accounts for one write and money for the other when it is accepted.
    QCOMPARE(f.game.writes().size(), std::size_t(written ? 2 : 1));
    QCOMPARE(f.game.peek(layout::Wisdom, 2), 6u);
    // Text that is there but not written is one box not written; an empty box is none.
    const bool refused = !written && !text.isEmpty();
    QCOMPARE(f.panel->title(),
             refused ? captions::AttributeSaveNotAllWritten(1) : captions::AttributeSaveOk);
    // The mark follows the same rule as the caption: text that could not be used is marked, an
    // empty box is not.
    QCOMPARE(AttributePanel::notTaken(f.panel->directBox(1)), refused);
}

// Every kind of box content, in a held and a direct box, beside a box that is taken: what the
// caption says, which boxes are marked, and the notice's lines.
void AttributePanelTest::saveOutcomes_data() {
    QTest::addColumn<QString>("skills"); // the skills box (held, column 13)
    QTest::addColumn<QString>("money");  // the money box (direct, field 1)
    QTest::addColumn<QString>("life");   // the life box (held, column 1)
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("notice"); // empty: no notice

    const QString ok = captions::AttributeSaveOk;
    const QString nothing = captions::AttributeSaveNothingWritten;
    QTest::newRow("numbers everywhere") << "32767"
                                        << "65535"
                                        << "100" << ok << QStringList{};
    QTest::newRow("empty boxes are no refusal") << ""
                                                << ""
                                                << "100" << ok << QStringList{};
    // Both kinds of box round: 12.5 is held as 12 and 3.5 is written as 4. Rounding does not count
    // as a refusal.
    QTest::newRow("a fraction is rounded, taken") << "12.5"
                                                  << "3.5"
                                                  << "100" << ok << QStringList{};
    QTest::newRow("skills beyond a held value")
        << "99999"
        << ""
        << "100" << captions::AttributeSaveNotAllWritten(1)
        << QStringList{QStringLiteral("技能 99999：超出可保持的范围 −32768～32767，没有保存")};
    QTest::newRow("money beyond 16 bits")
        << ""
        << "99999"
        << "100" << captions::AttributeSaveNotAllWritten(1)
        << QStringList{QStringLiteral("金钱 99999：超出可写入的范围 −32768～65535，没有写入")};
    // The notice has one line per refused box, held boxes before direct ones. The ending differs
    // by kind: a held value is not saved, a direct one not written.
    QTest::newRow("letters in both, life taken")
        << "abc"
        << "x1"
        << "100" << captions::AttributeSaveNotAllWritten(2)
        << QStringList{QStringLiteral("技能 abc：不是数字，没有保存"),
                       QStringLiteral("金钱 x1：不是数字，没有写入")};
    // One box is refused, but since no other was accepted, the caption says that nothing was
    // written instead of counting one. The notice still names the box.
    QTest::newRow("abc in life alone: nothing went in")
        << ""
        << ""
        << "abc" << nothing << QStringList{QStringLiteral("生命 abc：不是数字，没有保存")};
    QTest::newRow("every box empty: nothing went in") << ""
                                                      << ""
                                                      << "" << nothing << QStringList{};
    // The prefix tells the test to insert the text instead of setting it, so the typed limit
    // applies and 1234 remains.
    QTest::newRow("a paste cut to the box: what it kept is taken")
        << ""
        << ""
        << "paste:12345" << ok << QStringList{};
    // 16777215 is the largest number three bytes can hold, so a read can put it in the box. Saving
    // it back unchanged is still refused, because a held value is a signed 16-bit number.
    QTest::newRow("a read beyond a held value is not taken")
        << "16777215"
        << ""
        << "100" << captions::AttributeSaveNotAllWritten(1)
        << QStringList{QStringLiteral("技能 16777215：超出可保持的范围 −32768～32767，没有保存")};
}

void AttributePanelTest::saveOutcomes() {
    QFETCH(QString, skills);
    QFETCH(QString, money);
    QFETCH(QString, life);
    QFETCH(QString, caption);
    QFETCH(QStringList, notice);
    PanelFixture f;
    // The spy has to be connected before the save, as it records just the signals sent after that.
    QSignalSpy notices(f.panel, &AttributePanel::noticeRequested);
    f.panel->heldBox(13)->setText(skills);
    f.panel->directBox(1)->setText(money);
    QLineEdit* lifeBox = f.panel->heldBox(1);
    if (life.startsWith(QStringLiteral("paste:"))) {
        // The life box takes four typed characters: a longer paste keeps what fits.
        lifeBox->insert(life.mid(6));
        QCOMPARE(lifeBox->text(), QStringLiteral("1234"));
    } else {
        lifeBox->setText(life);
    }
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), caption);
    if (notice.isEmpty()) {
        QCOMPARE(notices.count(), 0);
    } else {
        QCOMPARE(notices.count(), 1);
        // Splitting at the line breaks compares the order and the number of lines as well as their
        // words.
        QCOMPARE(notices.at(0).at(0).toString().split(u'\n'), notice);
    }
    // The boxes not taken are drawn in red and say why; the others keep their blue.
    int marked = 0;
    // A bool adds 0 or 1, so the two loops count the marked boxes among all twenty. The count must
    // equal the number of notice lines.
    for (int column = 1; column <= 13; ++column)
        marked += AttributePanel::notTaken(f.panel->heldBox(column));
    for (int field = 1; field <= 7; ++field)
        marked += AttributePanel::notTaken(f.panel->directBox(field));
    QCOMPARE(marked, notice.size());
    for (QLineEdit* box : {f.panel->heldBox(13), f.panel->directBox(1), f.panel->heldBox(1)}) {
        const bool red = AttributePanel::notTaken(box);
        QCOMPARE(box->palette().color(QPalette::Text), red ? QColor(220, 0, 0) : QColor(0, 0, 255));
        // The tooltip carries the reason, so it must be there exactly when the box is marked.
        QCOMPARE(box->toolTip().isEmpty(), !red);
    }
    // Nothing went in: nothing is held, no hold runs.
    QCOMPARE(f.holds.tick(0)->isActive(), caption != captions::AttributeSaveNothingWritten);
}

// A marked box stays marked until its text changes, whoever changes it, or the panel reads.
void AttributePanelTest::markLastsUntilTheTextChanges() {
    PanelFixture f;
    SeedGame(f.game);
    f.panel->heldBox(1)->setText(QStringLiteral("abc"));
    f.panel->heldBox(2)->setText(QStringLiteral("abc"));
    // 70000 is above 65535 and is refused. With the two held boxes that makes the three in the
    // caption; the 7 in the next box is accepted.
    f.panel->directBox(1)->setText(QStringLiteral("70000"));
    f.panel->directBox(2)->setText(QStringLiteral("7"));
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveNotAllWritten(3));
    QVERIFY(AttributePanel::notTaken(f.panel->heldBox(1)));
    QVERIFY(AttributePanel::notTaken(f.panel->directBox(1)));

    // Typing in a box takes its mark away; the others keep theirs.
    f.panel->heldBox(1)->setFocus();
    // Backspace turns abc into ab. That is still no number, but the mark goes because the text
    // changed, not because it became valid.
    QTest::keyClick(f.panel->heldBox(1), Qt::Key_Backspace);
    QVERIFY(!AttributePanel::notTaken(f.panel->heldBox(1)));
    QCOMPARE(f.panel->heldBox(1)->palette().color(QPalette::Text), QColor(0, 0, 255));
    QVERIFY(AttributePanel::notTaken(f.panel->heldBox(2)));
    // A save with the same text marks it again; a failed attach changes no mark.
    f.game.stop();
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveFailed);
    // The save stops at the failed attach before it judges any box, so the mark left by the first
    // save is still there.
    QVERIFY(AttributePanel::notTaken(f.panel->heldBox(2)));
    // The game must be back for the read below to work, because a failed read changes no box and
    // would leave the marks.
    f.game.start();
    // A read takes every mark away with the text.
    f.panel->ReadProtagonistAttributes();
    for (int column = 1; column <= 13; ++column)
        QVERIFY(!AttributePanel::notTaken(f.panel->heldBox(column)));
    for (int field = 1; field <= 7; ++field)
        QVERIFY(!AttributePanel::notTaken(f.panel->directBox(field)));
}

void AttributePanelTest::heldConversions() {
    PanelFixture f;
    // Runs one tick and returns what it wrote to Attack, or an empty string if it wrote nothing
    // there. Two writes would come back joined by a comma and fail the comparisons.
    auto heldAttack = [&] {
        f.game.clearLog();
        f.holds.tmrsxzj_Timer();
        QStringList attack;
        // The part before the equals sign names the address and width. The 0 passed to AccessText
        // is there to produce that form and is cut off again. Attack2 has another address and is
        // filtered out.
        for (const QString& a : AccessTexts(f.game.writes()))
            if (a.section('=', 0, 0) ==
                AccessText(RecordField(0, Field::Attack), 2, 0).section('=', 0, 0))
                attack << a.section('=', 1);
        return attack.join(',');
    };
    // Never set, and the first text does not convert: the hold leaves Attack alone.
    f.panel->heldBox(5)->setText(QStringLiteral("40000"));
    f.panel->cmdsxbc_Click();
    QCOMPARE(heldAttack(), QString());
    // 40000 is above 32767, so no value was stored and row 0 stays without one for this column.
    QVERIFY(!f.holds.values().Held(0, 5).has_value());

    f.panel->heldBox(5)->setText(QStringLiteral("12.5"));
    f.panel->cmdsxbc_Click();
    QCOMPARE(heldAttack(), QStringLiteral("12"));
    // Spaces around the number are accepted. 13.5 goes to the even 14, as 12.5 went to 12.
    f.panel->heldBox(5)->setText(QStringLiteral(" 13.5 "));
    f.panel->cmdsxbc_Click();
    QCOMPARE(heldAttack(), QStringLiteral("14"));
    // A text that does not convert keeps the earlier value, which is still held.
    for (const char* text : {"40000", "12abc", ""}) {
        // Too large, letters after the digits, and empty: each leaves the 14 from the save before.
        // An emptied box therefore does not release a value that is already held.
        f.panel->heldBox(5)->setText(QLatin1String(text));
        f.panel->cmdsxbc_Click();
        QCOMPARE(heldAttack(), QStringLiteral("14"));
    }
    // Rows of the other persons are untouched by the protagonist's save.
    for (int row = 1; row < HeldValues::Rows; ++row)
        QVERIFY(!f.holds.values().Held(row, 5).has_value());
}

void AttributePanelTest::emptyBoxesWriteNothing() {
    PanelFixture f;
    // Nothing to store or write: the save says so and starts no hold.
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveNothingWritten);
    // Neither timer may run, since a hold without values would have nothing to repeat.
    QVERIFY(!f.holds.tick(0)->isActive() && !f.holds.stop(0)->isActive());
    // Even a tick called by hand writes nothing, because a value that was never set is skipped and
    // not treated as zero.
    f.holds.tmrsxzj_Timer();
    QVERIFY(f.game.writes().empty());
    // The presets' Skills, 32767, is held like every other preset: 23 writes a tick.
    f.panel->cmdsxqn_Click();
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
    f.game.clearLog();
    f.holds.tmrsxzj_Timer();
    // All thirteen held values are set now, so the tick makes its full round of writes: two for
    // each of the ten pairs and one for each of the three single fields.
    QCOMPARE(f.game.writes().size(), std::size_t(23));
    QCOMPARE(f.game.peek(RecordField(0, Field::Skills), 2), 32767u);
}

void AttributePanelTest::failureCaptions() {
    PanelFixture f;
    f.panel->cmdsxqn_Click();

    f.game.stop();
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveFailed);
    QVERIFY(f.game.log().empty());
    QVERIFY(!f.holds.tick(0)->isActive());
    QVERIFY(!f.holds.stop(0)->isActive());
    // The boxes are full of valid presets, yet none was stored. Without the game a save must not
    // leave values behind for a later hold.
    QVERIFY(!f.holds.values().Held(0, 1).has_value());

    // Back again: the next save works without anything else done.
    f.game.start();
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
    QCOMPARE(f.game.peek(layout::Money, 2), 30000u);

    // A refused write (a read-only field) is a failure, and the other writes still happen.
    f.game.protect(layout::Wisdom, 2);
    f.panel->directBox(1)->setText(QStringLiteral("1234"));
    f.panel->cmdsxbc_Click();
    QCOMPARE(f.panel->title(), captions::AttributeSaveFailed);
    // Money is written before the refused Wisdom, and its new value stays: the failure does not
    // take back what was already written.
    QCOMPARE(f.game.peek(layout::Money, 2), 1234u);
    // BeastEssence is the last direct write, so this shows that the save went on after the
    // refusal.
    QCOMPARE(f.game.peek(RecordField(0, Field::BeastEssence), 2), 9999u);
    QCOMPARE(f.holds.values().Held(0, 1), std::optional<std::int16_t>(9999));

    // Reading never sets a caption.
    f.panel->ReadProtagonistAttributes();
    // The read succeeds here, and the failure caption of the save still stands.
    QCOMPARE(f.panel->title(), captions::AttributeSaveFailed);
}

void AttributePanelTest::secondSaveKeepsTheHoldsEnd() {
    PanelFixture f;
    f.panel->heldBox(1)->setText(QStringLiteral("100"));
    f.panel->cmdsxbc_Click();
    // Waits with the event loop running, which lets the stop timer count down and the tick timer
    // fire.
    QTest::qWait(300);
    const int left = f.holds.stop(0)->remainingTime();
    f.panel->heldBox(1)->setText(QStringLiteral("200"));
    f.panel->cmdsxbc_Click();
    // Enabling a running stop timer does not start its 50 s again.
    QVERIFY2(f.holds.stop(0)->remainingTime() <= left,
             qPrintable(QString::number(f.holds.stop(0)->remainingTime())));
    // After 300 ms about 49700 ms of the 50 seconds remain, and a restarted timer would show close
    // to 50000. The limit of 49800 lies between the two.
    QVERIFY(f.holds.stop(0)->remainingTime() < 49800);
    // While the event loop ran, the hold ticked and wrote the first value.
    QCOMPARE(f.game.peek(RecordField(0, Field::LifeCur), 2), 100u);
    // The tick uses the values stored at that moment, so the second save replaces the 100 without
    // restarting the hold.
    f.holds.tmrsxzj_Timer();
    QCOMPARE(f.game.peek(RecordField(0, Field::LifeCur2), 2), 200u);
}

void AttributePanelTest::stopEndsHoldAndGoneGameIsSkipped() {
    PanelFixture f;
    f.panel->heldBox(1)->setText(QStringLiteral("100"));
    f.panel->cmdsxbc_Click();
    // Started by hand, so the test can show that ending hold 0 leaves the other one alone.
    f.holds.tick(1)->start(); // another hold runs on
    f.game.stop();
    f.game.clearLog();
    f.holds.tmrsxzj_Timer();
    QVERIFY(f.game.log().empty());
    // A tick without the game just does nothing. The timer keeps running, and since each tick
    // attaches afresh, the writes can resume when the game is back.
    QVERIFY(f.holds.tick(0)->isActive());

    // This is the slot of the stop timer, called directly instead of waiting out the 50 seconds.
    // It ends both timers of hold 0.
    f.holds.tmrsxzj1_Timer();
    QVERIFY(!f.holds.tick(0)->isActive());
    QVERIFY(!f.holds.stop(0)->isActive());
    QVERIFY(f.holds.tick(1)->isActive());
    // The end of the hold is not announced; the caption of the save stays.
    QCOMPARE(f.panel->title(), captions::AttributeSaveOk);
}

void AttributePanelTest::escapeShowsProtagonist() {
    PanelFixture f;
    SeedGame(f.game);
    f.host.resize(400, 300);
    f.host.show();
    // Keyboard shortcuts in Qt need a window that is shown and active, so the test waits for both
    // before it sends Esc.
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    QVERIFY(MakeActive(&f.host));

    // A member's save button is in place, as after a member button.
    struct : velmor::TeamSelection {
        void ReadTeamSlots() override {}
        // Every team slot reports entry 3, so the click below finds a member selected without a
        // real team list.
        int selectedEntry(int) const override { return 3; }
    } slotTwoHolds;
    f.panel->setTeamSelection(&slotTwoHolds);
    // Puts the save button of this member in place of the protagonist's, which gives Esc something
    // to undo.
    f.panel->cmdsxdy2_Click();
    QVERIFY(PanelFixture::inPlace(f.panel->saveButton(2)));

    // Hidden, the panel ignores Esc.
    f.panel->hide();
    QTest::keyClick(&f.host, Qt::Key_Escape);
    QVERIFY(PanelFixture::inPlace(f.panel->saveButton(2)));
    // An Esc that got through would have read the game and put the seeded 812 here.
    QVERIFY(f.panel->heldBox(1)->text().isEmpty());

    f.panel->show();
    // The key goes to an edit box inside the panel, which shows that Esc works while the user is
    // typing.
    QTest::keyClick(f.panel->heldBox(5), Qt::Key_Escape);
    QVERIFY(PanelFixture::inPlace(f.panel->saveButton(0)));
    for (auto* b : {f.panel->saveButton(1), f.panel->saveButton(2), f.panel->saveButton(3),
                    f.panel->saveButton(4), f.panel->saveButton(5)})
        QVERIFY(PanelFixture::parked(b));
    // 812 is the seeded current life, so Esc also read the protagonist's values and did not just
    // swap the buttons.
    QCOMPARE(f.panel->heldBox(1)->text(), QStringLiteral("812"));
}

// Supplies main() with the application object that widgets need, then runs the test class. The
// include after it is required because the Q_OBJECT class is declared in a .cpp file, so its
// generated code has to be compiled in here.
QTEST_MAIN(AttributePanelTest)
#include "AttributePanelTest.moc"

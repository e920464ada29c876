// The team panel on a fake game: the selection handling and its cascade, typed text, the
// read-back of the team slots and the save.

#include "team/TeamPanel.h"

#include "data/StatusCaptions.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/FakeGame.h"
#include "support/Keyboard.h"
#include "team/MemberList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using velmor::MemberList;
using velmor::TeamPanel;
using velmor::test::FakeGame;
using velmor::test::GiveKeyboard;
namespace layout = mdlvr::layout;
namespace captions = velmor::captions;

namespace {

// Cases are written compactly: "1:32 2:0" chooses entry 32 in list 1, then entry 0 in list 2;
// the expected state is five list indexes, five enabled flags ("11000"), ten code boxes.
struct Choice {
    // List number 1 to 5 when the text is a choice. save() parses its expected writes with the
    // same type, and there the pair is a byte offset from TeamSlots and the byte's value: "2:37"
    // means byte 2 receives 37.
    int slot;
    int index;
};

// Blanks separate the pairs and a colon splits each pair. An empty string gives an empty list, so
// rows with nothing to choose or nothing written need no special case. A part without a colon
// would break the p[1] access, so the rows must be well formed.
QList<Choice> ParseChoices(const QString& text) {
    QList<Choice> out;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = part.split(u':');
        out.append({p[0].toInt(), p[1].toInt()});
    }
    return out;
}

// Base 16 is for slot ids such as "FFFF", which becomes 65535. The result of toInt is not checked,
// so a part that is no number counts as 0.
QList<int> ParseInts(const QString& text, int base = 10) {
    QList<int> out;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts))
        out.append(part.toInt(nullptr, base));
    return out;
}

// The offscreen platform cannot raise or grab for a drop-down; it says so at every popup.
QtMessageHandler previousHandler = nullptr;
void QuietPopupWarnings(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    if (type == QtWarningMsg && msg.startsWith(QStringLiteral("This plugin does not support")))
        return;
    // Whatever is not the popup notice goes on to the handler that was installed before, so other
    // warnings still reach the test log.
    previousHandler(type, context, msg);
}

// An empty slot is 0xFFFF, which is 255 in both of its bytes, so five empty slots fill the ten
// code boxes with 255.
const QString AllUnset = QStringLiteral("255 255 255 255 255 255 255 255 255 255");

} // namespace

class TeamPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first case. The returned handler must be kept, because
    // QuietPopupWarnings passes the remaining messages on to it.
    void initTestCase() { previousHandler = qInstallMessageHandler(QuietPopupWarnings); }
    void init();
    void cleanup();

    void startState();
    void selection_data();
    void selection();
    void arrowKeysChoose();
    void wheelChoosesOnlyWithFocus();
    void typedTextSelectsNothing_data();
    void typedTextSelectsNothing();
    void readBack_data();
    void readBack();
    void readBackReadsLowBytesThroughLatestAttach();
    void readBackWithGameGoneChangesNothing();
    void assignedEntryReplacesTypedText_data();
    void assignedEntryReplacesTypedText();
    void save_data();
    void save();
    void saveWritesReadBackSlotsUnchanged();
    void saveConvertsCodeBoxText();

private:
    // Chooses entry `index` of list N as a user does: open the drop-down and click the entry.
    void choose(int slot, int index);
    // Stops at the first choice that fails. A QtTest check leaves just the function it stands in,
    // so callers have to ask currentTestFailed() themselves before they go on.
    void chooseAll(const QString& choices);
    void verifyState(const QString& indexes, const QString& enabled, const QString& codes);
    void pokeSlots(const QString& hexIds);

    // The order matters: the link is built on the game, the panel on the link, and the spy watches
    // the panel. Members are destroyed in reverse order, which suits that chain too.
    std::unique_ptr<FakeGame> game_;
    std::unique_ptr<mdlvr::GameLink> link_;
    std::unique_ptr<TeamPanel> panel_;
    // Records memberHoldsStopped with the list number as its argument. Cases that use `before`
    // choices clear it first, so that the setup's signals are not counted.
    std::unique_ptr<QSignalSpy> stops_;
};

// QtTest calls this before each test function and before each data row, so no row inherits
// selections, memory contents or logged accesses from another.
void TeamPanelTest::init() {
    game_ = std::make_unique<FakeGame>();
    game_->start();
    link_ = std::make_unique<mdlvr::GameLink>(*game_);
    panel_ = std::make_unique<TeamPanel>(*link_, nullptr);
    panel_->resize(321, 241);
    panel_->show();
    // Focus, key and popup handling depend on a window that is exposed and active. If one of these
    // checks fails here, QtTest does not run the test function.
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
    QVERIFY(velmor::test::MakeActive(panel_.get()));
    // Created last, so signals sent while the panel is built and shown are not in the record.
    stops_ = std::make_unique<QSignalSpy>(panel_.get(), &TeamPanel::memberHoldsStopped);
}

// Tears down in the reverse of init(): the panel goes before the link it was given, and the link
// before the game it was given.
void TeamPanelTest::cleanup() {
    stops_.reset();
    panel_.reset();
    link_.reset();
    game_.reset();
}

// Goes through the real popup instead of setCurrentIndex(), so the case exercises the path of a
// user's choice. The list must be enabled at that moment, which means that the lists before it
// have to be chosen first.
void TeamPanelTest::choose(int slot, int index) {
    MemberList* list = panel_->findChild<MemberList*>(QStringLiteral("Combo%1").arg(slot));
    QVERIFY(list);
    // A disabled list usually points to a wrong row: "3:31" alone fails here, because list 3
    // becomes available after a character has been chosen in list 2.
    QVERIFY2(list->isEnabled(), qPrintable(QStringLiteral("list %1 is disabled").arg(slot)));
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());
    // The index is taken in the column the list displays and under the view's own root, so the
    // rectangle asked for below belongs to the visible entry.
    const QModelIndex item = view->model()->index(index, list->modelColumn(), view->rootIndex());
    // The lists hold 138 entries, more than the drop-down need show at once. Without scrolling,
    // the rectangle of a far entry such as 137 could lie outside the viewport and the click would
    // miss.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    // Closing the popup can take some turns of the event loop. Waiting for it keeps a later choice
    // from starting under an open drop-down.
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list->currentIndex(), index);
}

void TeamPanelTest::chooseAll(const QString& choices) {
    for (const Choice& c : ParseChoices(choices)) {
        choose(c.slot, c.index);
        if (QTest::currentTestFailed())
            return;
    }
}

// Compares the whole visible state: selection, availability, shown text and code boxes. Index -1
// means that nothing was ever selected, while 0 is the entry 空; both show 空, so the index alone
// tells them apart.
void TeamPanelTest::verifyState(const QString& indexes, const QString& enabled,
                                const QString& codes) {
    const QList<int> wantIndex = ParseInts(indexes);
    const QStringList wantCodes = codes.split(u' ', Qt::SkipEmptyParts);
    // Object names count from 1, the parsed lists and the flag string from 0, hence n - 1
    // throughout.
    for (int n = 1; n <= 5; ++n) {
        auto* list = panel_->findChild<MemberList*>(QStringLiteral("Combo%1").arg(n));
        QCOMPARE(list->currentIndex(), wantIndex[n - 1]);
        // The panel's answer has to agree with the widget, or code asking the panel would act on a
        // different member than the one displayed.
        QCOMPARE(panel_->selectedEntry(n), wantIndex[n - 1]);
        QCOMPARE(list->isEnabled(), enabled[n - 1] == u'1');
        // The text part shows the selected name, or "空" while nothing is selected.
        QCOMPARE(list->currentText(),
                 wantIndex[n - 1] < 0 ? QStringLiteral("空") : list->itemText(wantIndex[n - 1]));
    }
    // Two boxes belong to each list: box 2n-1 holds the low byte and box 2n the high byte. Id 37
    // in list 1 therefore reads "37 0" at the front of the string.
    for (int k = 1; k <= 10; ++k) {
        auto* box = panel_->findChild<QLineEdit*>(QStringLiteral("txtdwdm%1").arg(k));
        QVERIFY(box);
        QCOMPARE(box->text(), wantCodes[k - 1]);
    }
}

// Puts five 16-bit ids straight into the fake game's memory, bypassing the link. readBack()
// expects no writes after this, so the setup must not count as one.
void TeamPanelTest::pokeSlots(const QString& hexIds) {
    const QList<int> ids = ParseInts(hexIds, 16);
    for (int n = 1; n <= 5; ++n)
        game_->poke(layout::TeamSlot(n), static_cast<std::uint32_t>(ids[n - 1]), 2);
}

void TeamPanelTest::startState() {
    verifyState("-1 -1 -1 -1 -1", "10000", AllUnset);
    QCOMPARE(panel_->title(), captions::TeamPanel);
    for (int n = 1; n <= 5; ++n) {
        auto* list = panel_->findChild<MemberList*>(QStringLiteral("Combo%1").arg(n));
        // Indexes run from 0, the entry 空, to 137. An index is not always the id: the rows below
        // pair entry 1 with id 1, but entry 31 with 36, 32 with 37 and 137 with 142.
        QCOMPARE(list->count(), 138);
        QVERIFY(list->isEditable());
        QCOMPARE(list->itemText(31), QStringLiteral("主角"));
        QCOMPARE(list->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(list->palette().color(QPalette::Active, QPalette::Base), QColor(192, 255, 192));
        // The text part shows the list's own font, not the frame's.
        const QFontInfo shown(list->lineEdit()->font());
        // QFontInfo reports the font that is really used after matching, not the one requested, so
        // this also fails when the size or weight cannot be delivered.
        QCOMPARE(shown.pointSizeF(), 10.5);
        QVERIFY(shown.bold());
    }
    const char* labels[] = {"队员一:", "队员二:", "队员三:", "队员四:", "队员五:"};
    // The captions of lists 1 to 5 are the widgets Label3 to Label7, so Label3 takes labels[0].
    for (int n = 3; n <= 7; ++n) {
        auto* label = panel_->findChild<QLabel*>(QStringLiteral("Label%1").arg(n));
        QVERIFY(label);
        QCOMPARE(label->text(), QString::fromUtf8(labels[n - 3]));
    }
    // isHidden() asks for an explicit hide. The boxes carry the bytes to be saved but are not
    // shown, and tests reach them by name.
    for (int k = 1; k <= 10; ++k)
        QVERIFY(panel_->findChild<QLineEdit*>(QStringLiteral("txtdwdm%1").arg(k))->isHidden());
    QVERIFY(panel_->findChild<QPushButton*>(QStringLiteral("cmddwbc")));
}

// `before` builds the starting state and `choice` is the step under test. The remaining columns
// describe the state after both, except `stops`, which covers the signals of `choice` alone.
void TeamPanelTest::selection_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("indexes");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("stops"); // memberHoldsStopped in emission order

    // All five lists on characters, which is the state where a cascade has the most to undo.
    const QString full = QStringLiteral("1:1 2:2 3:3 4:4 5:5");
    QTest::newRow("曹操 at 1 enables list 2") << ""
                                              << "1:1"
                                              << "1 -1 -1 -1 -1"
                                              << "11000"
                                              << "1 0 255 255 255 255 255 255 255 255"
                                              << "";
    // Entry 32 writes 37 and not 32 into the low box, which catches a mix-up of list index and
    // character id.
    QTest::newRow("曹操 at 32 carries id 37") << ""
                                              << "1:32"
                                              << "32 -1 -1 -1 -1"
                                              << "11000"
                                              << "37 0 255 255 255 255 255 255 255 255"
                                              << "";
    QTest::newRow("主角 in list 3") << "1:1 2:2"
                                    << "3:31"
                                    << "1 2 31 -1 -1"
                                    << "11110"
                                    << "1 0 2 0 36 0 255 255 255 255"
                                    << "";
    // The last list has no successor to enable, so the flags stay as they were and just its own
    // two boxes change.
    QTest::newRow("主角 in list 5") << "1:1 2:2 3:3 4:4"
                                    << "5:31"
                                    << "1 2 3 4 31"
                                    << "11111"
                                    << "1 0 2 0 3 0 4 0 36 0"
                                    << "";
    // The cascade runs from the last list back to the chosen one, so the signals come as 5 4 3 2
    // 1. List 1 stays enabled, since otherwise no new team could be started.
    QTest::newRow("list 1 to 空 empties 2-5") << full << "1:0"
                                              << "0 0 0 0 0"
                                              << "10000" << AllUnset << "5 4 3 2 1";
    // Lists before the chosen one keep their entries. List 3 itself stays enabled because list 2
    // still holds a character; 4 and 5 are emptied and disabled.
    QTest::newRow("list 3 to 空 resets 4-5 only") << full << "3:0"
                                                  << "1 2 0 0 0"
                                                  << "11100"
                                                  << "1 0 2 0 255 255 255 255 255 255"
                                                  << "5 4 3";
    QTest::newRow("list 5 to 空") << full << "5:0"
                                  << "1 2 3 4 0"
                                  << "11111"
                                  << "1 0 2 0 3 0 4 0 255 255"
                                  << "5";
    // Replacing one character by another is no reset: the later lists keep their members and no
    // hold is stopped. Entry 137 gives id 142 in the first box.
    QTest::newRow("character to character leaves later lists") << full << "1:137"
                                                               << "137 2 3 4 5"
                                                               << "11111"
                                                               << "142 0 2 0 3 0 4 0 5 0"
                                                               << "";
    // Going from -1 to 0 is a change for all five lists, so five signals come although no member
    // was selected.
    QTest::newRow("空 on the untouched start state") << ""
                                                     << "1:0"
                                                     << "0 0 0 0 0"
                                                     << "10000" << AllUnset << "5 4 3 2 1";
    // Lists 3 to 5 already stand on 0 after the setup, so resetting them changes nothing and they
    // send no signal. The chosen list 2 does, which leaves a single 2.
    QTest::newRow("空 chosen again stops the holds again") << "1:1 2:0"
                                                           << "2:0"
                                                           << "1 0 0 0 0"
                                                           << "11000"
                                                           << "1 0 255 255 255 255 255 255 255 255"
                                                           << "2";
    // Entry 60 is id 65. List 3 becomes available but remains on 空, and lists 4 and 5 wait for a
    // character in the list before them.
    QTest::newRow("character after 空 re-enables only the next list")
        << "1:1 2:0"
        << "2:60"
        << "1 60 0 0 0"
        << "11100"
        << "1 0 65 0 255 255 255 255 255 255"
        << "";
}

// Sets up, forgets what the setup caused, makes the choice and then checks the state, the signals
// and the game's log.
void TeamPanelTest::selection() {
    QFETCH(QString, before);
    QFETCH(QString, choice);
    QFETCH(QString, indexes);
    QFETCH(QString, enabled);
    QFETCH(QString, codes);
    QFETCH(QString, stops);

    chooseAll(before);
    if (QTest::currentTestFailed())
        return;
    // Both records are emptied after the setup, so the comparisons below see the effects of
    // `choice` alone.
    stops_->clear();
    game_->clearLog();

    chooseAll(choice);
    if (QTest::currentTestFailed())
        return;
    verifyState(indexes, enabled, codes);
    QList<int> emitted;
    for (const QList<QVariant>& args : *stops_)
        emitted.append(args.at(0).toInt());
    // Comparing the sequence and not just the number makes a cascade in another order fail.
    QCOMPARE(emitted, ParseInts(stops));
    // Choosing never touches the game.
    QVERIFY(game_->log().empty());
}

void TeamPanelTest::arrowKeysChoose() {
    // Stepping through the entries with the keys is choosing: each step runs the handling.
    chooseAll("1:1");
    auto* list = panel_->findChild<MemberList*>(QStringLiteral("Combo1"));
    QVERIFY(GiveKeyboard(list, Qt::TabFocusReason));
    // One step from entry 1 to entry 2, with no signal because both are characters.
    QTest::keyClick(list, Qt::Key_Down);
    verifyState("2 -1 -1 -1 -1", "11000", "2 0 255 255 255 255 255 255 255 255");
    // The first step goes back to entry 1, again without a signal; the second reaches 空 and starts
    // the full cascade. The spy was never cleared here, so the count of 5 also proves that the
    // earlier steps sent nothing.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    verifyState("0 0 0 0 0", "10000", AllUnset);
    QCOMPARE(stops_->count(), 5);
}

void TeamPanelTest::wheelChoosesOnlyWithFocus() {
    chooseAll("1:1");
    auto* list = panel_->findChild<MemberList*>(QStringLiteral("Combo1"));
    // Sends one wheel notch downwards: angles are given in eighths of a degree, and -120 is 15
    // degrees. sendEvent() delivers at once, so the state can be checked right after the call.
    auto turn = [list] {
        const QPointF at = list->rect().center();
        QWheelEvent down(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &down);
    };
    // Turned over a list that has no focus: nothing is chosen.
    list->clearFocus();
    QTRY_VERIFY(!list->hasFocus());
    turn();
    verifyState("1 -1 -1 -1 -1", "11000", "1 0 255 255 255 255 255 255 255 255");
    // With the focus, the wheel steps through the entries like the arrow keys.
    QVERIFY(GiveKeyboard(list, Qt::TabFocusReason));
    turn();
    verifyState("2 -1 -1 -1 -1", "11000", "2 0 255 255 255 255 255 255 255 255");
}

// Rows differ in what stood in list 1 before, whether the text matches an entry, and how editing
// ends. Both Enter keys are used, as Qt reports them as different key codes.
void TeamPanelTest::typedTextSelectsNothing_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish"); // how editing ends: a key, or 0 for leaving the list

    // An ordinary editable combo box reacts to Enter by picking a matching entry or adding a new
    // one. Neither may happen here, so a matching name is the hardest case.
    QTest::newRow("matching name, Enter") << ""
                                          << "曹操" << int(Qt::Key_Return);
    QTest::newRow("matching name, focus leaves") << ""
                                                 << "司马懿" << 0;
    QTest::newRow("空 over a character, focus leaves") << "1:1 2:2"
                                                       << "空" << 0;
    QTest::newRow("空 over a character, Enter") << "1:1 2:2"
                                                << "空" << int(Qt::Key_Enter);
    QTest::newRow("other character's name") << "1:1 2:2"
                                            << "主角" << int(Qt::Key_Return);
    QTest::newRow("no such name") << "1:1"
                                  << "无名" << int(Qt::Key_Return);
}

void TeamPanelTest::typedTextSelectsNothing() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, finish);

    chooseAll(before);
    if (QTest::currentTestFailed())
        return;
    auto* list = panel_->findChild<MemberList*>(QStringLiteral("Combo1"));
    QList<int> indexes;
    QStringList enabled, codes;
    // Collects 20 values: index and enabled flag of five lists, then the ten code boxes. The text
    // part is left out because typing is supposed to change it.
    auto snapshot = [&] {
        QList<QVariant> s;
        for (int n = 1; n <= 5; ++n) {
            auto* l = panel_->findChild<MemberList*>(QStringLiteral("Combo%1").arg(n));
            s << l->currentIndex() << l->isEnabled();
        }
        for (int k = 1; k <= 10; ++k)
            s << panel_->findChild<QLineEdit*>(QStringLiteral("txtdwdm%1").arg(k))->text();
        return s;
    };
    const QList<QVariant> beforeTyping = snapshot();
    stops_->clear();

    QVERIFY(GiveKeyboard(list, Qt::MouseFocusReason));
    // With everything selected, the committed text replaces the shown name instead of being
    // inserted into it.
    list->lineEdit()->selectAll();
    // Chinese text arrives committed by an input method.
    QInputMethodEvent commit;
    commit.setCommitString(typed);
    QApplication::sendEvent(list, &commit);
    QCOMPARE(list->currentText(), typed);
    if (finish != 0)
        QTest::keyClick(list, static_cast<Qt::Key>(finish));
    // Moving the focus to the button ends editing in every row, also after a key, and does not
    // click it. The rows with `finish` 0 depend on this step alone.
    QVERIFY(GiveKeyboard(panel_->findChild<QPushButton*>(QStringLiteral("cmddwbc")),
                         Qt::TabFocusReason));
    QVERIFY(!list->hasFocus());

    QCOMPARE(snapshot(), beforeTyping);
    QCOMPARE(stops_->count(), 0);
    // What was typed stays in the text part.
    QCOMPARE(list->currentText(), typed);
}

// The low byte of a slot decides. 255 selects 空, an id with an entry selects that entry, and other
// values leave the list as it is. Slots are applied from 1 upwards, so the cascade of an earlier
// slot can still be overwritten by a later one.
void TeamPanelTest::readBack_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("ids"); // the five slot ids in hex
    QTest::addColumn<QString>("indexes");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("codes");

    QTest::newRow("one member then empties") << ""
                                             << "0001 FFFF FFFF FFFF FFFF"
                                             << "1 0 0 0 0"
                                             << "11000"
                                             << "1 0 255 255 255 255 255 255 255 255";
    // 空 in list 1 first resets and disables the lists after it, then slot 2 puts entry 2 back.
    // Nothing re-enables list 2, but its character enables list 3, hence "10100".
    QTest::newRow("hole at slot 1") << ""
                                    << "FFFF 0002 FFFF FFFF FFFF"
                                    << "0 2 0 0 0"
                                    << "10100"
                                    << "255 255 2 0 255 255 255 255 255 255";
    // Only the low byte counts: 0x0125 gives 0x25, which is 37 and thus entry 32; 0x0105 gives 5;
    // 0x24 is 36, entry 31; 0x8E is 142, entry 137.
    QTest::newRow("full party, ids by low byte") << ""
                                                 << "0125 0105 0024 008E 0003"
                                                 << "32 5 31 137 3"
                                                 << "11111"
                                                 << "37 0 5 0 36 0 142 0 3 0";
    QTest::newRow("0x00FF reads as 空") << "1:1 2:2 3:3"
                                        << "0003 00FF FFFF FFFF FFFF"
                                        << "3 0 0 0 0"
                                        << "11000"
                                        << "3 0 255 255 255 255 255 255 255 255";
    // Neither value has an entry, so lists 1 and 2 keep 9 and 10 together with their boxes. Slot 3
    // then resets list 3, which stays enabled because list 2 still holds a character.
    QTest::newRow("0x0000 and 0x0020 leave their lists") << "1:9 2:10 3:11"
                                                         << "0000 0020 FFFF FFFF FFFF"
                                                         << "9 10 0 0 0"
                                                         << "11100"
                                                         << "9 0 10 0 255 255 255 255 255 255";
    // The values include 0x8F, which is 143 and so one past the highest id. Without an assignment
    // the lists stay at -1 and do not move to 空.
    QTest::newRow("unnamed ids on the start state") << ""
                                                    << "0000 001F 0023 008F 00FE"
                                                    << "-1 -1 -1 -1 -1"
                                                    << "10000" << AllUnset;
    // List 2 held entry 2 until slot 1 emptied it. Its own unnamed id then leaves it on 空 and must
    // not bring the old entry back.
    QTest::newRow("unnamed id behind a read 空 keeps its reset") << "1:1 2:2"
                                                                 << "FFFF 0000 0000 0000 0000"
                                                                 << "0 0 0 0 0"
                                                                 << "10000" << AllUnset;
}

void TeamPanelTest::readBack() {
    QFETCH(QString, before);
    QFETCH(QString, ids);
    QFETCH(QString, indexes);
    QFETCH(QString, enabled);
    QFETCH(QString, codes);

    chooseAll(before);
    if (QTest::currentTestFailed())
        return;
    pokeSlots(ids);
    // ReadTeamSlots() works through the latest attach, so the attach has to come first.
    QVERIFY(link_->AttachGame());
    panel_->ReadTeamSlots();
    verifyState(indexes, enabled, codes);
    // Reading leaves the caption alone, as captions for outcomes belong to the save.
    QCOMPARE(panel_->title(), captions::TeamPanel);
    QVERIFY(game_->writes().empty());
}

void TeamPanelTest::readBackReadsLowBytesThroughLatestAttach() {
    pokeSlots("0001 0002 0003 0004 0005");
    QVERIFY(link_->AttachGame());
    // Taken after the test's own attach, so that an additional lookup by the panel would show up
    // as a difference.
    const int lookups = game_->lookups();
    game_->clearLog();
    panel_->ReadTeamSlots();

    QCOMPARE(game_->lookups(), lookups); // no attach of its own
    std::vector<std::uint32_t> addresses;
    for (const FakeGame::Access& a : game_->log()) {
        QCOMPARE(a.kind, FakeGame::Kind::Read);
        QCOMPARE(a.size, std::size_t(1));
        addresses.push_back(a.address);
    }
    // Slots are two bytes apart and the low byte comes first. Comparing the full sequence allows
    // one read per slot in ascending order and none of the high bytes.
    const std::vector<std::uint32_t> lowBytes = {layout::TeamSlots, layout::TeamSlots + 2,
                                                 layout::TeamSlots + 4, layout::TeamSlots + 6,
                                                 layout::TeamSlots + 8};
    QCOMPARE(addresses, lowBytes);
    verifyState("1 2 3 4 5", "11111", "1 0 2 0 3 0 4 0 5 0");
}

void TeamPanelTest::readBackWithGameGoneChangesNothing() {
    chooseAll("1:1 2:2");
    // Five empty slots would clear every list if the read succeeded, so unchanged lists prove that
    // a failed read is not taken for data.
    pokeSlots("FFFF FFFF FFFF FFFF FFFF");
    QVERIFY(link_->AttachGame());
    // Stopping after the attach leaves the link attached to a game that is gone, which is a
    // different state from the failed attach further down.
    game_->stop();
    stops_->clear();
    panel_->ReadTeamSlots();
    verifyState("1 2 -1 -1 -1", "11100", "1 0 2 0 255 255 255 255 255 255");
    QCOMPARE(stops_->count(), 0);

    // A failed attach leaves no handle: the same.
    QVERIFY(!link_->AttachGame());
    panel_->ReadTeamSlots();
    verifyState("1 2 -1 -1 -1", "11100", "1 0 2 0 255 255 255 255 255 255");
}

void TeamPanelTest::assignedEntryReplacesTypedText_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("typedSlot");
    QTest::addColumn<QString>("choice"); // chosen after typing, or read back from `ids`
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("indexes");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("codes");

    // The list already holds the entry it is assigned, so its handling need not run again, but
    // what it shows must still be that entry's name and not the leftover typing.
    QTest::newRow("reset to 空 of a list already on 空") << "1:1 2:0" << 2 << "1:0"
                                                         << ""
                                                         << "0 0 0 0 0"
                                                         << "10000" << AllUnset;
    // A filled `ids` selects the read-back path. Slot 1 names entry 1, which list 1 already has,
    // so the index does not change, and yet the typed text has to give way to the name.
    QTest::newRow("read-back of the entry a list already shows")
        << "1:1" << 1 << ""
        << "0001 FFFF FFFF FFFF FFFF"
        << "1 0 0 0 0"
        << "11000"
        << "1 0 255 255 255 255 255 255 255 255";
}

void TeamPanelTest::assignedEntryReplacesTypedText() {
    QFETCH(QString, before);
    QFETCH(int, typedSlot);
    QFETCH(QString, choice);
    QFETCH(QString, ids);
    QFETCH(QString, indexes);
    QFETCH(QString, enabled);
    QFETCH(QString, codes);

    chooseAll(before);
    if (QTest::currentTestFailed())
        return;
    auto* list = panel_->findChild<MemberList*>(QStringLiteral("Combo%1").arg(typedSlot));
    QVERIFY(GiveKeyboard(list, Qt::MouseFocusReason));
    list->lineEdit()->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("无名"));
    QApplication::sendEvent(list, &commit);
    QVERIFY(GiveKeyboard(panel_->findChild<QPushButton*>(QStringLiteral("cmddwbc")),
                         Qt::TabFocusReason));
    QVERIFY(!list->hasFocus());
    // Makes sure that the typed text really is left over after the focus has gone; without it the
    // final check could pass without testing anything.
    QCOMPARE(list->currentText(), QStringLiteral("无名"));

    if (ids.isEmpty()) {
        chooseAll(choice);
        if (QTest::currentTestFailed())
            return;
    } else {
        pokeSlots(ids);
        QVERIFY(link_->AttachGame());
        panel_->ReadTeamSlots();
    }
    // The comparison of currentText() with the entry's name inside verifyState() is what catches
    // leftover typing.
    verifyState(indexes, enabled, codes);
}

// `written` lists the bytes that have to arrive, so a refused byte is missing from it even though
// the caption reports a failure.
void TeamPanelTest::save_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("refusedOffset"); // a byte of TeamSlots the game refuses, or -1
    QTest::addColumn<QString>("written");   // "offset:value" in write order
    QTest::addColumn<QString>("caption");

    const QString ok = captions::TeamSaveOk, failed = captions::TeamSaveFailed;
    // Five ids of two bytes each: entries 1, 32, 31, 137 and 5 are the ids 1, 37, 36, 142 and 5,
    // and each is followed by a high byte of 0.
    QTest::newRow("full party, ten bytes ascending")
        << "1:1 2:32 3:31 4:137 5:5" << true << -1 << "0:1 1:0 2:37 3:0 4:36 5:0 6:142 7:0 8:5 9:0"
        << ok;
    QTest::newRow("empty team after 空")
        << "1:0" << true << -1 << "0:255 1:255 2:255 3:255 4:255 5:255 6:255 7:255 8:255 9:255"
        << ok;
    QTest::newRow("only lists with a selection are written")
        << "1:7 2:38" << true << -1 << "0:7 1:0 2:43 3:0" << ok;
    // Nothing read nor chosen: the game is there, the team is not known yet.
    QTest::newRow("start state writes nothing, says to read the team")
        << "" << true << -1 << "" << captions::TeamSaveNotRead;
    // With neither a selection nor a game, the missing game decides the caption, not the unread
    // team.
    QTest::newRow("start state without the game") << "" << false << -1 << "" << failed;
    QTest::newRow("game not running") << "1:1 2:2" << false << -1 << "" << failed;
    // Offset 2 is the low byte of slot 2. Its high byte at offset 3 is still written, and one
    // refusal is enough for the failure caption.
    QTest::newRow("refused byte fails, the rest is written")
        << "1:1 2:2" << true << 2 << "0:1 1:0 3:0" << failed;
}

void TeamPanelTest::save() {
    QFETCH(QString, before);
    QFETCH(bool, running);
    QFETCH(int, refusedOffset);
    QFETCH(QString, written);
    QFETCH(QString, caption);

    chooseAll(before);
    if (QTest::currentTestFailed())
        return;
    // 0xAA is 170, a value that no row writes, so a byte still holding it afterwards was not
    // touched.
    for (int k = 0; k < 10; ++k)
        game_->poke(layout::TeamSlots + k, 0xAA, 1);
    if (!running)
        game_->stop();
    if (refusedOffset >= 0)
        game_->protect(layout::TeamSlots + refusedOffset, 1);
    game_->clearLog();

    QTest::mouseClick(panel_->findChild<QPushButton*>(QStringLiteral("cmddwbc")), Qt::LeftButton);

    std::vector<FakeGame::Access> want;
    for (const Choice& w : ParseChoices(written))
        want.push_back({FakeGame::Kind::Write, layout::TeamSlots + w.slot, 1,
                        static_cast<std::uint32_t>(w.index), true});
    std::vector<FakeGame::Access> got;
    // The log can hold refused attempts as well; those are filtered out, as this test is about
    // what reached memory.
    for (const FakeGame::Access& a : game_->writes())
        if (a.ok)
            got.push_back(a);
    QCOMPARE(got, want);
    QCOMPARE(panel_->title(), caption);
    // Looks at the memory itself in addition to the log. Bytes of lists without a selection must
    // keep the filler and not be set to 255.
    for (int k = 0; k < 10; ++k) {
        const bool wasWritten = std::any_of(want.begin(), want.end(), [&](const auto& a) {
            return a.address == layout::TeamSlots + k;
        });
        if (!wasWritten)
            QCOMPARE(game_->peek(layout::TeamSlots + k, 1), 0xAAu);
    }
}

void TeamPanelTest::saveWritesReadBackSlotsUnchanged() {
    // A hole read back is saved back as it was; a 0x00FF slot goes back as 0xFFFF.
    pokeSlots("FFFF 0002 00FF FFFF FFFF");
    QVERIFY(link_->AttachGame());
    panel_->ReadTeamSlots();
    panel_->cmddwbc_Click();
    QCOMPARE(panel_->title(), captions::TeamSaveOk);
    const std::uint32_t want[5] = {0xFFFF, 0x0002, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(game_->peek(layout::TeamSlot(n), 2), want[n - 1]);

    // The caption keeps the last save's outcome until the next save.
    game_->stop();
    // No AttachGame() call stands between stopping, restarting and saving, so the save has to find
    // the game again on its own each time.
    panel_->cmddwbc_Click();
    QCOMPARE(panel_->title(), captions::TeamSaveFailed);
    game_->start();
    panel_->cmddwbc_Click();
    QCOMPARE(panel_->title(), captions::TeamSaveOk);
}

void TeamPanelTest::saveConvertsCodeBoxText() {
    // Only the handling writes the boxes, and always plain decimal bytes; the save still copes
    // with any text: the lowest 8 bits of a 32-bit number, nothing for anything else.
    chooseAll("1:1 2:2 3:3 4:4 5:5");
    // 256 is 0x100 and gives 0; -1 gives 255; 2147483647 is 0x7FFFFFFF and gives 255; -2147483648
    // is 0x80000000 and gives 0; 300 is 0x12C and gives 44. "abc", the empty text, 4294967296,
    // which exceeds 32 bits, and "0x10", which is not decimal, are skipped.
    const char* texts[10] = {"256",  "-1", "abc",         "",   "4294967296", "2147483647",
                             "0x10", "7",  "-2147483648", "300"};
    for (int k = 1; k <= 10; ++k)
        panel_->findChild<QLineEdit*>(QStringLiteral("txtdwdm%1").arg(k))
            ->setText(QString::fromLatin1(texts[k - 1]));
    game_->clearLog();
    panel_->cmddwbc_Click();

    // Offsets 2, 3, 4 and 6 are absent because their boxes hold no usable number. Skipped boxes do
    // not count as failures, so the caption still reports success.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got,
        want = {{0, 0}, {1, 255}, {5, 255}, {7, 7}, {8, 0}, {9, 44}};
    for (const FakeGame::Access& a : game_->writes())
        got.emplace_back(a.address - layout::TeamSlots, a.value);
    QCOMPARE(got, want);
    QCOMPARE(panel_->title(), captions::TeamSaveOk);
}

// The panel consists of widgets, so this main has to create an application object with a GUI.
QTEST_MAIN(TeamPanelTest)
#include "TeamPanelTest.moc"

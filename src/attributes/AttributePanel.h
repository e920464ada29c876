#pragma once
// The attribute editor, frame faesx: the protagonist's and the party members' attributes,
// money and virtues, their saves and holds.

#include "MemberRecord.h"
#include "PartyFields.h"
#include "PersonButton.h"
#include "ProtagonistRecord.h"
#include "ui/EditorFrame.h"

#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QTimer;

namespace mdlvr {
class GameLink;
}

namespace velmor {

class Holds;
class TeamSelection;
class TypedLengthEdit;

// The captions of Label2_0 .. Label2_17, left column first, each top to bottom.
inline constexpr std::array<const char*, 18> AttributeLabelTexts{
    "生命:", "内力:", "攻击:", "防御:", "命中:", "闪避:", "速度:", "幸运:", "移动:",
    "悟性:", "技能↓", "智慧:", "仁德:", "勇气:", "医术:", "灵魂:", "兽元:", "金钱:"};

// What a save says of the boxes it did not take, one line a box: the box's name, what it held,
// and why ("技能 99999：超出可保持的范围 −32768～32767，没有保存").
namespace attributetexts {

// The held boxes by column 1..13, then the direct boxes by field 1..7.
inline constexpr std::array<const char*, 13> HeldBoxNames{
    "生命", "生命上限", "内力", "内力上限", "攻击", "防御", "命中",
    "闪避", "速度",     "幸运", "移动",     "悟性", "技能"};
inline constexpr std::array<const char*, 7> DirectBoxNames{"金钱", "智慧", "仁德", "勇气",
                                                           "医术", "灵魂", "兽元"};

inline const QString HeldNotANumber = QStringLiteral("不是数字，没有保存");
inline const QString HeldOutOfRange = QStringLiteral("超出可保持的范围 −32768～32767，没有保存");
inline const QString DirectNotANumber = QStringLiteral("不是数字，没有写入");
inline const QString DirectOutOfRange = QStringLiteral("超出可写入的范围 −32768～65535，没有写入");
inline const QString DirectRefused = QStringLiteral("游戏拒绝了写入");

inline QString NotTakenLine(const char* boxName, const QString& text, const QString& why) {
    return QString::fromUtf8(boxName) + u' ' + text + QStringLiteral("：") + why;
}

// A member button whose team slot is empty: its tooltip, and the notice of a click on it.
inline const QString EmptySlotTip = QStringLiteral("队伍里这个位置是空的");
inline QString EmptySlotNotice(int slot) {
    static const char* const members[] = {"队员一", "队员二", "队员三", "队员四", "队员五"};
    return QString::fromUtf8(members[qBound(1, slot, 5) - 1]) +
           QStringLiteral(
               "：队伍里这个位置是空的，没有可显示的属性。可以在「隊伍修改」里选人加入队伍。");
}

} // namespace attributetexts

class WriteJournal;

class AttributePanel : public EditorFrame {
    Q_OBJECT
public:
    // The panel's saves store into `holds` and start them; its person buttons show them.
    AttributePanel(mdlvr::GameLink& link, Holds& holds, QWidget* parent);

    // Attaches and fills the boxes with the protagonist's values.
    void ReadProtagonistAttributes();

    // The team editor's read-back and its lists' selections; handed in by whoever builds the
    // panels, so this panel does not depend on the team panel's widgets.
    void setTeamSelection(TeamSelection* team) { team_ = team; }

    // Whose row a save fills now: 0 the protagonist, N the member of slot N. Its person button
    // is drawn pressed.
    int chosenPerson() const;

    // Save place and parking place of the six save buttons, in twips.
    static constexpr int SaveLeftTw = 3840;
    static constexpr int SaveTopTw = 240;
    static constexpr int ParkedLeftTw = -1000;

    QLabel* Image1 = nullptr;
    // The eighteen captions, objectName Label2_0 .. Label2_17, texts
    // AttributeLabelTexts.
    std::array<QLabel*, 18> Label2{};

    // The controls by row, as their tables in the source declare them (object names in
    // brackets). Person buttons and save buttons: row 0 the protagonist [cmdsxzj, cmdsxbc],
    // row N the member of slot N [cmdsxdyN, cmdsxbcN]; one save button is in place, the others
    // parked. Held boxes by HeldValues column 1..13 [txtsxsm1 txtsxsm2 txtsxnl1 txtsxnl2 txtsxgj
    // txtsxfy txtsxmz txtsxsb txtsxsd txtsxxy txtsxyd txtsxwx txtsxjn]; direct boxes by
    // PartyFields field 1..7, the writing order [txtsxjq txtsxzh txtsxrd txtsxyq txtsxys txtsxlh
    // txtsxsy].
    PersonButton* personButton(int row) const {
        return personButtons_.at(static_cast<std::size_t>(row));
    }
    QPushButton* saveButton(int row) const {
        return saveButtons_.at(static_cast<std::size_t>(row));
    }
    QPushButton* presetButton() const { return cmdsxqn_; }
    TypedLengthEdit* heldBox(int column) const {
        return heldBoxes_.at(static_cast<std::size_t>(column - 1));
    }
    TypedLengthEdit* directBox(int field) const {
        return directBoxes_.at(static_cast<std::size_t>(field - 1));
    }
    // Whether the last save did not take the box's text (it is drawn in red until the text
    // changes or the panel reads again).
    static bool notTaken(const QLineEdit* box);

    // Esc presses cmdsxzj while the panel is shown (Qt's rule: a hidden widget's shortcuts
    // are inactive, so Esc on another panel never moves this panel's save buttons unseen).
    QShortcut* cancelShortcut = nullptr;

public slots:
    // Reads slot N's member into the held boxes through the latest attach.
    void ReadMemberAttributes(int slot);

    void cmdsxzj_Click();
    void cmdsxbc_Click();
    void cmdsxqn_Click();

    void cmdsxdy1_Click() { showMember(1); }
    void cmdsxdy2_Click() { showMember(2); }
    void cmdsxdy3_Click() { showMember(3); }
    void cmdsxdy4_Click() { showMember(4); }
    void cmdsxdy5_Click() { showMember(5); }
    void cmdsxbc1_Click() { save(1); }
    void cmdsxbc2_Click() { save(2); }
    void cmdsxbc3_Click() { save(3); }
    void cmdsxbc4_Click() { save(4); }
    void cmdsxbc5_Click() { save(5); }

    // An undo of this panel's save: the boxes read afresh from the game (the person shown, and
    // the direct fields), then the caption says what the undo did.
    void showUndone(const QString& caption);

signals:
    // A text for the window's notice bar: which boxes a save did not take and why, or that a
    // member's team slot is empty.
    void noticeRequested(const QString& text);
    // A save wrote into the game; `journal` holds what it overwrote (or why it could not).
    void operationWritten(const velmor::WriteJournal& journal);

private:
    void buildControls();
    void connectHandlers();
    // Puts the seconds left on each person button whose count changed (a badge while the
    // hold runs, the plain picture otherwise). Run when a hold starts or stops, and while the
    // panel is shown and a row holds, again when the soonest badge's count goes down a second.
    void updateHoldBadges();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    QPushButton* pictureButton(QPushButton* button, const char* name, int left, int top, int width,
                               int height);

    void showMember(int slot);
    // Slot N's member into the held boxes; false when the slot names no record to show.
    bool showMemberRecord(int slot);
    // Row 0 saves the protagonist, row N the member of slot N.
    void save(int row);
    void putInPlace(int row);
    void showChosenPerson();
    // Greys the member buttons whose team list was read as empty.
    void showEmptySlots();

    mdlvr::GameLink& link_;
    ProtagonistRecord protagonist_;
    MemberRecord member_;
    PartyFields party_;
    TeamSelection* team_ = nullptr;
    Holds& holds_;

    std::array<TypedLengthEdit*, 13> heldBoxes_{};
    std::array<TypedLengthEdit*, 7> directBoxes_{};
    std::array<QPushButton*, 6> saveButtons_{};
    std::array<PersonButton*, 6> personButtons_{};
    QPushButton* cmdsxqn_ = nullptr;
    // Fires when the soonest running badge is due to count down; off while no row holds.
    QTimer* badgeCountdown_ = nullptr;
};

} // namespace velmor

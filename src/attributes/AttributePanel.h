#pragma once
// The attribute editor, frame faesx: the protagonist's and the party members' attributes,
// money and virtues, their saves and holds.

#include "ui/EditorFrame.h"
#include "HeldValues.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QIcon;
class QLabel;
class QPushButton;
class QShortcut;
class QTimer;

namespace mdlvr {
class GameLink;
}

namespace velmor {

class TypedLengthEdit;

// The captions of Label2_0 .. Label2_17, left column first, each top to bottom.
inline constexpr std::array<const char*, 18> AttributeLabelTexts{
    "生命:", "内力:", "攻击:", "防御:", "命中:", "闪避:", "速度:", "幸运:", "移动:",
    "悟性:", "技能↓", "智慧:", "仁德:", "勇气:", "医术:", "灵魂:", "兽元:", "金钱:"};

class AttributePanel : public EditorFrame {
    Q_OBJECT
public:
    AttributePanel(mdlvr::GameLink& link, QWidget* parent);

    // Attaches and fills the boxes with the protagonist's values.
    void ReadProtagonistAttributes();

    // The team editor's read-back and the selected entry of its list N (1..5); wired by the
    // window, so this panel does not depend on the team panel's widgets.
    void setTeamLink(std::function<void()> readTeamSlots, std::function<int(int)> selectedEntry);

    const HeldValues& heldValues() const { return HeldValues_; }
    // Whose row a save fills now: 0 the protagonist, N the member of slot N. Its person button
    // is drawn pressed.
    int chosenPerson() const;

    // Save place and parking place of the six save buttons, in twips.
    static constexpr int SaveLeftTw = 3840;
    static constexpr int SaveTopTw = 240;
    static constexpr int ParkedLeftTw = -1000;

    // Picture and person buttons.
    QLabel* Image1 = nullptr;
    QPushButton* cmdsxzj = nullptr;
    QPushButton* cmdsxdy1 = nullptr;
    QPushButton* cmdsxdy2 = nullptr;
    QPushButton* cmdsxdy3 = nullptr;
    QPushButton* cmdsxdy4 = nullptr;
    QPushButton* cmdsxdy5 = nullptr;
    // Save buttons: the protagonist's, then slots 1..5; one is in place, the others parked.
    QPushButton* cmdsxbc = nullptr;
    QPushButton* cmdsxbc1 = nullptr;
    QPushButton* cmdsxbc2 = nullptr;
    QPushButton* cmdsxbc3 = nullptr;
    QPushButton* cmdsxbc4 = nullptr;
    QPushButton* cmdsxbc5 = nullptr;
    QPushButton* cmdsxqn = nullptr;

    // The eighteen captions, objectName Label2_0 .. Label2_17, texts
    // AttributeLabelTexts.
    std::array<QLabel*, 18> Label2{};

    // Held boxes, in HeldValues column order 1..13.
    TypedLengthEdit* txtsxsm1 = nullptr;
    TypedLengthEdit* txtsxsm2 = nullptr;
    TypedLengthEdit* txtsxnl1 = nullptr;
    TypedLengthEdit* txtsxnl2 = nullptr;
    TypedLengthEdit* txtsxgj = nullptr;
    TypedLengthEdit* txtsxfy = nullptr;
    TypedLengthEdit* txtsxmz = nullptr;
    TypedLengthEdit* txtsxsb = nullptr;
    TypedLengthEdit* txtsxsd = nullptr;
    TypedLengthEdit* txtsxxy = nullptr;
    TypedLengthEdit* txtsxyd = nullptr;
    TypedLengthEdit* txtsxwx = nullptr;
    TypedLengthEdit* txtsxjn = nullptr;
    // Direct boxes, in writing order.
    TypedLengthEdit* txtsxjq = nullptr;
    TypedLengthEdit* txtsxzh = nullptr;
    TypedLengthEdit* txtsxrd = nullptr;
    TypedLengthEdit* txtsxyq = nullptr;
    TypedLengthEdit* txtsxys = nullptr;
    TypedLengthEdit* txtsxlh = nullptr;
    TypedLengthEdit* txtsxsy = nullptr;

    // Hold timers: tick every 100 ms, stop after 50 s; the protagonist's, then slots 1..5.
    QTimer* tmrsxzj = nullptr;
    QTimer* tmrsxzj1 = nullptr;
    QTimer* tmrsxdy1 = nullptr;
    QTimer* tmrsxdy10 = nullptr;
    QTimer* tmrsxdy2 = nullptr;
    QTimer* tmrsxdy20 = nullptr;
    QTimer* tmrsxdy3 = nullptr;
    QTimer* tmrsxdy30 = nullptr;
    QTimer* tmrsxdy4 = nullptr;
    QTimer* tmrsxdy40 = nullptr;
    QTimer* tmrsxdy5 = nullptr;
    QTimer* tmrsxdy50 = nullptr;

    // Esc presses cmdsxzj while the panel is shown (Qt's rule: a hidden widget's shortcuts
    // are inactive, so Esc on another panel never moves this panel's save buttons unseen).
    QShortcut* cancelShortcut = nullptr;

    static constexpr int HoldTickMs = 100;
    static constexpr int HoldStopMs = 50000;

    // The intervals the hold timers of a panel get when it is built. Only tests change them, so
    // that a tick and a stop can fire within a test; the program keeps 100 ms and 50 s.
    struct HoldIntervals {
        int tickMs = HoldTickMs;
        int stopMs = HoldStopMs;
    };
    // For panels built from now on; HoldIntervals{} puts the program's own back.
    static void setHoldIntervalsForTests(HoldIntervals intervals);

public slots:
    // Stops the member hold ticks of slot `fromSlot` and of every later slot.
    void StopMemberHoldTicks(int fromSlot);

    // The global keys. Hold again: every row a save has stored values for holds them once more
    // for a full 50 s from now (a running hold starts its 50 s afresh); nothing else is written,
    // shown or captioned. Stop all: every hold's tick and stop timer off.
    void HoldAgain();
    void StopAllHolds();

    // Reads slot N's member into the held boxes through the latest attach.
    void ReadMemberAttributes(int slot);

    void cmdsxzj_Click();
    void cmdsxbc_Click();
    void cmdsxqn_Click();
    void tmrsxzj_Timer();
    void tmrsxzj1_Timer();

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
    void tmrsxdy1_Timer() { memberHoldTick(1); }
    void tmrsxdy2_Timer() { memberHoldTick(2); }
    void tmrsxdy3_Timer() { memberHoldTick(3); }
    void tmrsxdy4_Timer() { memberHoldTick(4); }
    void tmrsxdy5_Timer() { memberHoldTick(5); }
    void tmrsxdy10_Timer() { holdStop(1); }
    void tmrsxdy20_Timer() { holdStop(2); }
    void tmrsxdy30_Timer() { holdStop(3); }
    void tmrsxdy40_Timer() { holdStop(4); }
    void tmrsxdy50_Timer() { holdStop(5); }

private:
    void buildControls();
    void connectHandlers();
    // Seconds left of row `row`'s running hold (1..50), 0 when it is not running.
    int holdSecondsLeft(int row) const;
    // Puts the seconds left on each person button whose count changed (a badge while the
    // hold runs, the plain picture otherwise). Polled while the panel is shown, so every way
    // a hold starts or ends shows within a tenth of a second, without touching the handlers.
    void updateHoldBadges();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    TypedLengthEdit* box(const char* name, int maxTyped, int left, int top, int width,
                         int height, bool held);
    QPushButton* pictureButton(const char* name, const QIcon& picture, int left, int top,
                               int width, int height);
    QTimer* timer(const char* name, int intervalMs);

    void showMember(int slot);
    // Row 0 saves the protagonist, row N the member of slot N.
    void save(int row);
    void memberHoldTick(int slot);
    // Switches a hold's tick timer off, then its stop timer.
    void holdStop(int row);
    // Writes row `row` of HeldValues into the record of character id `id`.
    template <typename Fields>
    void writeHeld(int row, int id, const Fields& fields);
    void putInPlace(int row);
    void showChosenPerson();

    mdlvr::GameLink& link_;
    std::function<void()> readTeamSlots_;
    std::function<int(int)> selectedEntry_;
    HeldValues HeldValues_;

    std::array<TypedLengthEdit*, 13> heldBoxes_{};
    std::array<TypedLengthEdit*, 7> directBoxes_{};
    std::array<QPushButton*, 6> saveButtons_{};
    std::array<QTimer*, 6> holdTicks_{};
    std::array<QTimer*, 6> holdStops_{};
    std::array<QPushButton*, 6> personButtons_{};
    // What each person button shows now: seconds left, 0 for the plain picture.
    std::array<int, 6> badgeShown_{};
    int badgePoll_ = 0; // id of the poll while shown, 0 when off
};

} // namespace velmor

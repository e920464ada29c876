#pragma once
// The team editor, frame faedw: the five member lists and the save of the team slots.
//
// Choosing an entry in list N puts the entry's two id bytes, as decimal text, into the hidden
// code boxes of slot N; the save writes the code boxes into the game's team slots. The lists
// keep the party packed: list N+1 is enabled exactly when list N shows a character, and
// emptying list N empties every later list and stops the member holds from slot N on.

#include "TeamSlots.h"
#include "link/MemoryLayout.h"
#include "ui/EditorFrame.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mdlvr {
class GameLink;
}

namespace velmor {

class MemberList;
class WriteJournal;

class TeamPanel : public EditorFrame {
    Q_OBJECT
public:
    static constexpr int Slots = mdlvr::layout::TeamSlotCount;

    TeamPanel(mdlvr::GameLink& link, QWidget* parent);

    // Reads the five slots through the latest attach and selects the matching entries.
    void ReadTeamSlots();
    // Selected entry of member list N (1..5): -1 for none, else 0..137.
    int selectedEntry(int slot) const;

    // By slot 1..5: Label3..Label7 and Combo1..Combo5; the code boxes by their own numbers,
    // txtdwdm1..txtdwdm10 (slot N's low byte in box 2N-1, its high byte in box 2N).
    QLabel* label(int slot) const { return labels_.at(slot - 1); }
    MemberList* list(int slot) const { return lists_.at(slot - 1); }
    QLineEdit* codeBox(int number) const { return codeBoxes_.at(number - 1); }

public slots:
    void Combo1_Click();
    void Combo2_Click();
    void Combo3_Click();
    void Combo4_Click();
    void Combo5_Click();
    void cmddwbc_Click();

    // An undo of this panel's save: the lists read afresh through the undo's attach, then the
    // caption says what the undo did.
    void showUndone(const QString& caption);

signals:
    // A member list ended on the empty entry: the holds of `fromSlot` and later slots stop.
    void memberHoldsStopped(int fromSlot);
    // A save wrote into the game; `journal` holds what it overwrote.
    void operationWritten(const velmor::WriteJournal& journal);

private:
    // The selection handling of list N, run after every choice or assignment.
    void selectionHandling(int slot);
    // Selects `index` in list N from code; the handling runs, nested, when the selection changes.
    void assignEntry(int slot, int index);

    mdlvr::GameLink& link_;
    TeamSlots slots_;
    std::array<QLabel*, Slots> labels_{};
    std::array<MemberList*, Slots> lists_{};
    // txtdwdm1..txtdwdm10: slot N's low byte in box 2N-1, its high byte in box 2N.
    std::array<QLineEdit*, 2 * Slots> codeBoxes_{};
    QPushButton* cmddwbc = nullptr;
};

} // namespace velmor

#pragma once
// One member list of the team panel: an editable drop-down whose selection changes only when
// the user chooses an entry (from the drop-down, with the arrow keys, or with the wheel while
// the list has the focus) or when the program assigns one. Text typed into its edit part stays
// text: it never selects an entry.

#include <QComboBox>

namespace velmor {

class MemberList : public QComboBox {
    Q_OBJECT
public:
    explicit MemberList(QWidget* parent);

signals:
    // The user chose entry `index` (it may be the entry already shown).
    void chosen(int index);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    // Runs a base-class event handler that may finish editing the typed text. An editable
    // QComboBox selects the entry whose text matches what was typed when editing finishes;
    // that is typing, not choosing, so the selection and the typed text are put back.
    template <typename Handler> void finishEditingKeepingSelection(Handler&& handler);

    bool editingFinishing_ = false;
};

} // namespace velmor

#pragma once
// A list box with the behaviour the item panel's lists rely on:
// - the selected index is the selected row, -1 while nothing is selected;
// - nothing becomes current or selected by itself (a plain list view makes its first row
//   current when it gets focus with no current row);
// - Click is emitted whenever a row becomes selected, by the user or by setListIndex, at once,
//   and again when the user clicks the row that is already selected;
// - the top row is the first visible row, so two lists can be kept level;
// - once a row is selected a row stays selected: Ctrl+click or Ctrl+Space on it keep it.

#include <QListWidget>

namespace velmor {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);

    int ListIndex() const;
    // Selects row (emitting Click before returning); -1 clears the selection.
    void setListIndex(int row);

    int TopIndex() const;
    void setTopIndex(int row);

signals:
    void Click();

protected:
    void focusInEvent(QFocusEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
};

} // namespace velmor

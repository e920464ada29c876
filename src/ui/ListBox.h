#pragma once
// A list box with the behaviour the item panel's lists rely on:
// - the selected index is the selected row, -1 while nothing is selected;
// - nothing becomes current or selected by itself (a plain list view makes its first row
//   current when it gets focus with no current row);
// - Click is emitted whenever a row becomes selected, by the user or by setListIndex, at once,
//   and again when the user clicks the row that is already selected;
// - the top row is the first visible row, so two lists can be kept level;
// - once a row is selected a row stays selected: Ctrl+click or Ctrl+Space on it keep it;
// - rows are plain texts, shown as they are and never edited in place; a list of hundreds of
//   rows is filled in one go (the rows are kept as one string list, not one object each).

#include <QListView>
#include <QStringList>

namespace velmor {

class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);

    int count() const;
    QString text(int row) const;
    QStringList rows() const;
    // Removes every row (and with them the selection).
    void clear();
    // Appends rows in one go: the view lays them out once, not once per row. The selection is
    // cleared.
    void addRows(const QStringList& rows);
    // Every row this many pixels high (0: as its text needs), so two lists can be kept level
    // row by row whatever faces their texts fall into.
    void setRowHeight(int pixels);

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

private:
    class Rows;
    class RowHeightDelegate;
    Rows* rows_ = nullptr;
    RowHeightDelegate* rowHeight_ = nullptr;
};

} // namespace velmor

#include "ListBox.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace velmor {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One scroll step per row: the scroll bar's value is then the top row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
}

int ListBox::ListIndex() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int row) {
    if (row >= 0 && row < count()) {
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
}

int ListBox::TopIndex() const {
    return verticalScrollBar()->value();
}

void ListBox::setTopIndex(int row) {
    verticalScrollBar()->setValue(row);
}

void ListBox::focusInEvent(QFocusEvent* event) {
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    // Undo the first row the view makes current on focus: until someone chooses a row, the
    // list shows none, and the keyboard's first step lands on row 0.
    if (!hadCurrent && currentIndex().isValid() && ListIndex() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // The view lets Ctrl take the one selected row away; here a choice can only be replaced.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        if (selectionModel()->isSelected(index))
            return QItemSelectionModel::NoUpdate;
        flags &= ~QItemSelectionModel::SelectionFlags(QItemSelectionModel::Deselect |
                                                      QItemSelectionModel::Toggle);
        flags |= QItemSelectionModel::ClearAndSelect;
    }
    return flags;
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    const int before = ListIndex();
    QListWidget::mousePressEvent(event);
    // A click on the row already selected changes no selection but still counts as a click.
    if (before >= 0 && ListIndex() == before &&
        indexAt(event->position().toPoint()).row() == before)
        emit Click();
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListWidget::selectionChanged(selected, deselected);
    if (!selected.isEmpty() && ListIndex() >= 0)
        emit Click();
}

} // namespace velmor

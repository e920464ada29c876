#include "ListBox.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

namespace velmor {

// The rows: texts to choose from, not to edit or drag.
class ListBox::Rows : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }
};

class ListBox::RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int height = 0;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (height > 0)
            size.setHeight(height);
        return size;
    }
};

ListBox::ListBox(QWidget* parent) : QListView(parent), rows_(new Rows(this)) {
    setModel(rows_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One scroll step per row: the scroll bar's value is then the top row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
}

int ListBox::count() const {
    return rows_->rowCount();
}

QString ListBox::text(int row) const {
    return rows_->data(rows_->index(row, 0), Qt::DisplayRole).toString();
}

QStringList ListBox::rows() const {
    return rows_->stringList();
}

void ListBox::clear() {
    rows_->setStringList({});
}

void ListBox::addRows(const QStringList& rows) {
    // One reset of the model instead of an insertion per row.
    rows_->setStringList(rows_->rowCount() == 0 ? rows : rows_->stringList() + rows);
}

void ListBox::setRowHeight(int pixels) {
    if (!rowHeight_) {
        rowHeight_ = new RowHeightDelegate(this);
        setItemDelegate(rowHeight_);
    }
    rowHeight_->height = pixels;
    // The rows' cached size goes with the layout.
    scheduleDelayedItemsLayout();
}

int ListBox::ListIndex() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::setListIndex(int row) {
    if (row >= 0 && row < count()) {
        selectionModel()->setCurrentIndex(rows_->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect);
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
    QListView::focusInEvent(event);
    // Undo the first row the view makes current on focus: until someone chooses a row, the
    // list shows none, and the keyboard's first step lands on row 0.
    if (!hadCurrent && currentIndex().isValid() && ListIndex() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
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
    QListView::mousePressEvent(event);
    // A click on the row already selected changes no selection but still counts as a click.
    if (before >= 0 && ListIndex() == before &&
        indexAt(event->position().toPoint()).row() == before)
        emit Click();
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    if (!selected.isEmpty() && ListIndex() >= 0)
        emit Click();
}

} // namespace velmor

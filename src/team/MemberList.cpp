#include "MemberList.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace velmor {

MemberList::MemberList(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // No typed text is ever added as an entry, and no completer picks entries while typing.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(10);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!editingFinishing_)
            emit chosen(index);
    });
}

template <typename Handler> void MemberList::finishEditingKeepingSelection(Handler&& handler) {
    const int before = currentIndex();
    const QString typed = lineEdit() ? lineEdit()->text() : QString();
    editingFinishing_ = true;
    handler();
    editingFinishing_ = false;
    if (currentIndex() != before) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(before);
        setEditText(typed);
    }
}

void MemberList::focusOutEvent(QFocusEvent* e) {
    finishEditingKeepingSelection([&] { QComboBox::focusOutEvent(e); });
}

void MemberList::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        finishEditingKeepingSelection([&] { QComboBox::keyPressEvent(e); });
    else
        QComboBox::keyPressEvent(e);
}

void MemberList::wheelEvent(QWheelEvent* e) {
    // A wheel turned while passing over the panel is no choice of a party member.
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

} // namespace velmor

#include "QuantityBox.h"

namespace velmor {

QuantityBox::QuantityBox(int maxTyped, QWidget* parent) : QLineEdit(parent), maxTyped_(maxTyped) {
    // textEdited comes only from the user and before textChanged: an edit that makes the text
    // longer than the limit (and longer than it was) is taken back, as if the key was refused.
    connect(this, &QLineEdit::textEdited, this, [this] {
        const QString now = text();
        if (now.size() > maxTyped_ && now.size() > before_.size()) {
            const int cursor = cursorPosition() - static_cast<int>(now.size() - before_.size());
            setText(before_);
            setCursorPosition(qMax(0, cursor));
        }
        before_ = text();
    });
    connect(this, &QLineEdit::textChanged, this, [this] { before_ = text(); });
}

} // namespace velmor

#include "TypedLengthEdit.h"

namespace velmor {

TypedLengthEdit::TypedLengthEdit(int typedMaxLength, QWidget* parent)
    : QLineEdit(parent), typedMaxLength_(typedMaxLength) {
    // textEdited comes only from the user, before textChanged. An edit that would make the text
    // longer than the limit, and longer than it was, keeps of what it inserted only what fits:
    // a key beyond the limit is refused, a pasted number is cut to the room left. Shortening an
    // over-long number is always allowed.
    connect(this, &QLineEdit::textEdited, this, [this] {
        const QString now = text();
        if (now.size() > typedMaxLength_ && now.size() > before_.size()) {
            // The inserted text ends at the cursor; what follows it, and what precedes the
            // first changed character, are the characters of the old text that stay.
            const qsizetype end = cursorPosition();
            const qsizetype tail = now.size() - end;
            qsizetype head = 0;
            while (head < end && head < before_.size() - tail && now[head] == before_[head])
                ++head;
            // The text may grow to the limit, or keep the length it had past it.
            const qsizetype most = qMax<qsizetype>(typedMaxLength_, before_.size());
            const qsizetype room = qMax<qsizetype>(0, most - (head + tail));
            const QString inserted = now.mid(head, end - head);
            const QString fitted = inserted.left(room);
            setText(now.left(head) + fitted + now.mid(end));
            setCursorPosition(static_cast<int>(head + fitted.size()));
            before_ = text();
            // One key too many is the limit at work; several characters at once were a paste
            // (or a drop) the player may not see was cut.
            if (inserted.size() > 1)
                emit pasteCut(inserted, fitted);
            return;
        }
        before_ = text();
    });
    connect(this, &QLineEdit::textChanged, this, [this] { before_ = text(); });
}

} // namespace velmor

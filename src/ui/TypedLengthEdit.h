#pragma once
// A one-line text box whose maximum length limits only what the user types. QLineEdit's own
// maxLength also cuts text set by the program, but a read or a preset may put a longer number
// into a box than the user may type (99999 into a four-character box, a slot holding 105 into a
// two-character one), and it must show whole, so a save writes back what was read.
// The cut happens as the edit is reported (textEdited), so the textChanged that Qt sends after it
// still carries the uncut text: listeners read text() instead of that signal's argument.

#include <QLineEdit>

namespace velmor {

class TypedLengthEdit : public QLineEdit {
    Q_OBJECT
public:
    TypedLengthEdit(int typedMaxLength, QWidget* parent);
    int typedMaxLength() const { return typedMaxLength_; }

signals:
    // The user inserted several characters at once (a paste or a drop) and only `kept` (maybe
    // nothing) fitted; emitted once the box shows what it kept.
    void pasteCut(const QString& inserted, const QString& kept);

private:
    int typedMaxLength_;
    QString before_; // the text before the user's current edit
};

} // namespace velmor

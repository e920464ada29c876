#include "TypedLengthEdit.h"

#include <QValidator>

namespace velmor {

// Runs on every change, after the new text is in place but before textChanged: a user's edit
// it calls Invalid is undone; text set by the program stays whatever the answer. An edit that
// leaves the text too long but shorter than before (deleting from an over-long number) is let
// through, so the user can always shorten a box.
class TypedLengthValidator : public QValidator {
public:
    explicit TypedLengthValidator(TypedLengthEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        const qsizetype n = input.size();
        return n <= edit_->typedMaxLength_ || n < edit_->accepted_.size() ? Acceptable : Invalid;
    }

private:
    TypedLengthEdit* edit_;
};

TypedLengthEdit::TypedLengthEdit(int typedMaxLength, QWidget* parent)
    : QLineEdit(parent), typedMaxLength_(typedMaxLength) {
    setValidator(new TypedLengthValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { accepted_ = t; });
}

} // namespace velmor

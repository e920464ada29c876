#pragma once
// A quantity box: the user can type at most a few characters, but the program may show a
// longer number (a slot holding 105 shows 105, and a change then writes 105 back, not 10).
// A plain maximum length would cut what the program sets as well.

#include <QLineEdit>

namespace velmor {

class QuantityBox : public QLineEdit {
    Q_OBJECT
public:
    QuantityBox(int maxTyped, QWidget* parent);
    int maxTyped() const { return maxTyped_; }

private:
    int maxTyped_;
    QString before_; // the text before the user's current edit
};

} // namespace velmor

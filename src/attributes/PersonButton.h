#pragma once
// A person button of the attribute panel: the person's picture on a push button, the seconds
// left of the person's hold on a badge beside the word, and a greyed picture while the person's
// team slot is empty.
//
// The button paints every pixel of its own (it is opaque), and a count going down repaints the
// badge alone: a hold's once-a-second change never reaches the frame behind the button or the
// buttons beside it. The pictures without a count are made once per look.

#include <QPixmap>
#include <QPushButton>
#include <array>

namespace velmor {

class PersonButton : public QPushButton {
    Q_OBJECT
public:
    // person 0 the protagonist, 1..5 the member of that team slot.
    PersonButton(int person, QWidget* parent);

    // Seconds left of the person's hold on the badge; 0 shows no badge.
    void setHoldSeconds(int seconds);
    int holdSeconds() const { return seconds_; }
    // The person's team slot was read as empty: the button looks unavailable (it still takes a
    // click, which then says so).
    void setSlotEmpty(bool empty);
    bool slotEmpty() const { return empty_; }

    // Where the picture and the badge are drawn, in the button's coordinates.
    QRect pictureRect() const;
    QRect badgeRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture() const;

    int person_;
    int seconds_ = 0;
    bool empty_ = false;
    // The pictures without a badge: [pressed][empty].
    mutable std::array<QPixmap, 4> plain_;
};

} // namespace velmor

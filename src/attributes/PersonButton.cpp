#include "PersonButton.h"

#include "ui/Pictures.h"

#include <QEvent>
#include <QPaintEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace velmor {

PersonButton::PersonButton(int person, QWidget* parent) : QPushButton(parent), person_(person) {
    const QIcon icon = pictures::PersonIcon(person);
    setIcon(icon);
    setIconSize(icon.availableSizes().value(0));
    setCheckable(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PersonButton::event(QEvent* event) {
    const bool handled = QPushButton::event(event);
    // Every pixel is painted below, so nothing behind the button is drawn again for it. The
    // style sheet of the frame takes the flag away when it polishes the button: set again.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

void PersonButton::setHoldSeconds(int seconds) {
    seconds = qMax(seconds, 0);
    if (seconds == seconds_)
        return;
    // With a badge before and after only the count changes; the word moves when the badge
    // comes or goes.
    const bool countOnly = seconds > 0 && seconds_ > 0;
    seconds_ = seconds;
    // The buttons overlap their neighbours by a pixel; a region reaching under a neighbour would
    // have the frame and that neighbour painted again too.
    if (countOnly)
        update(visibleRegion() & badgeRect());
    else
        update();
}

void PersonButton::setSlotEmpty(bool empty) {
    if (empty == empty_)
        return;
    empty_ = empty;
    update();
}

QRect PersonButton::pictureRect() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Placed as the style places a button's icon: centred in the contents, pushed in with the
    // button.
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    const QSize size = iconSize();
    QRect r(contents.x() + (contents.width() - size.width()) / 2,
            contents.y() + (contents.height() - size.height()) / 2, size.width(), size.height());
    if (isDown() || isChecked())
        r.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                    style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
    return r;
}

QRect PersonButton::badgeRect() const {
    const QRect picture = pictureRect();
    // The badge as the picture draws it (its right edge 3 pixels in, centred in height), with a
    // pixel round it for its smoothed edge.
    const QRect badge(picture.x() + picture.width() - 3 - pictures::BadgeWidth,
                      picture.y() + (picture.height() - pictures::BadgeHeight) / 2,
                      pictures::BadgeWidth, pictures::BadgeHeight);
    return badge.adjusted(-1, -1, 1, 1).intersected(rect());
}

QPixmap PersonButton::picture() const {
    const bool pressed = isChecked();
    if (seconds_ == 0) {
        QPixmap& kept = plain_[(pressed ? 2 : 0) + (empty_ ? 1 : 0)];
        if (kept.isNull()) {
            kept = pictures::PersonButton(person_, 0, pressed);
            if (empty_) {
                QStyleOption opt;
                opt.initFrom(this);
                kept = style()->generatedIconPixmap(QIcon::Disabled, kept, &opt);
            }
        }
        return kept;
    }
    QPixmap counted = pictures::PersonButton(person_, seconds_, pressed);
    if (empty_) {
        QStyleOption opt;
        opt.initFrom(this);
        counted = style()->generatedIconPixmap(QIcon::Disabled, counted, &opt);
    }
    return counted;
}

void PersonButton::paintEvent(QPaintEvent* event) {
    QStylePainter p(this);
    // The frame's black ground where the style's button leaves its corners open.
    p.fillRect(event->rect(), Qt::black);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.icon = QIcon();
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    p.drawPixmap(pictureRect(), picture());
}

} // namespace velmor

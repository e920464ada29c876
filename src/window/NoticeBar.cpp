#include "NoticeBar.h"

#include "PlayerNotices.h"
#include "UndoControl.h"
#include "ui/Look.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmor {

namespace {
constexpr int CaptionRoom = 18;
} // namespace

NoticeBar::NoticeBar(int bottom, int width, QWidget* parent) : QFrame(parent), bottom_(bottom) {
    setObjectName(QStringLiteral("notice"));
    // Light on the black window, unlike the green and red captions, so it reads as a message.
    setStyleSheet(QStringLiteral("QFrame#notice { background: %1; border: 2px solid %2; }"
                                 "QLabel { color: %3; }")
                      .arg(look::Css(look::colours::NoticeGround),
                           look::Css(look::colours::NoticeBorder),
                           look::Css(look::colours::Black)));
    noticeText = new QLabel(this);
    noticeText->setObjectName(QStringLiteral("noticeText"));
    noticeText->setWordWrap(true);
    noticeText->setTextFormat(Qt::PlainText);
    // The commands in it are to be copied into a terminal.
    noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = look::SongFont(9, false);
    f.setPixelSize(11);
    noticeText->setFont(f);
    noticeClose = new QPushButton(notices::CloseButton, this);
    noticeClose->setObjectName(QStringLiteral("noticeClose"));
    noticeClose->setFont(look::SongFont(9, false));
    noticeUndo = new QPushButton(undotexts::UndoButton, this);
    noticeUndo->setObjectName(QStringLiteral("noticeUndo"));
    noticeUndo->setFont(look::SongFont(9, false));
    noticeUndo->hide();
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // As wide as their words: the style's wide default leaves a one-line notice no room.
    for (QPushButton* b : {noticeUndo, noticeClose})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    row->addWidget(noticeUndo);
    row->addWidget(noticeClose);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(noticeText, 0, 0);
    layout->addWidget(buttons_, 1, 0, Qt::AlignRight);
    layout->setColumnStretch(0, 1);
    setFixedWidth(width);
    connect(noticeClose, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void NoticeBar::showText(const QString& text) {
    noticeText->setText(text);
    // The style sheet's border and font count only once the widgets are polished.
    ensurePolished();
    noticeText->ensurePolished();
    // A text of one line has its buttons beside it, so that a short notice (the undo's offer
    // after every save) hides one row of the panel and not three; a longer one has them
    // beneath it, where the text keeps the whole width.
    auto* grid = static_cast<QGridLayout*>(layout());
    const QMargins m = grid->contentsMargins() + contentsMargins();
    // The style sheet's border lies inside the frame's margins too.
    const int border = 2 * 2;
    const int room = width() - m.left() - m.right() - border - grid->horizontalSpacing() -
                     buttons_->sizeHint().width();
    const bool oneRow =
        !text.contains(u'\n') && noticeText->fontMetrics().horizontalAdvance(text) <= room;
    grid->removeWidget(buttons_);
    if (oneRow)
        grid->addWidget(buttons_, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    else
        grid->addWidget(buttons_, 1, 0, Qt::AlignRight);
    grid->invalidate();
    // As high as the text needs at the fixed width, standing on the panel area's bottom edge.
    const int wanted = layout()->totalHeightForWidth(width());
    // Never over the panel's caption at the top, which keeps the operation's outcome.
    const int height = qMin(wanted, bottom_ - CaptionRoom);
    setGeometry(0, bottom_ - height, width(), height);
    show();
    raise();
}

void NoticeBar::setUndoOffered(bool offered) {
    noticeUndo->setVisible(offered);
    // The buttons' width decides whether a notice shown now keeps one row.
    if (isVisible())
        showText(text());
}

QString NoticeBar::text() const {
    return noticeText->text();
}

} // namespace velmor

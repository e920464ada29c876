#include "NoticeBar.h"

#include "PlayerNotices.h"
#include "UndoControl.h"
#include "ui/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmor {

namespace {
constexpr int CaptionRoom = 18;
} // namespace

NoticeBar::NoticeBar(int bottom, int width, QWidget* parent) : QFrame(parent), bottom_(bottom) {
    setObjectName(QStringLiteral("notice"));
    // Light on the black window, unlike the green and red captions, so it reads as a message.
    setStyleSheet(QStringLiteral("QFrame#notice { background: rgb(255, 248, 220);"
                                 " border: 2px solid rgb(200, 40, 40); }"
                                 "QLabel { color: black; }"));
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(noticeText);
    noticeUndo = new QPushButton(undotexts::UndoButton, this);
    noticeUndo->setObjectName(QStringLiteral("noticeUndo"));
    noticeUndo->setFont(look::SongFont(9, false));
    noticeUndo->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(noticeUndo);
    buttons->addWidget(noticeClose);
    layout->addLayout(buttons);
    setFixedWidth(width);
    connect(noticeClose, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void NoticeBar::showText(const QString& text) {
    noticeText->setText(text);
    // As high as the text needs at the fixed width, standing on the panel area's bottom edge.
    // The style sheet's border and font count only once the widgets are polished.
    ensurePolished();
    noticeText->ensurePolished();
    const int wanted = layout()->totalHeightForWidth(width());
    // Never over the panel's caption at the top, which keeps the operation's outcome.
    const int height = qMin(wanted, bottom_ - CaptionRoom);
    setGeometry(0, bottom_ - height, width(), height);
    show();
    raise();
}

void NoticeBar::setUndoOffered(bool offered) {
    noticeUndo->setVisible(offered);
}

QString NoticeBar::text() const {
    return noticeText->text();
}

} // namespace velmor

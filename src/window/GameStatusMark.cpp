#include "GameStatusMark.h"

#include "session/Session.h"
#include "ui/Look.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace velmor::statusmark {

namespace {

constexpr int MarkSize = 10;

struct Look {
    const QString& text;
    const QString& said;
    QColor mark;
};

// Grey while looking, red without a game, green with one, amber when it was refused.
Look LookOf(GameStatus::Kind kind) {
    switch (kind) {
    case GameStatus::NotFound:
        return {notices::status::NotFound, notices::status::NotFoundSaid,
                look::colours::MarkNotFound};
    case GameStatus::Found:
        return {notices::status::Found, notices::status::FoundSaid, look::colours::MarkFound};
    case GameStatus::Refused:
        return {notices::status::Refused, notices::status::RefusedSaid, look::colours::MarkRefused};
    case GameStatus::Unknown:
        break;
    }
    return {notices::status::Looking, notices::status::LookingSaid, look::colours::MarkLooking};
}

QIcon Mark(const QColor& colour) {
    QPixmap dot(MarkSize, MarkSize);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(0.5, 0.5, MarkSize - 1, MarkSize - 1));
    p.end();
    QIcon icon;
    // The button is disabled: its mark keeps its colour instead of Qt's greyed copy.
    icon.addPixmap(dot, QIcon::Normal);
    icon.addPixmap(dot, QIcon::Disabled);
    return icon;
}

} // namespace

void Prepare(QPushButton* mark) {
    mark->setIconSize(QSize(MarkSize, MarkSize));
    QPalette p = mark->palette();
    p.setColor(QPalette::Disabled, QPalette::ButtonText,
               p.color(QPalette::Active, QPalette::ButtonText));
    mark->setPalette(p);
}

void Show(QPushButton* mark, const GameStatus& status, const notices::RefusalFacts& facts) {
    const Look look = LookOf(status.kind);
    mark->setText(look.text);
    mark->setIcon(Mark(look.mark));
    mark->setAccessibleName(look.said);
    QString why;
    switch (status.kind) {
    case GameStatus::NotFound:
        why = notices::NoGame(facts);
        break;
    case GameStatus::Refused:
        why = notices::Refusal(status.cause, facts);
        break;
    default:
        why = look.said;
        break;
    }
    // As rich text, so that Qt wraps the long lines of a reason instead of running off the
    // screen.
    mark->setToolTip(QStringLiteral("<p>") +
                     why.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                     QStringLiteral("</p>"));
    mark->setAccessibleDescription(why);
}

} // namespace velmor::statusmark

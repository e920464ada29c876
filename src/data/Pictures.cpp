#include "Pictures.h"

#include "Look.h"

#include <QLinearGradient>
#include <QPainter>

namespace velmor::pictures {

namespace {

QPixmap Word(QSize size, const QString& text, const QColor& top, const QColor& bottom,
             const QColor& ink, double points) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
    p.setPen(ink);
    p.setFont(look::SongFont(points, true));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

} // namespace

QIcon AppIcon() {
    return QIcon(Word(QSize(32, 32), QStringLiteral("改"), QColor(60, 60, 60), QColor(20, 20, 20),
                      QColor(0, 255, 0), 14));
}

QPixmap ExitButton() {
    return Word(QSize(74, 42), QStringLiteral("離開"), QColor(70, 66, 60), QColor(30, 28, 26),
                QColor(230, 220, 200), 13);
}

} // namespace velmor::pictures

/*
 * Draws each picture on demand as a word centred on a vertical two-colour gradient. The public
 * functions only choose size, text, colours and font size, and Word does the painting. Nothing is
 * cached, so each call paints a new pixmap, and a running QGuiApplication is needed first, as for
 * any QPixmap.
 */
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
    // A new QPixmap starts with undefined contents, so the gradient must cover all of it before
    // the text goes on top.
    p.fillRect(pm.rect(), g);
    p.setPen(ink);
    p.setFont(look::SongFont(points, true));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

// Plain colour values can be built before the application object exists; pixmaps cannot, which is
// why they are made inside the functions.
const QColor GreyBrown1(120, 108, 92), GreyBrown2(84, 74, 62);
const QColor Beige1(214, 196, 160), Beige2(176, 152, 112);

} // namespace

QIcon AppIcon() {
    return QIcon(Word(QSize(32, 32), QStringLiteral("改"), QColor(60, 60, 60), QColor(20, 20, 20),
                      QColor(0, 255, 0), 14));
}

QPixmap ExitButton() {
    return Word(QSize(74, 42), QStringLiteral("離開"), QColor(70, 66, 60), QColor(30, 28, 26),
                QColor(230, 220, 200), 13);
}

QPixmap PersonButton(int person) {
    static const char* const words[] = {"主角", "队员一", "队员二", "队员三", "队员四", "队员五"};
    // Heights run 26, then 25 for persons 1 to 4, then 23 for person 5.
    const int height = person == 0 ? 26 : person == 5 ? 23 : 25;
    // Keeps the index within the six words of the table.
    person = qBound(0, person, 5);
    return Word(QSize(60, height), QString::fromUtf8(words[person]), GreyBrown1, GreyBrown2,
                Qt::white, 9);
}

QPixmap SaveButton() {
    return Word(QSize(65, 31), QStringLiteral("保存"), Beige1, Beige2, Qt::white, 11);
}

QPixmap PresetButton() {
    return Word(QSize(57, 31), QStringLiteral("全能"), Beige1, Beige2, Qt::white, 11);
}

QPixmap Portrait() {
    return Word(QSize(70, 70), QStringLiteral("主角"), QColor(90, 80, 70), QColor(40, 34, 30),
                Qt::white, 12);
}

QPixmap AboutPicture() {
    return Word(QSize(312, 245), QString(), QColor(170, 210, 240), QColor(120, 170, 220), Qt::white, 9);
}

QPixmap Diagram() {
    return Word(QSize(318, 259), QStringLiteral("八卦"), QColor(60, 60, 60), QColor(30, 30, 30),
                Qt::white, 20);
}

} // namespace velmor::pictures

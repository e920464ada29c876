#include "Pictures.h"

#include "Look.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>
#include <array>

namespace velmor::pictures {

namespace {

// Every picture is painted into an opaque image first, so the result does not depend on the
// screen's depth, and the same picture comes out on every run.
QImage Canvas(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

QFont PixelFont(int pixels, bool bold) {
    QFont f = look::SongFont(9, bold);
    f.setPixelSize(pixels);
    return f;
}

// Speckles and a few veins over whatever is painted in `area`: stone. A fixed seed keeps the
// grain the same on every run.
void StoneGrain(QPainter& p, const QRectF& area, quint32 seed, int strength) {
    QRandomGenerator rng(seed);
    p.save();
    p.setPen(Qt::NoPen);
    const int dots = int(area.width() * area.height() / 6);
    for (int i = 0; i < dots; ++i) {
        const double x = area.left() + rng.bounded(area.width());
        const double y = area.top() + rng.bounded(area.height());
        const bool light = rng.bounded(2) == 0;
        const int alpha = 10 + int(rng.bounded(strength));
        p.setBrush(light ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha));
        const double r = 0.5 + rng.bounded(1.2);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // Veins: thin wandering dark lines.
    const int veins = qMax(1, int(area.width() * area.height() / 4000));
    for (int v = 0; v < veins; ++v) {
        QPainterPath path;
        QPointF at(area.left() + rng.bounded(area.width()),
                   area.top() + rng.bounded(area.height()));
        path.moveTo(at);
        for (int s = 0; s < 5; ++s) {
            at += QPointF(rng.bounded(24.0) - 12.0, rng.bounded(24.0) - 12.0);
            path.lineTo(at);
        }
        p.setPen(QPen(QColor(0, 0, 0, 18 + strength / 3), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.restore();
}

// A button face: vertical gradient, a one-pixel bevel, and the word centred with a dark shadow
// under it so thin strokes stay readable on the lighter grounds.
// The word is centred in `wordBox`, or in the whole picture when that is empty.
QImage WordImage(QSize size, const QString& text, const QColor& top, const QColor& bottom,
                 const QColor& ink, int pixels, quint32 grainSeed = 0, QRect wordBox = {}) {
    QImage img = Canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    if (grainSeed != 0)
        StoneGrain(p, img.rect(), grainSeed, 40);

    // Bevel: light upper-left edge, dark lower-right edge.
    const QRectF r = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(top.lighter(135), 1));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QPen(bottom.darker(160), 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    const QRect box = wordBox.isEmpty() ? img.rect() : wordBox;
    // Fonts differ from machine to machine (Windows' own Song face, a fallback elsewhere, Wine's
    // rendering): a word that would not fit its box is drawn smaller rather than cut at both ends.
    QFont font = PixelFont(pixels, true);
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > box.width())
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(box.translated(1, 1), Qt::AlignCenter, text);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
    p.end();
    return img;
}

QPixmap Word(QSize size, const QString& text, const QColor& top, const QColor& bottom,
             const QColor& ink, int pixels, quint32 grainSeed = 0, QRect wordBox = {}) {
    return QPixmap::fromImage(WordImage(size, text, top, bottom, ink, pixels, grainSeed, wordBox));
}

const QColor GreyBrown1(132, 118, 100), GreyBrown2(82, 72, 60);
const QColor Beige1(212, 190, 150), Beige2(160, 132, 90);

// ----- The diagram -------------------------------------------------------------------------

// Directions in screen terms, north up: the unit vector pointing from the centre.
QPointF Direction(double degreesClockwiseFromNorth) {
    const double a = qDegreesToRadians(degreesClockwiseFromNorth);
    return QPointF(std::sin(a), -std::cos(a));
}

// An octagon with flat sides facing the eight directions.
QPolygonF Octagon(QPointF centre, double apothem) {
    const double radius = apothem / std::cos(M_PI / 8);
    QPolygonF poly;
    for (int k = 0; k < 8; ++k)
        poly << centre + Direction(22.5 + 45.0 * k) * radius;
    return poly;
}

struct Trigram {
    const char* name;
    double direction;          // degrees clockwise from north
    std::array<bool, 3> solid; // first (innermost) line first
    QColor colour;
};

// The later-heaven arrangement; each trigram in its element's colour.
const QColor DarkBlue(24, 52, 150), Yellow(236, 200, 40), Green(40, 160, 64), Red(208, 36, 28),
    White(250, 250, 250);
const std::array<Trigram, 8> Trigrams = {{
    {"坎", 0, {false, true, false}, DarkBlue},
    {"艮", 45, {false, false, true}, Yellow},
    {"震", 90, {true, false, false}, Green},
    {"巽", 135, {false, true, true}, Green},
    {"离", 180, {true, false, true}, Red},
    {"坤", 225, {false, false, false}, Yellow},
    {"兑", 270, {true, true, false}, White},
    {"乾", 315, {true, true, true}, White},
}};

// The window shows the picture stretched a little and cut at about y = 8 and y = 246: the
// plate and the four direction words stay inside that band.
constexpr QPointF PlateCentre(159, 127);
constexpr double PlateApothem = 96;
constexpr double RingRadius = 37;
constexpr double FirstLineRadius = 46;
constexpr double LineSpacing = 11.5;
constexpr double LineThickness = 6.5;
// Each line spans this share of its own radius on either side of the axis, so the lines widen
// outwards like the plate's sectors and never touch their neighbours.
constexpr double LineHalfSpan = 0.36;
constexpr double BrokenGap = 0.28; // share of the line's length left open in a broken line

void PaintTaiji(QPainter& p, QPointF c, double r) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 246));
    p.drawEllipse(c, r, r);
    // The dark half: the left half-disc with the upper small disc added and the lower one taken
    // away.
    QPainterPath dark;
    dark.moveTo(c + QPointF(0, -r));
    dark.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, 180);
    dark.arcTo(QRectF(c.x() - r / 2, c.y(), r, r), 270, -180);
    dark.arcTo(QRectF(c.x() - r / 2, c.y() - r, r, r), 270, 180);
    dark.closeSubpath();
    p.setBrush(QColor(26, 26, 28));
    p.drawPath(dark);
    // Each half carries a dot of the other.
    p.setBrush(QColor(250, 250, 246));
    p.drawEllipse(c + QPointF(0, -r / 2), r / 6, r / 6);
    p.setBrush(QColor(26, 26, 28));
    p.drawEllipse(c + QPointF(0, r / 2), r / 6, r / 6);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.restore();
}

// One bar of a trigram, centred on the axis at `radius`, between `from` and `to` as shares of
// its full length (-1 .. 1).
void PaintBar(QPainter& p, const Trigram& t, double radius, double from, double to) {
    const QPointF axis = Direction(t.direction);
    const QPointF across(-axis.y(), axis.x());
    const double half = radius * LineHalfSpan;
    const QPointF mid = PlateCentre + axis * radius;
    const QPointF a = mid + across * (half * from), b = mid + across * (half * to);
    const QPointF h = axis * (LineThickness / 2);
    QPolygonF bar;
    bar << a - h << b - h << b + h << a + h;
    // A dark groove a pixel outside the bar, as if the bar were inlaid into the stone.
    p.setPen(QPen(QColor(60, 58, 54), 1.2));
    p.setBrush(t.colour);
    p.drawPolygon(bar);
}

QImage PaintDiagram() {
    QImage img = Canvas(QSize(318, 259));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Dark stone ground.
    QRadialGradient ground(PlateCentre, 220);
    ground.setColorAt(0, QColor(70, 66, 62));
    ground.setColorAt(1, QColor(30, 28, 27));
    p.fillRect(img.rect(), ground);
    StoneGrain(p, img.rect(), 0x5EED01, 50);

    // The plate: a shadow, a bevelled rim and a grey face.
    const QPolygonF rim = Octagon(PlateCentre, PlateApothem);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawPolygon(rim.translated(3, 4));
    QLinearGradient rimShade(PlateCentre - QPointF(PlateApothem, PlateApothem),
                             PlateCentre + QPointF(PlateApothem, PlateApothem));
    rimShade.setColorAt(0, QColor(190, 188, 182));
    rimShade.setColorAt(1, QColor(92, 90, 86));
    p.setBrush(rimShade);
    p.drawPolygon(rim);
    const QPolygonF face = Octagon(PlateCentre, PlateApothem - 5);
    QRadialGradient faceShade(PlateCentre - QPointF(30, 30), 170);
    faceShade.setColorAt(0, QColor(160, 158, 152));
    faceShade.setColorAt(1, QColor(118, 116, 110));
    p.setBrush(faceShade);
    p.drawPolygon(face);
    p.save();
    QPainterPath clip;
    clip.addPolygon(face);
    p.setClipPath(clip);
    StoneGrain(p, face.boundingRect(), 0x5EED02, 36);
    p.restore();
    p.setPen(QPen(QColor(70, 68, 64), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(face);

    // Sector lines from the inner ring to the rim, between the trigrams.
    p.setPen(QPen(QColor(96, 94, 88, 160), 1));
    for (int k = 0; k < 8; ++k) {
        const QPointF d = Direction(22.5 + 45.0 * k);
        p.drawLine(PlateCentre + d * RingRadius,
                   PlateCentre + d * ((PlateApothem - 5) / std::cos(M_PI / 8)));
    }

    // The trigrams, first line innermost; a broken line is two bars with a gap on the axis.
    for (const Trigram& t : Trigrams) {
        for (int line = 0; line < 3; ++line) {
            const double radius = FirstLineRadius + line * LineSpacing;
            if (t.solid[line]) {
                PaintBar(p, t, radius, -1, 1);
            } else {
                PaintBar(p, t, radius, -1, -BrokenGap);
                PaintBar(p, t, radius, BrokenGap, 1);
            }
        }
        // The trigram's name carved beyond its outer line, in the stone's own dark grey.
        const QPointF at = PlateCentre + Direction(t.direction) * (PlateApothem - 13);
        p.setFont(PixelFont(11, true));
        p.setPen(QColor(52, 50, 46));
        p.drawText(QRectF(at.x() - 8, at.y() - 8, 16, 16), Qt::AlignCenter,
                   QString::fromUtf8(t.name));
    }

    // The ring around the centre and the taiji inside it.
    p.setPen(QPen(QColor(80, 78, 72), 2));
    p.setBrush(QColor(132, 130, 124));
    p.drawEllipse(PlateCentre, RingRadius, RingRadius);
    PaintTaiji(p, PlateCentre, RingRadius - 7);

    // The directions, in gold on the dark ground around the plate.
    p.setFont(PixelFont(17, true));
    const auto word = [&](const QString& w, QPointF c) {
        const QRectF box(c.x() - 12, c.y() - 12, 24, 24);
        p.setPen(QColor(0, 0, 0, 180));
        p.drawText(box.translated(1, 1), Qt::AlignCenter, w);
        p.setPen(QColor(236, 204, 120));
        p.drawText(box, Qt::AlignCenter, w);
    };
    word(QStringLiteral("北"), QPointF(PlateCentre.x(), 19));
    word(QStringLiteral("南"), QPointF(PlateCentre.x(), 235));
    word(QStringLiteral("西"), QPointF(28, PlateCentre.y()));
    word(QStringLiteral("東"), QPointF(290, PlateCentre.y()));
    p.end();
    return img;
}

// ----- The about picture ---------------------------------------------------------------------

void PaintWing(QPainter& p, QPointF root, double side) {
    // side = -1 for the wing on the left of the picture, +1 for the right.
    p.save();
    p.translate(root);
    p.scale(side, 1);
    const QColor featherLight(255, 255, 255), featherShade(214, 224, 236);
    // Three rows of feathers, long ones at the back.
    for (int row = 0; row < 3; ++row) {
        const double len = 112 - row * 28;
        const int count = 7 - row;
        for (int i = 0; i < count; ++i) {
            const double angle =
                -58 + i * (78.0 / (count - 1)) + row * 6; // degrees from horizontal
            p.save();
            p.rotate(angle);
            QPainterPath f;
            f.moveTo(0, 0);
            f.cubicTo(len * 0.35, -9, len * 0.8, -8, len, 0);
            f.cubicTo(len * 0.8, 8, len * 0.35, 9, 0, 0);
            QLinearGradient g(0, 0, len, 0);
            g.setColorAt(0, featherShade);
            g.setColorAt(1, featherLight);
            p.setBrush(g);
            p.setPen(QPen(QColor(150, 170, 196), 0.8));
            p.drawPath(f);
            p.restore();
        }
    }
    p.restore();
}

QImage PaintAbout() {
    QImage img = Canvas(QSize(312, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Light-blue sky, paler towards the horizon, with soft clouds.
    QLinearGradient sky(0, 0, 0, 245);
    sky.setColorAt(0, QColor(140, 190, 236));
    sky.setColorAt(1, QColor(208, 232, 250));
    p.fillRect(img.rect(), sky);
    QRandomGenerator rng(0xAB0u);
    p.setPen(Qt::NoPen);
    for (int cloud = 0; cloud < 5; ++cloud) {
        const QPointF c(20 + rng.bounded(280.0), 150 + rng.bounded(90.0));
        for (int puff = 0; puff < 6; ++puff) {
            const QPointF at = c + QPointF(rng.bounded(60.0) - 30, rng.bounded(14.0) - 7);
            const double r = 10 + rng.bounded(12.0);
            QRadialGradient g(at, r);
            g.setColorAt(0, QColor(255, 255, 255, 170));
            g.setColorAt(1, QColor(255, 255, 255, 0));
            p.setBrush(g);
            p.drawEllipse(at, r, r);
        }
    }

    // The figure stands left of centre; the page's note lies over the lower right.
    const double cx = 112;
    // A glow behind the figure.
    QRadialGradient glow(QPointF(cx, 84), 90);
    glow.setColorAt(0, QColor(255, 252, 230, 200));
    glow.setColorAt(1, QColor(255, 252, 230, 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(cx, 84), 90, 90);

    PaintWing(p, QPointF(cx - 10, 88), -1);
    PaintWing(p, QPointF(cx + 10, 88), 1);

    // Robes: a long gown flaring to the feet, with folds.
    QPainterPath robe;
    robe.moveTo(cx - 16, 70);
    robe.cubicTo(cx - 26, 110, cx - 40, 170, cx - 50, 222);
    robe.quadTo(cx, 232, cx + 50, 222);
    robe.cubicTo(cx + 40, 170, cx + 26, 110, cx + 16, 70);
    robe.quadTo(cx, 62, cx - 16, 70);
    QLinearGradient cloth(cx - 50, 0, cx + 50, 0);
    cloth.setColorAt(0, QColor(226, 230, 238));
    cloth.setColorAt(0.45, QColor(255, 255, 255));
    cloth.setColorAt(1, QColor(206, 212, 224));
    p.setBrush(cloth);
    p.setPen(QPen(QColor(150, 160, 180), 1));
    p.drawPath(robe);
    p.setPen(QPen(QColor(180, 188, 204), 1));
    for (double dx : {-22.0, -8.0, 8.0, 22.0}) {
        QPainterPath fold;
        fold.moveTo(cx + dx * 0.3, 100);
        fold.quadTo(cx + dx * 0.8, 160, cx + dx * 1.5, 222);
        p.setBrush(Qt::NoBrush);
        p.drawPath(fold);
    }
    // A sash at the waist.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 180, 90));
    p.drawRoundedRect(QRectF(cx - 20, 108, 40, 6), 2, 2);

    // Sleeves: the right arm reaches out to the staff, the left rests on the chest.
    QPainterPath rightSleeve;
    rightSleeve.moveTo(cx + 12, 74);
    rightSleeve.quadTo(cx + 34, 86, cx + 44, 104);
    rightSleeve.lineTo(cx + 34, 112);
    rightSleeve.quadTo(cx + 22, 98, cx + 10, 94);
    rightSleeve.closeSubpath();
    QPainterPath leftSleeve;
    leftSleeve.moveTo(cx - 12, 74);
    leftSleeve.quadTo(cx - 26, 92, cx - 14, 104);
    leftSleeve.lineTo(cx + 2, 100);
    leftSleeve.quadTo(cx - 8, 92, cx - 4, 80);
    leftSleeve.closeSubpath();
    p.setBrush(QColor(246, 248, 252));
    p.setPen(QPen(QColor(150, 160, 180), 1));
    p.drawPath(rightSleeve);
    p.drawPath(leftSleeve);

    // The staff, held in the right hand: a long rod with a crescent and a jewel at its head.
    // The page shows the picture from about 24 pixels down: keep the jewel below that.
    const QPointF staffTop(cx + 46, 46), staffFoot(cx + 34, 230);
    p.setPen(QPen(QColor(120, 82, 40), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(staffTop, staffFoot);
    p.setPen(QPen(QColor(220, 184, 70), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(staffTop.x() - 13, staffTop.y() - 22, 26, 26), 200 * 16, 140 * 16);
    QRadialGradient jewel(staffTop + QPointF(-1, -11), 7);
    jewel.setColorAt(0, QColor(255, 255, 255));
    jewel.setColorAt(1, QColor(80, 150, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(jewel);
    p.drawEllipse(staffTop + QPointF(0, -10), 6, 6);
    // The hand around the staff.
    p.setBrush(QColor(246, 214, 186));
    p.setPen(QPen(QColor(190, 150, 120), 0.8));
    p.drawEllipse(QPointF(cx + 41, 106), 4.5, 4.5);
    p.drawEllipse(QPointF(cx - 2, 100), 4, 4);

    // Head: hair falling to the shoulders, face, a halo.
    p.setPen(QPen(QColor(250, 220, 110), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, 36), 20, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 44, 34));
    QPainterPath hair;
    hair.addEllipse(QPointF(cx, 54), 15, 17);
    hair.addRect(QRectF(cx - 14, 54, 28, 20));
    p.drawPath(hair);
    p.setBrush(QColor(248, 218, 192));
    p.drawEllipse(QPointF(cx, 58), 10, 12);
    p.setBrush(QColor(60, 44, 34));
    p.drawEllipse(QPointF(cx - 4, 57), 1.3, 1.3);
    p.drawEllipse(QPointF(cx + 4, 57), 1.3, 1.3);
    p.setPen(QPen(QColor(190, 110, 100), 1));
    p.drawLine(QPointF(cx - 2.5, 64), QPointF(cx + 2.5, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 44, 34));
    QPainterPath fringe;
    fringe.moveTo(cx - 11, 54);
    fringe.quadTo(cx, 40, cx + 11, 54);
    fringe.quadTo(cx, 46, cx - 11, 54);
    p.drawPath(fringe);
    p.end();
    return img;
}

// ----- The portrait --------------------------------------------------------------------------

QImage PaintPortrait() {
    QImage img = Canvas(QSize(70, 70));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient bg(QPointF(35, 30), 50);
    bg.setColorAt(0, QColor(150, 120, 84));
    bg.setColorAt(1, QColor(54, 40, 28));
    p.fillRect(img.rect(), bg);

    // Shoulders in a dark-red robe with a crossed collar.
    QPainterPath body;
    body.moveTo(4, 70);
    body.quadTo(8, 52, 35, 50);
    body.quadTo(62, 52, 66, 70);
    body.closeSubpath();
    p.setPen(QPen(QColor(50, 16, 12), 1));
    p.setBrush(QColor(150, 34, 28));
    p.drawPath(body);
    p.setPen(QPen(QColor(236, 222, 190), 3));
    p.drawLine(QPointF(26, 52), QPointF(38, 70));
    p.drawLine(QPointF(44, 52), QPointF(34, 64));

    // Neck and face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 186, 150));
    p.drawRect(QRectF(30, 42, 10, 10));
    p.setPen(QPen(QColor(150, 104, 76), 1));
    p.setBrush(QColor(240, 202, 166));
    p.drawEllipse(QPointF(35, 33), 12, 14);

    // Hair with a topknot, and a red headband.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 20, 18));
    QPainterPath hair;
    hair.moveTo(22, 34);
    hair.quadTo(20, 16, 35, 16);
    hair.quadTo(50, 16, 48, 34);
    hair.quadTo(46, 24, 35, 24);
    hair.quadTo(24, 24, 22, 34);
    p.drawPath(hair);
    p.drawEllipse(QPointF(35, 11), 5, 5);
    p.setBrush(QColor(200, 30, 24));
    p.drawRect(QRectF(23, 22, 24, 3));
    p.drawRect(QRectF(33, 14, 4, 2));

    // Eyebrows, eyes, mouth.
    p.setPen(QPen(QColor(30, 24, 20), 1.4));
    p.drawLine(QPointF(28, 29), QPointF(33, 28));
    p.drawLine(QPointF(37, 28), QPointF(42, 29));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 24, 20));
    p.drawEllipse(QPointF(30.5, 32), 1.5, 1.2);
    p.drawEllipse(QPointF(39.5, 32), 1.5, 1.2);
    p.setPen(QPen(QColor(170, 90, 80), 1.2));
    p.drawLine(QPointF(32, 41), QPointF(38, 41));
    p.setPen(QPen(QColor(190, 140, 110), 1));
    p.drawLine(QPointF(35, 33), QPointF(34, 37));

    // A thin frame.
    p.setPen(QPen(QColor(200, 170, 110), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 69, 69));
    p.end();
    return img;
}

QImage PaintIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    const QPointF c(32, 32);
    p.setPen(QPen(QColor(40, 38, 36), 2));
    p.setBrush(QColor(150, 148, 142));
    p.drawPolygon(Octagon(c, 30));
    p.setPen(QPen(QColor(0, 150, 0), 3));
    for (int k = 0; k < 8; ++k) {
        const QPointF axis = Direction(45.0 * k), across(-axis.y(), axis.x());
        const QPointF mid = c + axis * 24;
        p.drawLine(mid - across * 7, mid + across * 7);
    }
    PaintTaiji(p, c, 14);
    p.end();
    return img;
}

} // namespace

std::vector<QImage> AppIconImages() {
    std::vector<QImage> images;
    // The large sizes serve task switchers and the installed icon theme (tools/velmor-icons).
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        images.push_back(PaintIcon(size));
    return images;
}

QIcon AppIcon(const std::vector<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QIcon AppIcon() {
    return AppIcon(AppIconImages());
}

QPixmap ExitButton() {
    return QPixmap::fromImage(ExitButtonImage());
}

QImage ExitButtonImage() {
    return WordImage(QSize(74, 42), QStringLiteral("離開"), QColor(84, 80, 74), QColor(34, 32, 30),
                     QColor(236, 226, 204), 20, 0xE1u);
}

QPixmap PersonButton(int person, int holdSeconds, bool pressed) {
    static const char* const words[] = {"主角", "队员一", "队员二", "队员三", "队员四", "队员五"};
    person = qBound(0, person, 5);
    const int height = person == 0 ? 26 : person == 5 ? 23 : 25;
    const QString word = QString::fromUtf8(words[person]);
    // Pressed: lit from below, as a button pushed in, inside a gold ring that shows from afar.
    const QColor top = pressed ? GreyBrown2.darker(125) : GreyBrown1;
    const QColor bottom = pressed ? GreyBrown1 : GreyBrown2;
    const QColor ink = pressed ? QColor(255, 228, 120) : QColor(Qt::white);
    // While a hold runs the word moves left, a little smaller, and the badge takes the right
    // third: both stay readable and neither covers the other. The badge keeps one width for
    // 50 .. 1 so it does not jump as the count goes down, and stays clear of the button's frame.
    const QRectF badge(60 - 3 - BadgeWidth, (height - BadgeHeight) / 2.0, BadgeWidth, BadgeHeight);
    const bool held = holdSeconds > 0;
    // A held button is drawn anew each second as its count goes down; its word stays, so each
    // face is drawn once (laying out the word is most of the work) and the badge goes on a copy.
    static std::array<QImage, 6 * 2 * 2> faces;
    QImage& kept = faces[static_cast<std::size_t>(person * 4 + (held ? 2 : 0) + (pressed ? 1 : 0))];
    if (kept.isNull())
        kept = held ? WordImage(QSize(60, height), word, top, bottom, ink, person == 0 ? 15 : 12, 0,
                                QRect(1, 0, int(badge.left()) - 1, height))
                    : WordImage(QSize(60, height), word, top, bottom, ink, person == 0 ? 16 : 15);
    QImage face = kept;
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (pressed) {
        p.setPen(QPen(QColor(255, 200, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(face.rect()).adjusted(2, 2, -2, -2));
    }
    if (held) {
        p.setPen(QPen(QColor(255, 255, 255, 230), 1));
        p.setBrush(QColor(196, 24, 24));
        p.drawRoundedRect(badge, 4, 4);
        QFont f = QFont(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QString::number(qMin(holdSeconds, 99)));
    }
    p.end();
    return QPixmap::fromImage(face);
}

QIcon PersonIcon(int person, int holdSeconds) {
    QIcon icon;
    icon.addPixmap(PersonButton(person, holdSeconds), QIcon::Normal, QIcon::Off);
    icon.addPixmap(PersonButton(person, holdSeconds, true), QIcon::Normal, QIcon::On);
    return icon;
}

QPixmap SaveButton() {
    return Word(QSize(65, 31), QStringLiteral("保存"), Beige1, Beige2, Qt::white, 18);
}

QPixmap PresetButton() {
    return Word(QSize(57, 31), QStringLiteral("全能"), Beige1, Beige2, Qt::white, 18);
}

QPixmap Portrait() {
    return QPixmap::fromImage(PaintPortrait());
}

QPixmap AboutPicture() {
    return QPixmap::fromImage(PaintAbout());
}

QImage AboutImage() {
    return PaintAbout();
}

QPixmap Diagram() {
    return QPixmap::fromImage(PaintDiagram());
}

} // namespace velmor::pictures

// The pictures: their sizes, the trigram plate read back pixel by pixel, and the about page
// and diagram widgets that show them.

#include "ui/Pictures.h"

#include "window/AboutPanel.h"
#include "window/DiagramPicture.h"

#include <QLabel>
#include <QtMath>
#include <QtTest>
#include <functional>

namespace pictures = velmor::pictures;

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void appIconHasSmallSizes();
    void holdBadgeBesideTheWord_data();
    void holdBadgeBesideTheWord();
    void pressedPersonStandsOut();
    void diagramTrigrams_data();
    void diagramTrigrams();
    void diagramPlateOnDarkGround();
    void aboutPage();
    void diagramWidget();
};

void PicturesTest::sizes_data() {
    QTest::addColumn<std::function<QPixmap()>>("picture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("exit 離開") << std::function<QPixmap()>(pictures::ExitButton) << QSize(74, 42);
    QTest::newRow("主角") << std::function<QPixmap()>([] { return pictures::PersonButton(0); })
                          << QSize(60, 26);
    QTest::newRow("队员一") << std::function<QPixmap()>([] { return pictures::PersonButton(1); })
                            << QSize(60, 25);
    QTest::newRow("队员四") << std::function<QPixmap()>([] { return pictures::PersonButton(4); })
                            << QSize(60, 25);
    QTest::newRow("队员五") << std::function<QPixmap()>([] { return pictures::PersonButton(5); })
                            << QSize(60, 23);
    QTest::newRow("save 保存") << std::function<QPixmap()>(pictures::SaveButton) << QSize(65, 31);
    QTest::newRow("presets 全能") << std::function<QPixmap()>(pictures::PresetButton)
                                  << QSize(57, 31);
    QTest::newRow("portrait") << std::function<QPixmap()>(pictures::Portrait) << QSize(70, 70);
    QTest::newRow("about") << std::function<QPixmap()>(pictures::AboutPicture) << QSize(312, 245);
    QTest::newRow("diagram") << std::function<QPixmap()>(pictures::Diagram) << QSize(318, 259);
}

void PicturesTest::sizes() {
    QFETCH(std::function<QPixmap()>, picture);
    QFETCH(QSize, size);
    const QImage img = picture().toImage();
    QCOMPARE(img.size(), size);
    // Something is drawn: not one flat colour.
    const QRgb first = img.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < img.height() && !varied; ++y)
        for (int x = 0; x < img.width() && !varied; ++x)
            varied = img.pixel(x, y) != first;
    QVERIFY(varied);
}

void PicturesTest::holdBadgeBesideTheWord_data() {
    QTest::addColumn<int>("person");
    QTest::addColumn<int>("seconds");
    QTest::newRow("主角, 50") << 0 << 50;
    QTest::newRow("队员一, 50") << 1 << 50;
    QTest::newRow("队员五, 1") << 5 << 1;
}

// The badge is as high as a line of text and stands beside the word: red only at the right,
// and the word, smaller, still whole to its left.
void PicturesTest::holdBadgeBesideTheWord() {
    QFETCH(int, person);
    QFETCH(int, seconds);
    const QImage plain = pictures::PersonButton(person).toImage();
    const QImage held = pictures::PersonButton(person, seconds).toImage();
    QCOMPARE(held.size(), plain.size());
    const int badgeLeft = held.width() - 3 - pictures::BadgeWidth;
    const auto white = [](QRgb c) { return qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220; };
    const auto red = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; };
    int top = held.height(), bottom = -1, wordInk = 0, plainInk = 0, wordLeft = held.width();
    for (int y = 0; y < held.height(); ++y) {
        for (int x = 0; x < held.width(); ++x) {
            if (red(held.pixel(x, y))) {
                QVERIFY2(x >= badgeLeft, qPrintable(QStringLiteral("red at x %1").arg(x)));
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
            if (x < badgeLeft && white(held.pixel(x, y))) {
                ++wordInk;
                wordLeft = qMin(wordLeft, x);
            }
            plainInk += white(plain.pixel(x, y));
        }
    }
    QVERIFY2(bottom - top + 1 >= pictures::BadgeHeight - 2,
             qPrintable(QStringLiteral("badge %1 px high").arg(bottom - top + 1)));
    // The smaller word is drawn whole: clear of the frame on its left (a word too wide for the
    // machine's font runs off the picture there), and keeping a good part of its strokes. The
    // share depends on the font that is found: just under a half with the one Wine finds.
    QVERIFY2(wordLeft >= 2, qPrintable(QStringLiteral("word ink at x %1").arg(wordLeft)));
    QVERIFY2(wordInk * 5 >= plainInk * 2,
             qPrintable(QStringLiteral("%1 of %2").arg(wordInk).arg(plainInk)));
}

// The chosen person's picture differs from the others at a glance: a gold ring round it, in
// both the plain and the held picture; the icon gives it to a checked button.
void PicturesTest::pressedPersonStandsOut() {
    const auto gold = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                n += qRed(c) > 220 && qGreen(c) > 160 && qBlue(c) < 60;
            }
        return n;
    };
    for (int seconds : {0, 50}) {
        const QImage plain = pictures::PersonButton(2, seconds).toImage();
        const QImage pressed = pictures::PersonButton(2, seconds, true).toImage();
        QCOMPARE(pressed.size(), plain.size());
        QCOMPARE(gold(plain), 0);
        QVERIFY2(gold(pressed) > 2 * (plain.width() + plain.height()),
                 qPrintable(QString::number(gold(pressed))));
    }
    const QIcon icon = pictures::PersonIcon(2);
    QCOMPARE(icon.pixmap(QSize(60, 25), QIcon::Normal, QIcon::On)
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32),
             pictures::PersonButton(2, 0, true).toImage().convertToFormat(QImage::Format_ARGB32));
}

void PicturesTest::appIconHasSmallSizes() {
    const QIcon icon = pictures::AppIcon();
    QVERIFY(!icon.isNull());
    for (int s : {16, 32, 48})
        QVERIFY(icon.availableSizes().contains(QSize(s, s)));
}

namespace {

// The plate is centred at this point of the picture; the ring around the centre ends before
// kScanFrom and the plate's face before kScanTo.
const QPointF kCentre(159, 127);
constexpr double kScanFrom = 40;
constexpr double kScanTo = 90;
// Sampling this far either side of a trigram's axis lands on both halves of a broken line.
constexpr double kBeside = 10;

bool Near(QRgb pixel, const QColor& want, int tolerance = 40) {
    return qAbs(qRed(pixel) - want.red()) <= tolerance &&
           qAbs(qGreen(pixel) - want.green()) <= tolerance &&
           qAbs(qBlue(pixel) - want.blue()) <= tolerance;
}

QRgb At(const QImage& img, QPointF p) {
    return img.pixel(qRound(p.x()), qRound(p.y()));
}

QPointF Direction(double degreesClockwiseFromNorth) {
    const double a = qDegreesToRadians(degreesClockwiseFromNorth);
    return QPointF(std::sin(a), -std::cos(a));
}

} // namespace

void PicturesTest::diagramTrigrams_data() {
    QTest::addColumn<double>("direction"); // degrees clockwise from north (up)
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("lines"); // first (innermost) line first; 1 solid, 0 broken
    const QColor darkBlue(24, 52, 150), yellow(236, 200, 40), green(40, 160, 64), red(208, 36, 28),
        white(250, 250, 250);
    QTest::newRow("坎 north") << 0.0 << darkBlue << "010";
    QTest::newRow("艮 north-east") << 45.0 << yellow << "001";
    QTest::newRow("震 east") << 90.0 << green << "100";
    QTest::newRow("巽 south-east") << 135.0 << green << "011";
    QTest::newRow("离 south") << 180.0 << red << "101";
    QTest::newRow("坤 south-west") << 225.0 << yellow << "000";
    QTest::newRow("兑 west") << 270.0 << white << "110";
    QTest::newRow("乾 north-west") << 315.0 << white << "111";
}

void PicturesTest::diagramTrigrams() {
    QFETCH(double, direction);
    QFETCH(QColor, colour);
    QFETCH(QString, lines);
    const QImage img = pictures::Diagram().toImage();
    const QPointF axis = Direction(direction), across(-axis.y(), axis.x());

    // Walk outwards beside the axis on both sides: each stretch where both sides show the
    // trigram's colour is one line, running across the axis (parallel to the plate's edge).
    QList<double> middles;
    double bandStart = -1;
    for (double r = kScanFrom; r <= kScanTo; r += 0.5) {
        const QPointF on = kCentre + axis * r;
        const bool inLine = Near(At(img, on + across * kBeside), colour) &&
                            Near(At(img, on - across * kBeside), colour);
        if (inLine && bandStart < 0)
            bandStart = r;
        if (!inLine && bandStart >= 0) {
            middles << (bandStart + r - 0.5) / 2;
            bandStart = -1;
        }
    }
    QCOMPARE(middles.size(), 3);

    // On the axis itself a solid line shows its colour, a broken one the plate between halves.
    QString seen;
    for (double r : middles)
        seen += Near(At(img, kCentre + axis * r), colour) ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(seen, lines);
}

void PicturesTest::diagramPlateOnDarkGround() {
    const QImage img = pictures::Diagram().toImage();
    const auto grey = [](QRgb c) {
        return qMax(qMax(qRed(c), qGreen(c)), qBlue(c)) - qMin(qMin(qRed(c), qGreen(c)), qBlue(c)) <
               24;
    };
    // The plate's face between two trigrams, beyond their lines: mid grey stone.
    for (double d : {10.0, 100.0, 190.0, 280.0}) {
        const QRgb face = At(img, kCentre + Direction(d) * 86);
        QVERIFY2(grey(face) && qGray(face) > 90 && qGray(face) < 210,
                 qPrintable(QString::number(d)));
    }
    // The corners: dark ground.
    for (QPoint corner : {QPoint(4, 4), QPoint(313, 4), QPoint(4, 254), QPoint(313, 254)})
        QVERIFY(qGray(img.pixel(corner)) < 90);
}

void PicturesTest::aboutPage() {
    QWidget window;
    velmor::AboutPanel faegy(&window);
    faegy.setGeometry(16, 8, 297, 225);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QLabel* note = faegy.findChild<QLabel*>(QStringLiteral("Label8"));
    QLabel* picture = faegy.findChild<QLabel*>(QStringLiteral("Image2"));
    QVERIFY(note && picture);
    QCOMPARE(note->text(),
             QStringLiteral("制作本修改器只是作者的业余爱好研究，本人不建议使用修改来游戏！"
                            "这样只会失去游戏的意义！"));
    QCOMPARE(note->geometry(), QRect(168, 120, 121, 65));
    QVERIFY(note->wordWrap());
    QCOMPARE(picture->geometry(), QRect(0, -24, 316, 249));
    QVERIFY(picture->hasScaledContents());
    QCOMPARE(picture->pixmap().size(), QSize(312, 245));

    // What the page shows: the note in green on black in front of the picture, the whole text
    // inside the note's box.
    QCOMPARE(faegy.childAt(note->geometry().center()), note);
    const QFontMetrics fm(note->font());
    const QRect needed =
        fm.boundingRect(QRect(0, 0, note->width(), 10000), Qt::TextWordWrap, note->text());
    QVERIFY2(needed.height() <= note->height(), qPrintable(QString::number(needed.height())));
    const QImage shown = faegy.grab().toImage();
    bool green = false;
    for (int y = note->y(); y < note->geometry().bottom() && !green; ++y)
        for (int x = note->x(); x < note->geometry().right() && !green; ++x)
            green = Near(shown.pixel(x, y), QColor(0, 192, 0), 8);
    QVERIFY(green);
    QVERIFY(Near(shown.pixel(note->geometry().bottomRight() - QPoint(1, 1)), Qt::black, 8));
    // The picture fills the rest of the frame: light blue sky in the top-right corner.
    const QRgb sky = shown.pixel(faegy.width() - 3, 2);
    QVERIFY(qBlue(sky) > 200 && qBlue(sky) > qRed(sky) + 40);
}

void PicturesTest::diagramWidget() {
    QWidget window;
    velmor::DiagramPicture image3(&window);
    image3.setGeometry(0, -8, 322, 263);
    QVERIFY(image3.hasScaledContents());
    QCOMPARE(image3.pixmap().size(), QSize(318, 259));
    // Stretched to its box: the north trigram's middle, solid, line lands where the scale puts it.
    const QImage shown = image3.grab().toImage();
    const double sx = 322.0 / 318, sy = 263.0 / 259;
    const QPointF middleLine = kCentre + Direction(0) * 57.5;
    QVERIFY(Near(shown.pixel(qRound(middleLine.x() * sx), qRound(middleLine.y() * sy)),
                 QColor(24, 52, 150)));
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"

// The holds' badges on the person buttons: a running hold shows its whole seconds left on its
// button, counting down once a second; a stopped hold (its stop timer, a team list emptied, stop
// all) leaves the button exactly as it looks without any hold.

#include "PanelFixture.h"
#include "ui/Pictures.h"

#include <QImage>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace velmor;
using namespace velmor::test;
namespace layout = mdlvr::layout;

namespace {

struct BadgeFixture : PanelFixture {
    BadgeFixture() {
        for (int slot = 1; slot <= 5; ++slot)
            game.poke(layout::TeamSlot(slot), static_cast<std::uint32_t>(slot), 2);
        host.resize(400, 300);
        // Looks are compared before and after a hold: no button may take the focus meanwhile
        // (whenever the window becomes active), or Windows' style draws its focus frame round it.
        host.setFocus();
        host.show();
    }
    static int shown(const PersonButton* b) { return b->holdSeconds(); }
    static QImage look(QPushButton* b) { return b->grab().toImage(); }
    // Whether the badge the button shows is the pictures' own badge for `seconds`, pixel for
    // pixel where the button draws it.
    static bool showsBadge(PersonButton* b, int person, int seconds) {
        const QImage shot = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = pictures::PersonButton(person, seconds, b->isChecked())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        const QRect badge = b->badgeRect().adjusted(1, 1, -1, -1);
        const QPoint at = b->pictureRect().topLeft();
        for (int y = badge.top(); y <= badge.bottom(); ++y)
            for (int x = badge.left(); x <= badge.right(); ++x)
                if (shot.pixel(x, y) != drawn.pixel(x - at.x(), y - at.y()))
                    return false;
        return true;
    }
};

} // namespace

class HoldBadgeTest : public QObject {
    Q_OBJECT
private slots:
    void runningHoldShowsItsSecondsLeft();
    void everyWayAHoldStopsTakesTheBadgeAway_data();
    void everyWayAHoldStopsTakesTheBadgeAway();
    void badgeOnlyForARowWithValues();
    void countdownRepaintsTheBadgeAlone();
};

void HoldBadgeTest::runningHoldShowsItsSecondsLeft() {
    BadgeFixture f;
    PersonButton* const zj = f.panel->personButton(0);
    PersonButton* const dy2 = f.panel->personButton(2);
    const QImage plainZj = f.look(zj), plainDy2 = f.look(dy2);

    f.setAllBoxes(QStringLiteral("500"));
    f.panel->cmdsxbc_Click();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(zj), 50, 1000);
    const QImage badge50 = f.look(zj);
    QVERIFY(badge50 != plainZj);
    // The picture with the badge beside the word (its look is the pictures' own test).
    QVERIFY(f.showsBadge(zj, 0, 50));
    QVERIFY(!f.showsBadge(zj, 0, 49));
    // Nobody else holds: their buttons are untouched.
    QCOMPARE(f.shown(dy2), 0);
    QCOMPARE(f.look(dy2), plainDy2);

    // A member hold shows on its own button beside the protagonist's.
    f.panel->cmdsxbc2_Click();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(dy2), 50, 1000);
    QVERIFY(f.look(dy2) != plainDy2);
    QCOMPARE(f.shown(zj), 50);

    // Counting down: a hold that ends in 4.9 s shows 5, then 4 a second later, then nothing.
    f.holds.stop(0)->start(4900);
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(zj), 5, 800);
    const QImage badge5 = f.look(zj);
    QVERIFY(badge5 != badge50);
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(zj), 4, 2000);
    QVERIFY(f.look(zj) != badge5);
    QVERIFY(f.showsBadge(zj, 0, 4));
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(zj), 0, 6000);
    QVERIFY(!f.holds.tick(0)->isActive());
    QCOMPARE(f.look(zj), plainZj);
    // The member's hold runs on, a few seconds further down.
    QVERIFY2(f.shown(dy2) >= 40 && f.shown(dy2) <= 46, qPrintable(QString::number(f.shown(dy2))));
}

void HoldBadgeTest::everyWayAHoldStopsTakesTheBadgeAway_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("its stop timer") << 0;
    QTest::newRow("its team list emptied") << 1;
    QTest::newRow("stop all") << 2;
}

void HoldBadgeTest::everyWayAHoldStopsTakesTheBadgeAway() {
    QFETCH(int, way);
    BadgeFixture f;
    PersonButton* const dy3 = f.panel->personButton(3);
    const QImage plain = f.look(dy3);
    f.setAllBoxes(QStringLiteral("500"));
    f.panel->cmdsxbc3_Click();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(dy3), 50, 1000);
    QVERIFY(f.look(dy3) != plain);

    if (way == 0)
        f.holds.tmrsxdy30_Timer();
    else if (way == 1)
        f.holds.StopMemberHoldTicks(2);
    else
        f.holds.StopAllHolds();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(dy3), 0, 1000);
    QCOMPARE(f.look(dy3), plain);

    // Held again by the key: the badge is back at full time.
    f.holds.HoldAgain();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(dy3), 50, 1000);
    QVERIFY(f.look(dy3) != plain);
}

void HoldBadgeTest::badgeOnlyForARowWithValues() {
    BadgeFixture f;
    PersonButton* const zj = f.panel->personButton(0);
    // Only a direct box filled: the save writes it and the hold runs, with nothing to hold.
    f.panel->directBox(1)->setText(QStringLiteral("100"));
    f.panel->cmdsxbc_Click();
    QVERIFY(f.holds.tick(0)->isActive());
    QTest::qWait(100);
    QCOMPARE(f.shown(zj), 0);
    // A save during it gives the hold values: the badge shows the hold's time left.
    f.panel->heldBox(1)->setText(QStringLiteral("500"));
    f.panel->cmdsxbc_Click();
    QTRY_VERIFY_WITH_TIMEOUT(f.shown(zj) >= 49, 1000);
    // Held again by the key, a row never given values stays without a badge.
    f.holds.HoldAgain();
    QTest::qWait(50);
    for (int row = 1; row < Holds::Rows; ++row)
        QCOMPARE(f.shown(f.panel->personButton(row)), 0);
}

namespace {

// Every paint of the panel and its children while installed: who, and where.
struct PaintLog : QObject {
    QList<std::pair<QObject*, QRegion>> paints;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            paints.append({watched, static_cast<QPaintEvent*>(e)->region()});
        return false;
    }
};

// What the window system does to the window (an exposure when another window moves over it, a
// change of activation) repaints it whole: a step of the count watched across one proves nothing.
struct WindowSystemLog : QObject {
    int events = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Expose:
        case QEvent::ActivationChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            ++events;
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

// The count going down repaints the badge's own pixels: no paint of the frame behind the
// button, of the buttons beside it (they overlap it by a pixel) or of any other control; and
// the button's picture is not made again.
void HoldBadgeTest::countdownRepaintsTheBadgeAlone() {
    BadgeFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    PersonButton* const zj = f.panel->personButton(0);
    f.setAllBoxes(QStringLiteral("500"));
    f.panel->cmdsxbc_Click();
    f.holds.stop(0)->start(3900);
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(zj), 4, 1000);
    const qint64 icon = zj->icon().cacheKey();
    QTest::qWait(100); // the paints of the badge's arrival are over

    WindowSystemLog system;
    f.host.installEventFilter(&system);
    f.host.windowHandle()->installEventFilter(&system);
    // Each step of the count until one passes with nothing from the window system.
    int seconds = 3;
    PaintLog log;
    for (;; --seconds) {
        QVERIFY2(seconds > 0, "the window system repainted the window at every step of the count");
        log.paints.clear();
        system.events = 0;
        f.panel->installEventFilter(&log);
        for (QWidget* w : f.panel->findChildren<QWidget*>())
            w->installEventFilter(&log);
        QTRY_COMPARE_WITH_TIMEOUT(f.shown(zj), seconds, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!log.paints.isEmpty(), 1000);
        QTest::qWait(100);
        f.panel->removeEventFilter(&log);
        for (QWidget* w : f.panel->findChildren<QWidget*>())
            w->removeEventFilter(&log);
        if (system.events == 0)
            break;
    }
    for (const auto& [widget, region] : log.paints) {
        QCOMPARE(widget, static_cast<QObject*>(zj));
        QVERIFY2(zj->badgeRect().contains(region.boundingRect()),
                 qPrintable(QStringLiteral("repainted %1,%2 %3x%4")
                                .arg(region.boundingRect().x())
                                .arg(region.boundingRect().y())
                                .arg(region.boundingRect().width())
                                .arg(region.boundingRect().height())));
    }
    QVERIFY(f.showsBadge(zj, 0, seconds));
    QCOMPARE(zj->icon().cacheKey(), icon);
}

QTEST_MAIN(HoldBadgeTest)
#include "HoldBadgeTest.moc"

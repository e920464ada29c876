// The holds' badges on the person buttons: a running hold shows its whole seconds left on its
// button, counting down once a second; a stopped hold (its stop timer, a team list emptied, stop
// all) leaves the button exactly as it looks without any hold.

#include "PanelFixture.h"

#include "ui/Pictures.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
    static int shown(const QPushButton* b) { return b->property("holdSecondsLeft").toInt(); }
    static QImage look(QPushButton* b) { return b->grab().toImage(); }
    static QImage picture(QPushButton* b) {
        return b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

} // namespace

class HoldBadgeTest : public QObject {
    Q_OBJECT
private slots:
    void runningHoldShowsItsSecondsLeft();
    void everyWayAHoldStopsTakesTheBadgeAway_data();
    void everyWayAHoldStopsTakesTheBadgeAway();
};

void HoldBadgeTest::runningHoldShowsItsSecondsLeft() {
    BadgeFixture f;
    QPushButton* const zj = f.panel->personButton(0);
    QPushButton* const dy2 = f.panel->personButton(2);
    const QImage plainZj = f.look(zj), plainDy2 = f.look(dy2);

    f.setAllBoxes(QStringLiteral("500"));
    f.panel->cmdsxbc_Click();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(zj), 50, 1000);
    const QImage badge50 = f.look(zj);
    QVERIFY(badge50 != plainZj);
    // The picture with the badge beside the word (its look is the pictures' own test).
    QCOMPARE(f.picture(zj),
             pictures::PersonButton(0, 50).toImage().convertToFormat(QImage::Format_ARGB32));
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
    QCOMPARE(f.picture(zj),
             pictures::PersonButton(0, 4).toImage().convertToFormat(QImage::Format_ARGB32));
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
    QPushButton* const dy3 = f.panel->personButton(3);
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

QTEST_MAIN(HoldBadgeTest)
#include "HoldBadgeTest.moc"

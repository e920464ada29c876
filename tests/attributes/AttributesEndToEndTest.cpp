// The attribute panel with the real Linux backend against a running tks-sim: what it shows is
// the game's, a save writes the game at once, a hold keeps life up while the game drains it and
// lets go when stopped, and the game ending and coming back needs nothing but the next save.
// The panel runs offscreen; the game and the window lookup need an X display.

#include "AttributePanel.h"
#include "GameLink.h"
#include "LinuxProcessBackend.h"
#include "Look.h"
#include "MemoryLayout.h"
#include "SimGame.h"
#include "StatusCaptions.h"
#include "TeamPanel.h"
#include "TypedLengthEdit.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace velmor;
using velmor::test::SimGame;
namespace L = mdlvr::layout;
using L::Field;
using L::RecordField;

class AttributesEndToEnd : public QObject {
    Q_OBJECT

    // Drains 25 life every 500 ms, a fifth of the hold's pace, once switched on.
    SimGame sim{{QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--drain")}};
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link{backend};
    std::unique_ptr<QWidget> host;
    AttributePanel* panel = nullptr;
    TeamPanel* team = nullptr;

    void drain(bool on) {
        QCOMPARE(sim.command(on ? QStringLiteral("drain on") : QStringLiteral("drain off")),
                 QStringLiteral("ok"));
    }
    // Lowest and latest value of a field while the event loop runs for `ms`.
    std::pair<std::uint32_t, std::uint32_t> watch(std::uint32_t address, int ms) {
        std::uint32_t lowest = 0xFFFF, latest = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QTest::qWait(40);
            latest = sim.get(address, 2);
            lowest = std::min(lowest, latest);
        }
        return {lowest, latest};
    }

private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        drain(false);
        // Wired as the window wires them: member buttons read the team back through the team
        // panel, and its empty entries stop member holds.
        host = std::make_unique<QWidget>();
        team = new TeamPanel(link, host.get());
        panel = new AttributePanel(link, host.get());
        panel->setTeamLink([this] { team->ReadTeamSlots(); },
                           [this](int slot) { return team->selectedEntry(slot); });
        connect(team, &TeamPanel::memberHoldsStopped, panel, &AttributePanel::StopMemberHoldTicks,
                Qt::DirectConnection);
    }

    void openingShowsTheSaveGame() {
        panel->ReadProtagonistAttributes();
        const std::pair<TypedLengthEdit*, std::uint32_t> shown[] = {
            {panel->txtsxsm1, RecordField(0, Field::LifeCur)},
            {panel->txtsxsm2, RecordField(0, Field::LifeMax)},
            {panel->txtsxnl1, RecordField(0, Field::PowerCur)},
            {panel->txtsxnl2, RecordField(0, Field::PowerMax)},
            {panel->txtsxgj, RecordField(0, Field::Attack)},
            {panel->txtsxwx, RecordField(0, Field::Insight)},
            {panel->txtsxjq, L::Money},
            {panel->txtsxys, L::Medicine},
            {panel->txtsxsy, RecordField(0, Field::BeastEssence)},
        };
        for (const auto& [box, address] : shown)
            QCOMPARE(box->text(), QString::number(sim.get(address, 2)));
        QCOMPARE(panel->txtsxjn->text(), QString::number(sim.get(RecordField(0, Field::Skills), 3)));
        QVERIFY(panel->txtsxjq->text().toInt() > 0); // a believable save game, not zeros
    }

    void savingEmptyBoxesWritesNothing() {
        const QString before = sim.dump();
        for (auto* box : panel->findChildren<QLineEdit*>())
            box->clear();
        panel->cmdsxbc->click();
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        QTest::qWait(250); // the hold ticks, with nothing to hold
        QCOMPARE(sim.dump(), before);
        panel->tmrsxzj1_Timer();
    }

    void presetsSaveWritesAtOnceAndHolds() {
        const std::uint32_t skills = sim.get(RecordField(0, Field::Skills), 2);
        panel->cmdsxqn->click();
        panel->cmdsxbc->click();
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        QCOMPARE(sim.get(L::Money, 2), 30000u);
        for (auto virtue : {L::Wisdom, L::Benevolence, L::Courage, L::Medicine})
            QCOMPARE(sim.get(virtue, 2), 999u);
        QCOMPARE(sim.get(RecordField(0, Field::Soul), 2), 9999u);
        QCOMPARE(sim.get(RecordField(0, Field::BeastEssence), 2), 9999u);

        QTest::qWait(300); // a few hold ticks
        const std::pair<Field, std::uint32_t> held[] = {
            {Field::LifeCur, 9999}, {Field::LifeCur2, 9999}, {Field::LifeMax, 9999},
            {Field::PowerCur, 9999}, {Field::PowerCur2, 9999}, {Field::PowerMax, 9999},
            {Field::Attack, 9999}, {Field::Attack2, 9999}, {Field::Defense, 9999},
            {Field::Defense2, 9999}, {Field::Hit, 9999}, {Field::Hit2, 9999},
            {Field::Dodge, 9999}, {Field::Dodge2, 9999}, {Field::Speed, 250},
            {Field::Speed2, 250}, {Field::Luck, 250}, {Field::Luck2, 250},
            {Field::Move, 100}, {Field::Move2, 100}, {Field::Insight, 250},
            {Field::Insight2, 250}};
        for (const auto& [field, value] : held)
            QCOMPARE(sim.get(RecordField(0, field), 2), value);
        // The presets' 99999 does not fit a held value: Skills stays the game's.
        QCOMPARE(sim.get(RecordField(0, Field::Skills), 2), skills);
    }

    void holdKeepsLifeUpWhileTheGameDrains() {
        QVERIFY(panel->tmrsxzj->isActive());
        drain(true);
        // Undisturbed, 2 s of draining would cost 100 life; held, at most one step shows.
        const std::uint32_t lowest = watch(RecordField(0, Field::LifeCur), 2000).first;
        QVERIFY2(lowest >= 9999 - 25, qPrintable(QString::number(lowest)));

        panel->tmrsxzj1_Timer();
        QVERIFY(!panel->tmrsxzj->isActive());
        const std::uint32_t after = watch(RecordField(0, Field::LifeCur), 1700).second;
        QVERIFY2(after <= 9999 - 50, qPrintable(QString::number(after)));
        drain(false);
    }

    void memberHoldFollowsTheGamesDrain() {
        panel->ReadProtagonistAttributes(); // the attach the team read-back uses
        const std::uint32_t id = sim.get(L::TeamSlot(2), 2);
        QVERIFY(id >= 1 && id <= 150);
        panel->cmdsxdy2->click();
        QVERIFY(team->selectedEntry(2) > 0);
        QCOMPARE(panel->cmdsxbc2->pos(), QPoint(look::Tw(3840), look::Tw(240)));
        QCOMPARE(panel->txtsxgj->text(), QString::number(sim.get(RecordField(int(id), Field::Attack2), 2)));
        QCOMPARE(panel->txtsxjn->text(), QString::number(sim.get(RecordField(int(id), Field::Skills), 2)));

        const std::uint32_t attack = sim.get(RecordField(int(id), Field::Attack), 2);
        panel->txtsxsm1->setText(QStringLiteral("5000"));
        panel->txtsxgj->setText(QStringLiteral("777"));
        panel->cmdsxbc2->click();
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        QTest::qWait(250); // the first ticks put the new values in
        QCOMPARE(sim.get(RecordField(int(id), Field::LifeCur), 2), 5000u);
        drain(true);
        const std::uint32_t lowest = watch(RecordField(int(id), Field::LifeCur), 1500).first;
        QVERIFY2(lowest >= 5000 - 25, qPrintable(QString::number(lowest)));
        QVERIFY(sim.get(RecordField(int(id), Field::LifeCur2), 2) >= 5000 - 25);
        QCOMPARE(sim.get(RecordField(int(id), Field::Attack2), 2), 777u);
        QCOMPARE(sim.get(RecordField(int(id), Field::Attack), 2), attack);

        panel->tmrsxdy20_Timer();
        const std::uint32_t after = watch(RecordField(int(id), Field::LifeCur), 1700).second;
        QVERIFY2(after <= 5000 - 50, qPrintable(QString::number(after)));
        drain(false);
        panel->cmdsxzj->click();
    }

    void gameGoneThenBack() {
        panel->txtsxjq->setText(QStringLiteral("4321"));
        sim.kill();
        panel->cmdsxbc->click();
        QCOMPARE(panel->title(), captions::AttributeSaveFailed);

        QVERIFY(sim.start());
        QVERIFY(sim.get(L::Money, 2) != 4321u);
        panel->cmdsxbc->click();
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        QCOMPARE(sim.get(L::Money, 2), 4321u);
    }

    void cleanupTestCase() {
        if (panel)
            for (QTimer* t : panel->findChildren<QTimer*>())
                t->stop();
    }
};

QTEST_MAIN(AttributesEndToEnd)
#include "AttributesEndToEndTest.moc"

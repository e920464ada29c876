// The attribute panel with the platform's real backend against the running stand-in game: what
// it shows is the game's, a save writes the game at once, a hold puts life back after the game
// takes some and lets go when stopped, and the game ending and coming back needs nothing but the
// next save.
// Every check reads the game where the game itself keeps the field (its own map, by its field
// names), so an editor address that is off shows here. The game drains only when told to
// ("step"), and each test starts from the seeded save game ("reset"), so nothing hangs on the
// clock or on the test before. The panel runs offscreen; the game needs an X display.

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "attributes/TeamSelection.h"
#include "data/StatusCaptions.h"
#include "link/GameLink.h"
#include "link/PlatformBackend.h"
#include "support/SimGame.h"
#include "team/TeamPanel.h"
#include "tks-sim/GameAddresses.h"
#include "ui/Look.h"
#include "ui/TypedLengthEdit.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace velmor;
using velmor::test::SimGame;
namespace G = tks::game;

class AttributesEndToEnd : public QObject {
    Q_OBJECT

    SimGame sim{{QStringLiteral("--seed"), QStringLiteral("7")}};
    std::unique_ptr<mdlvr::ProcessBackend> backend = mdlvr::CreatePlatformBackend();
    mdlvr::GameLink link{*backend};
    std::unique_ptr<Holds> holds;
    std::unique_ptr<QWidget> host;
    AttributePanel* panel = nullptr;
    TeamPanel* team = nullptr;
    struct : velmor::TeamSelection {
        TeamPanel* team = nullptr;
        void ReadTeamSlots() override { team->ReadTeamSlots(); }
        int selectedEntry(int slot) const override { return team->selectedEntry(slot); }
    } teamSelection;

    std::uint32_t hero(const char* name) { return sim.field(QLatin1String(name), 0); }

    // Lets the event loop run until `timer` has fired `ticks` more times (bounded).
    static bool ticked(QTimer* timer, int ticks) {
        QSignalSpy spy(timer, &QTimer::timeout);
        return QTest::qWaitFor([&] { return spy.count() >= ticks; }, 5000);
    }

private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        // Wired as the window wires them: member buttons read the team back through the team
        // panel, and its empty entries stop member holds.
        host = std::make_unique<QWidget>();
        team = new TeamPanel(link, host.get());
        holds = std::make_unique<Holds>(link);
        panel = new AttributePanel(link, *holds, host.get());
        teamSelection.team = team;
        panel->setTeamSelection(&teamSelection);
        connect(team, &TeamPanel::memberHoldsStopped, holds.get(), &Holds::StopMemberHoldTicks,
                Qt::DirectConnection);
    }

    void init() {
        if (!sim.running())
            QVERIFY(sim.start());
        QVERIFY(sim.reset());
        panel->personButton(0)->click();
    }
    // No hold of one test writes into the next.
    void cleanup() { holds->StopAllHolds(); }

    void openingShowsTheSaveGame() {
        panel->ReadProtagonistAttributes();
        const std::pair<TypedLengthEdit*, const char*> shown[] = {
            {panel->heldBox(1), "life"},     {panel->heldBox(2), "lifemax"},
            {panel->heldBox(3), "power"},    {panel->heldBox(4), "powermax"},
            {panel->heldBox(5), "attack"},   {panel->heldBox(6), "defense"},
            {panel->heldBox(12), "insight"}, {panel->directBox(6), "soul"},
            {panel->directBox(7), "beast"},
        };
        for (const auto& [box, name] : shown)
            QCOMPARE(box->text(), QString::number(hero(name)));
        const std::pair<TypedLengthEdit*, const char*> party[] = {
            {panel->directBox(1), "money"},
            {panel->directBox(2), "wisdom"},
            {panel->directBox(5), "medicine"}};
        for (const auto& [box, name] : party)
            QCOMPARE(box->text(), QString::number(sim.field(QLatin1String(name))));
        QCOMPARE(panel->heldBox(13)->text(),
                 QString::number(sim.get(G::Record(0, G::rec::Skills), 3)));
        QVERIFY(panel->directBox(1)->text().toInt() > 0); // a believable save game, not zeros
    }

    void savingEmptyBoxesWritesNothing() {
        const QString before = sim.dump();
        for (auto* box : panel->findChildren<QLineEdit*>())
            box->clear();
        panel->saveButton(0)->click();
        QCOMPARE(panel->title(), captions::AttributeSaveNothingWritten);
        QVERIFY(!holds->tick(0)->isActive()); // nothing to hold, no hold
        QTest::qWait(3 * Holds::TickMs);
        QCOMPARE(sim.dump(), before);
    }

    void presetsSaveWritesAtOnceAndHolds() {
        panel->presetButton()->click();
        panel->saveButton(0)->click();
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        QCOMPARE(sim.field(QStringLiteral("money")), 30000u);
        for (const char* virtue : {"wisdom", "benevolence", "courage", "medicine"})
            QCOMPARE(sim.field(QLatin1String(virtue)), 999u);
        QCOMPARE(hero("soul"), 9999u);
        QCOMPARE(hero("beast"), 9999u);

        QVERIFY(ticked(holds->tick(0), 1));
        const std::pair<const char*, std::uint32_t> held[] = {
            {"life", 9999},    {"life2", 9999},    {"lifemax", 9999}, {"power", 9999},
            {"power2", 9999},  {"powermax", 9999}, {"attack", 9999},  {"attack2", 9999},
            {"defense", 9999}, {"defense2", 9999}, {"hit", 9999},     {"hit2", 9999},
            {"dodge", 9999},   {"dodge2", 9999},   {"speed", 250},    {"speed2", 250},
            {"luck", 250},     {"luck2", 250},     {"move", 100},     {"move2", 100},
            {"insight", 250},  {"insight2", 250}};
        for (const auto& [name, value] : held)
            QCOMPARE(hero(name), value);
        // Skills takes the largest held value, written into its low two bytes.
        QCOMPARE(hero("skills") & 0xFFFF, 32767u);
    }

    void holdPutsLifeBackUntilStopped() {
        panel->heldBox(1)->setText(QStringLiteral("9000"));
        panel->saveButton(0)->click();
        QTRY_COMPARE(hero("life"), 9000u);

        // The game takes some life; the next tick gives it back, in both copies.
        QVERIFY(sim.step(25));
        QCOMPARE(hero("life"), 9000u - 25);
        QTRY_COMPARE(hero("life"), 9000u);
        QCOMPARE(hero("life2"), 9000u);

        holds->tmrsxzj1_Timer();
        QVERIFY(!holds->tick(0)->isActive());
        QVERIFY(sim.step(25));
        QVERIFY(sim.step(25));
        QTest::qWait(3 * Holds::TickMs); // a hold that still ran would write now
        QCOMPARE(hero("life"), 9000u - 50);
    }

    void memberHoldFollowsTheGame() {
        const std::uint32_t id = sim.field(QStringLiteral("team"), 2);
        QVERIFY(id >= 1 && id <= 150);
        panel->personButton(2)->click();
        QVERIFY(team->selectedEntry(2) > 0);
        QCOMPARE(panel->saveButton(2)->pos(), QPoint(look::Tw(3840), look::Tw(240)));
        const int n = int(id);
        QCOMPARE(panel->heldBox(5)->text(),
                 QString::number(sim.field(QStringLiteral("attack2"), n)));
        QCOMPARE(panel->heldBox(13)->text(),
                 QString::number(sim.field(QStringLiteral("skills"), n)));

        const std::uint32_t attack = sim.field(QStringLiteral("attack"), n);
        const std::uint32_t heroLife = hero("life");
        panel->heldBox(1)->setText(QStringLiteral("5000"));
        panel->heldBox(5)->setText(QStringLiteral("777"));
        panel->saveButton(2)->click();
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        QTRY_COMPARE(sim.field(QStringLiteral("life"), n), 5000u);
        QCOMPARE(sim.field(QStringLiteral("life2"), n), 5000u);
        QCOMPARE(sim.field(QStringLiteral("attack2"), n), 777u);
        QCOMPARE(sim.field(QStringLiteral("attack"), n),
                 attack); // the first word is not the member's

        QVERIFY(sim.step(40));
        QCOMPARE(hero("life"), heroLife - 40); // nobody holds the protagonist
        QTRY_COMPARE(sim.field(QStringLiteral("life"), n), 5000u);
        QCOMPARE(hero("life"), heroLife - 40);

        holds->tmrsxdy20_Timer();
        QVERIFY(sim.step(40));
        QTest::qWait(3 * Holds::TickMs);
        QCOMPARE(sim.field(QStringLiteral("life"), n), 5000u - 40);
    }

    // A direct field takes 16 bits: 65535 arrives whole, 65536 and -32769 are not written at
    // all (never cut to their low bits), -1 arrives as 65535.
    void directFieldsAreNeverWrapped() {
        for (auto* box : panel->findChildren<QLineEdit*>())
            box->clear();
        const std::pair<const char*, const char*> cases[] = {
            {"65535", "65535"}, {"65536", nullptr}, {"-1", "65535"}, {"-32769", nullptr}};
        for (const auto& [typed, arrives] : cases) {
            QVERIFY(sim.set(G::Money, 2, 1234));
            panel->directBox(1)->setText(QLatin1String(typed));
            panel->directBox(2)->setText(QStringLiteral("7"));
            panel->saveButton(0)->click();
            QCOMPARE(sim.field(QStringLiteral("money")),
                     arrives ? QByteArray(arrives).toUInt() : 1234u);
            QCOMPARE(sim.field(QStringLiteral("wisdom")), 7u);
            QCOMPARE(panel->title(),
                     arrives ? captions::AttributeSaveOk : captions::AttributeSaveNotAllWritten(1));
        }
    }

    void gameGoneThenBack() {
        panel->directBox(1)->setText(QStringLiteral("4321"));
        sim.kill();
        panel->saveButton(0)->click();
        QCOMPARE(panel->title(), captions::AttributeSaveFailed);

        QVERIFY(sim.start());
        QVERIFY(sim.field(QStringLiteral("money")) != 4321u);
        panel->saveButton(0)->click();
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        QCOMPARE(sim.field(QStringLiteral("money")), 4321u);
    }
};

QTEST_MAIN(AttributesEndToEnd)
#include "AttributesEndToEndTest.moc"

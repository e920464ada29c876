// The team panel in the real window, through the platform's real backend, against the running
// stand-in game: opening "隊伍修改" shows the game's party, the lists keep the party packed, and a
// save puts the ten bytes into the game. Needs an X display for the stand-in's window.

#include "data/CharacterCatalogue.h"
#include "data/StatusCaptions.h"
#include "link/GameLink.h"
#include "link/PlatformBackend.h"
#include "session/Session.h"
#include "support/SimGame.h"
#include "team/MemberList.h"
#include "team/TeamPanel.h"
#include "tks-sim/GameAddresses.h"
#include "window/MainWindow.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

using Nav = velmor::MainWindow::Nav;

using velmor::CharacterCatalogue;
using velmor::MainWindow;
using velmor::MemberList;
using velmor::test::SimGame;
namespace G = tks::game; // where the game keeps its party
namespace captions = velmor::captions;

namespace {

// The real backend, with a record of the writes that reached the game, in order.
class RecordingBackend final : public mdlvr::ProcessBackend {
public:
    // Refused writes are recorded as well, with `ok` false.
    struct Write {
        std::uint32_t address;
        std::size_t size;
        bool ok;
    };
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override {
        return real_->FindWindowProcesses(title);
    }
    mdlvr::ProcessHandle OpenProcess(std::uint32_t pid) override { return real_->OpenProcess(pid); }
    bool ReadMemory(mdlvr::ProcessHandle h, std::uint32_t address, void* buffer,
                    std::size_t n) override {
        return real_->ReadMemory(h, address, buffer, n);
    }
    bool WriteMemory(mdlvr::ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override {
        // Passed on first and recorded afterwards, so the entry holds the real backend's answer.
        // The other calls are forwarded without a record.
        const bool ok = real_->WriteMemory(h, address, buffer, n);
        writes.push_back({address, n, ok});
        return ok;
    }
    void CloseProcess(mdlvr::ProcessHandle h) override { real_->CloseProcess(h); }

    std::vector<Write> writes;

private:
    std::unique_ptr<mdlvr::ProcessBackend> real_ = mdlvr::CreatePlatformBackend();
};

// The list index slot N's low byte names, or -1 when it names none.
int EntryOf(std::uint32_t slotValue) {
    // The high byte is ignored: 0x0125 has the low byte 0x25, id 37, which is entry 32.
    return CharacterCatalogue::Backward(static_cast<std::uint8_t>(slotValue & 0xFF)).value_or(-1);
}

} // namespace

// The cases share one game process and one session, while each gets its own window. init() puts
// the game back to a known state, so no case depends on what the one before it left.
class TeamEndToEndTest : public QObject {
    Q_OBJECT

    SimGame sim_{{QStringLiteral("--seed"), QStringLiteral("11")}};
    // The order of these members matters: session_ refers to backend_ and link_ to session_'s
    // link, so each is built after what it uses. window_ comes last and is destroyed first.
    RecordingBackend backend_;
    velmor::Session session_{backend_};
    mdlvr::GameLink& link_ = session_.link();
    std::unique_ptr<MainWindow> window_;

    MemberList* list(int slot) const {
        return window_->teamPanel()->findChild<MemberList*>(QStringLiteral("Combo%1").arg(slot));
    }
    void open() { QTest::mouseClick(window_->navButton(Nav::Team), Qt::LeftButton); }
    void choose(int slot, int index);
    void verifyListsShow(const std::vector<std::uint32_t>& slotValues);

private slots:
    void initTestCase() { QVERIFY(sim_.start()); }
    void init();
    void cleanup() { window_.reset(); }

    void openingShowsTheParty_data();
    void openingShowsTheParty();
    void emptyingListOneEmptiesTheRest();
    void saveWritesTheTenBytesInOrder();
    void saveRefusedByTheGameFails();
};

void TeamEndToEndTest::init() {
    // An earlier case may have lost the game; it is started again only then, as a start takes far
    // longer than a reset.
    if (!sim_.running())
        QVERIFY(sim_.start());
    QVERIFY(sim_.reset()); // the seeded save game, protection and drain off
    window_ = std::make_unique<MainWindow>(session_, QStringLiteral("about:blank"));
    window_->Form_Load();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Emptied last, so that writes made while the window was loading do not count in the case.
    backend_.writes.clear();
}

// Chooses an entry with the mouse in the open drop-down, as a user does. A failed check in here
// leaves only this function, not the test that called it.
void TeamEndToEndTest::choose(int slot, int index) {
    MemberList* l = list(slot);
    QVERIFY(l->isEnabled());
    l->showPopup();
    QAbstractItemView* view = l->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(index, l->modelColumn(), view->rootIndex());
    // visualRect() is relative to the viewport: without scrolling, an entry far down, such as 137,
    // would lie outside it and the click would miss.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    // Waits for the popup to close, so the next click or choice does not meet an open one.
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(l->currentIndex(), index);
}

// `slotValues` must hold five values, slot 1 first; the size is not checked. In the party with a
// hole, slot 3 is 0xFFFF, so list 4 must be disabled although slot 4 holds 0x0003.
void TeamEndToEndTest::verifyListsShow(const std::vector<std::uint32_t>& slotValues) {
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(window_->teamPanel()->selectedEntry(n), EntryOf(slotValues[n - 1]));
        // Enabled exactly when the list before shows a character.
        QCOMPARE(list(n)->isEnabled(), n == 1 || window_->teamPanel()->selectedEntry(n - 1) > 0);
    }
}

void TeamEndToEndTest::openingShowsTheParty_data() {
    QTest::addColumn<std::vector<std::uint32_t>>("party"); // empty: the seeded save game
    QTest::newRow("seeded save game") << std::vector<std::uint32_t>{};
    QTest::newRow("ids with high bytes, a hole at slot 3")
        << std::vector<std::uint32_t>{0x0125, 0x0024, 0xFFFF, 0x0003, 0xFFFF};
}

void TeamEndToEndTest::openingShowsTheParty() {
    QFETCH(std::vector<std::uint32_t>, party);
    for (std::size_t k = 0; k < party.size(); ++k)
        QVERIFY(sim_.set(G::TeamSlot(int(k) + 1), 2, party[k]));

    // Read back from the game instead of taken from `party`, which is empty in the seeded row;
    // both rows are then checked the same way.
    std::vector<std::uint32_t> teamIds;
    for (int n = 1; n <= 5; ++n)
        teamIds.push_back(sim_.get(G::TeamSlot(n), 2));
    // Both parties hold characters and empty teamIds, so both kinds of list are seen.
    QVERIFY(EntryOf(teamIds[0]) > 0);
    QVERIFY(std::count(teamIds.begin(), teamIds.end(), G::NoMember) > 0);

    open();
    QVERIFY(window_->teamPanel()->isVisible());
    verifyListsShow(teamIds);
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(list(n)->currentText(), CharacterCatalogue::Name(EntryOf(teamIds[n - 1])));
    // Opening the panel may read the game but must not write to it.
    QVERIFY(backend_.writes.empty());
}

void TeamEndToEndTest::emptyingListOneEmptiesTheRest() {
    QVERIFY(sim_.set(G::TeamSlot(1), 2, 0x0005));
    QVERIFY(sim_.set(G::TeamSlot(2), 2, 0x000A));
    QVERIFY(sim_.set(G::TeamSlot(3), 2, 0x0018));
    // Taken after the party is set up, so a later difference can only come from the panel's side
    // or the game itself.
    const QString before = sim_.dump();
    open();
    QCOMPARE(window_->teamPanel()->selectedEntry(3), 24);

    choose(1, CharacterCatalogue::EmptyEntry);
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(list(n)->currentText(), QStringLiteral("空"));
    // List 1 is left out: it stays enabled when empty, since no list comes before it.
    for (int n = 2; n <= 5; ++n) {
        QCOMPARE(window_->teamPanel()->selectedEntry(n), 0);
        QVERIFY(!list(n)->isEnabled());
    }
    // Choosing writes nothing; only the save does.
    QCOMPARE(sim_.dump(), before);
    // The dump shows only the fields it lists; the record would also show a write elsewhere, or
    // one that put the same value back.
    QVERIFY(backend_.writes.empty());
}

void TeamEndToEndTest::saveWritesTheTenBytesInOrder() {
    // Slot 2 starts with a high byte of 1 and already shows entry 32. Choosing that entry again
    // and saving must still turn 0x0125 into 37, 0.
    const std::uint32_t party[5] = {0x0001, 0x0125, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int n = 1; n <= 5; ++n)
        QVERIFY(sim_.set(G::TeamSlot(n), 2, party[n - 1]));
    const std::uint32_t medicine = sim_.get(G::Medicine, 2);
    open();

    // Chosen from the first list on, because a list is enabled only when the one before it shows a
    // character.
    choose(1, 31);  // 主角
    choose(2, 32);  // 曹操, id 37
    choose(3, 137); // 关羽之母, id 142
    // From here on the record holds the save's writes alone.
    backend_.writes.clear();
    QTest::mouseClick(window_->teamPanel()->findChild<QPushButton*>(QStringLiteral("cmddwbc")),
                      Qt::LeftButton);

    QCOMPARE(window_->teamPanel()->title(), captions::TeamSaveOk);
    QCOMPARE(backend_.writes.size(), std::size_t(10));
    // Ten writes of one byte each, at rising addresses without a gap: write 0 goes to
    // FirstTeamSlot and write 9 to FirstTeamSlot + 9.
    for (std::size_t k = 0; k < backend_.writes.size(); ++k) {
        QCOMPARE(backend_.writes[k].address, G::FirstTeamSlot + std::uint32_t(k));
        QCOMPARE(backend_.writes[k].size, std::size_t(1));
        QVERIFY(backend_.writes[k].ok);
    }
    // Two bytes for each slot, low byte first: entry 31 is id 36, stored as 36, 0, and an empty
    // slot is 0xFFFF, stored as 255, 255.
    const std::uint32_t bytes[10] = {36, 0, 37, 0, 142, 0, 255, 255, 255, 255};
    for (int k = 0; k < 10; ++k)
        QCOMPARE(sim_.get(G::FirstTeamSlot + k, 1), bytes[k]);
    // A value outside the party, to show that the save left it alone.
    QCOMPARE(sim_.get(G::Medicine, 2), medicine);

    // Opening again reads back what was saved.
    open();
    QCOMPARE(window_->teamPanel()->selectedEntry(1), 31);
    QCOMPARE(window_->teamPanel()->selectedEntry(2), 32);
    QCOMPARE(window_->teamPanel()->selectedEntry(3), 137);
    QCOMPARE(window_->teamPanel()->selectedEntry(4), 0);
}

void TeamEndToEndTest::saveRefusedByTheGameFails() {
    QVERIFY(sim_.set(G::TeamSlot(1), 2, 0x0005));
    open();
    choose(1, 9);
    // Turned on after opening and choosing, so only the save meets it. command() records no
    // failure for an "error" reply, so the answer is checked here.
    QVERIFY(sim_.command(QStringLiteral("protect on")).startsWith(QStringLiteral("ok")));
    window_->teamPanel()->cmddwbc_Click();
    QVERIFY(sim_.reset()); // the seeded save game, protection and drain off
    QCOMPARE(window_->teamPanel()->title(), captions::TeamSaveFailed);
    QCOMPARE(sim_.get(G::TeamSlot(1), 2), 0x0005u);
}

// The QApplication is made before the test object, so it is there when init() builds the window.
QTEST_MAIN(TeamEndToEndTest)
#include "TeamEndToEndTest.moc"

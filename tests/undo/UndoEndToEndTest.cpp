// Taking a write back in the real window, through the platform's real backend, against the
// running stand-in game: each editor's operation and then the notice's 撤销 leave the game's
// bytes exactly as they were before the operation, read where the game itself keeps them; a
// field the game has changed in between stays as the game has it and is named; a game started
// again gets nothing written. Needs an X display for the stand-in's window.

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "data/CharacterCatalogue.h"
#include "data/StatusCaptions.h"
#include "items/ItemPanel.h"
#include "link/GameLink.h"
#include "link/PlatformBackend.h"
#include "session/Session.h"
#include "support/SimGame.h"
#include "team/TeamPanel.h"
#include "tks-sim/GameAddresses.h"
#include "ui/ListBox.h"
#include "ui/TypedLengthEdit.h"
#include "window/MainWindow.h"
#include "window/NoticeBar.h"
#include "window/UndoControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <set>
#include <vector>

using velmor::MainWindow;
using velmor::test::SimGame;
using Nav = velmor::MainWindow::Nav;
namespace G = tks::game;
namespace captions = velmor::captions;
namespace undotexts = velmor::undotexts;

namespace {

// The real backend, with the bytes each write reached, in order.
class RecordingBackend final : public mdlvr::ProcessBackend {
public:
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
        const bool ok = real_->WriteMemory(h, address, buffer, n);
        if (ok)
            for (std::size_t i = 0; i < n; ++i)
                written.push_back(address + static_cast<std::uint32_t>(i));
        return ok;
    }
    void CloseProcess(mdlvr::ProcessHandle h) override { real_->CloseProcess(h); }
    mdlvr::OpenRefusal LastOpenRefusal() const override { return real_->LastOpenRefusal(); }
    void ExplainRefusal(std::uint32_t pid) override { real_->ExplainRefusal(pid); }

    std::vector<std::uint32_t> written; // one address per byte

private:
    std::unique_ptr<mdlvr::ProcessBackend> real_ = mdlvr::CreatePlatformBackend();
};

using Bytes = std::map<std::uint32_t, std::uint32_t>;

// Where the editors write: the party block, the inventory's count and its first slots (the
// seeded ones and the next few), the hero's fields. Every byte an operation writes must lie in
// them (checked), so comparing them shows whether the game's bytes came back.
constexpr int SlotsLooked = 16;
constexpr std::pair<std::uint32_t, std::uint32_t> Blocks[] = {
    {G::PartyFirst, G::PartyLast},
    {G::InvCount, G::InvCount + 1},
    {G::CodeA(0), G::CodeA(SlotsLooked) - 1},
    {G::CodeB(0), G::CodeB(SlotsLooked) - 1},
    {G::Quantity(0), G::Quantity(SlotsLooked) - 1},
    {G::Record(0, 0), G::Record(0, G::rec::Skills) + 1}};

// The hero's held fields: a hold writes them, and an undo leaves them to the game.
bool HeldByAHold(std::uint32_t address) {
    return address >= G::Record(0, G::rec::Life) && address <= G::Record(0, G::rec::Skills) + 1;
}

// What differs between two snapshots, for the failure message ("0x756882: 1606 -> 4321").
QString Differences(const Bytes& want, const Bytes& got) {
    QStringList lines;
    for (const auto& [address, value] : want) {
        const auto it = got.find(address);
        if (it == got.end() || it->second != value)
            lines << QStringLiteral("0x%1: want %2, got %3")
                         .arg(address, 0, 16)
                         .arg(value)
                         .arg(it == got.end() ? -1 : qint64(it->second));
        if (lines.size() > 12)
            break;
    }
    return lines.join(u'\n');
}

void Click(velmor::ListBox* list, int row) {
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}

enum class Op { Money, Preset, Add, Change, Team };
// What happens in the game between the operation and its undo.
enum class Between { Nothing, MoneySpent, ItemPickedUp, Protected, GameRestarted };
// What the undo leaves as the game has it: nothing, 金钱, or everything.
enum class Left { Nothing, Money, Everything };

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Between)
Q_DECLARE_METATYPE(Left)

class UndoEndToEnd : public QObject {
    Q_OBJECT

    SimGame sim{{QStringLiteral("--seed"), QStringLiteral("7")}};
    RecordingBackend backend;
    // A run of its own for each case: no hold's values, no undo history carried over.
    std::unique_ptr<velmor::Session> session;
    std::unique_ptr<MainWindow> window;

    // Every byte of Blocks, as the game itself reports them.
    Bytes snapshot() {
        Bytes bytes;
        for (const auto& [first, last] : Blocks) {
            for (std::uint32_t a = first; a <= last;) {
                const int width = int(std::min<std::uint32_t>(4, last - a + 1));
                const std::uint32_t v = sim.get(a, width);
                for (int i = 0; i < width; ++i)
                    bytes[a + std::uint32_t(i)] = (v >> (8 * i)) & 0xFF;
                a += std::uint32_t(width);
            }
        }
        return bytes;
    }

    void run(Op op);
    QString panelCaption(Op op) const;

private slots:
    void initTestCase() { QVERIFY(sim.start()); }
    void init() {
        if (!sim.running())
            QVERIFY(sim.start());
        QVERIFY(sim.reset()); // the seeded save game, protection and drain off
        session = std::make_unique<velmor::Session>(backend);
        window = std::make_unique<MainWindow>(*session, QStringLiteral("about:blank"));
        window->Form_Load();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        session.reset();
    }

    void undoPutsBackWhatTheGameHeld_data();
    void undoPutsBackWhatTheGameHeld();
    void aSecondAddTakenBackFirst();
#ifndef _WIN32
    void aFailedPreReadStillWrites();
#endif
};

// The operation as a player runs it: the panel opened from the navigation, its boxes, its button.
void UndoEndToEnd::run(Op op) {
    switch (op) {
    case Op::Money:
    case Op::Preset: {
        QTest::mouseClick(window->navButton(Nav::Attributes), Qt::LeftButton);
        velmor::AttributePanel* panel = window->attributePanel();
        if (op == Op::Money) {
            // Only these two: nothing held, so every byte the save changes is one an undo puts
            // back.
            for (auto* box : panel->findChildren<QLineEdit*>())
                box->clear();
            panel->directBox(1)->setText(QStringLiteral("4321"));
            panel->directBox(2)->setText(QStringLiteral("99"));
        } else {
            QTest::mouseClick(panel->presetButton(), Qt::LeftButton);
        }
        QTest::mouseClick(panel->saveButton(0), Qt::LeftButton);
        QCOMPARE(panel->title(), captions::AttributeSaveOk);
        break;
    }
    case Op::Add: {
        QTest::mouseClick(window->navButton(Nav::Items), Qt::LeftButton);
        velmor::ItemPanel* panel = window->itemPanel();
        Click(panel->catalogueList(), 282);
        panel->addQuantityBox()->setText(QStringLiteral("7"));
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        QCOMPARE(panel->title(), captions::ItemAddOk);
        break;
    }
    case Op::Change: {
        QTest::mouseClick(window->navButton(Nav::Items), Qt::LeftButton);
        velmor::ItemPanel* panel = window->itemPanel();
        Click(panel->inventoryNames(), 1);
        panel->changeQuantityBox()->setText(QStringLiteral("99"));
        QTest::mouseClick(panel->changeButton(), Qt::LeftButton);
        QCOMPARE(panel->title(), captions::ItemChangeOk);
        break;
    }
    case Op::Team: {
        QTest::mouseClick(window->navButton(Nav::Team), Qt::LeftButton);
        velmor::TeamPanel* panel = window->teamPanel();
        // The wrong member in slot 1, chosen from its list: another entry than the game's.
        QComboBox* list = panel->findChild<QComboBox*>(QStringLiteral("Combo1"));
        QVERIFY(list && list->isEnabled());
        const int entry = panel->selectedEntry(1) == 32 ? 31 : 32;
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        const QModelIndex item =
            view->model()->index(entry, list->modelColumn(), view->rootIndex());
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(panel->selectedEntry(1), entry);
        QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("cmddwbc")),
                          Qt::LeftButton);
        QCOMPARE(panel->title(), captions::TeamSaveOk);
        break;
    }
    }
}

QString UndoEndToEnd::panelCaption(Op op) const {
    switch (op) {
    case Op::Money:
    case Op::Preset:
        return window->attributePanel()->title();
    case Op::Add:
    case Op::Change:
        return window->itemPanel()->title();
    case Op::Team:
        return window->teamPanel()->title();
    }
    return {};
}

void UndoEndToEnd::undoPutsBackWhatTheGameHeld_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<Between>("between");
    QTest::addColumn<Left>("left");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("notice");
    const QString attributes = captions::AttributePanel;
    const QString items = captions::ItemPanel;
    auto leftNotice = [](const char* field) {
        velmor::UndoHistory::Outcome out;
        out.changedByGame = {field};
        return undotexts::LeftFields(out);
    };
    QTest::newRow("金钱 and 智慧 saved") << Op::Money << Between::Nothing << Left::Nothing
                                         << captions::Undone(attributes) << undotexts::UndoneNotice;
    QTest::newRow("全能 saved: its hold stops")
        << Op::Preset << Between::Nothing << Left::Nothing << captions::Undone(attributes)
        << undotexts::UndoneNotice;
    QTest::newRow("item added") << Op::Add << Between::Nothing << Left::Nothing
                                << captions::Undone(items) << undotexts::UndoneNotice;
    QTest::newRow("quantity changed") << Op::Change << Between::Nothing << Left::Nothing
                                      << captions::Undone(items) << undotexts::UndoneNotice;
    QTest::newRow("team saved") << Op::Team << Between::Nothing << Left::Nothing
                                << captions::Undone(captions::TeamPanel) << undotexts::UndoneNotice;
    QTest::newRow("金钱 spent in the game meanwhile")
        << Op::Money << Between::MoneySpent << Left::Money << captions::PartlyUndone(attributes, 1)
        << leftNotice("金钱");
    QTest::newRow("an item picked up in the game meanwhile")
        << Op::Add << Between::ItemPickedUp << Left::Everything << captions::NotUndone(items)
        << leftNotice("包裹物品数");
    // Nothing written, so nothing lost: the undo is there to try again.
    velmor::UndoHistory::Outcome refused;
    refused.refused = {"金钱", "智慧"};
    QTest::newRow("the game protects its memory meanwhile")
        << Op::Money << Between::Protected << Left::Everything << captions::UndoFailed(attributes)
        << undotexts::LeftFields(refused);
    QTest::newRow("the game started again")
        << Op::Money << Between::GameRestarted << Left::Everything
        << captions::NotUndoneOtherGame(attributes) << undotexts::OtherGame;
}

void UndoEndToEnd::undoPutsBackWhatTheGameHeld() {
    QFETCH(Op, op);
    QFETCH(Between, between);
    QFETCH(Left, left);
    QFETCH(QString, caption);
    QFETCH(QString, notice);
    const QString attributes = captions::AttributePanel;
    const Bytes before = snapshot();

    backend.written.clear();
    run(op);
    if (QTest::currentTestFailed())
        return;
    const std::set<std::uint32_t> opWrote(backend.written.begin(), backend.written.end());
    QVERIFY(!opWrote.empty());
    for (std::uint32_t a : opWrote)
        QVERIFY2(before.count(a), qPrintable(QStringLiteral("0x%1 not looked at").arg(a, 0, 16)));
    if (op == Op::Preset) // the undo comes after the hold's first writes
        QTRY_COMPARE_WITH_TIMEOUT(sim.field(QStringLiteral("life"), 0), 9999u, 5000);
    QPushButton* undo = window->noticeBar()->noticeUndo;
    QVERIFY(window->noticeBar()->isVisible());
    QCOMPARE(window->noticeBar()->text(), undotexts::Offered);
    QVERIFY(undo->isVisible());

    switch (between) {
    case Between::Nothing:
        break;
    case Between::MoneySpent:
        QVERIFY(sim.set(G::Money, 2, 4000));
        break;
    case Between::ItemPickedUp:
        QVERIFY(sim.set(G::InvCount, 2, sim.get(G::InvCount, 2) + 1));
        break;
    case Between::Protected:
        QCOMPARE(sim.command(QStringLiteral("protect on")), QStringLiteral("ok"));
        break;
    case Between::GameRestarted:
        // The new run holds just what the save wrote: only knowing which run it was for keeps
        // the undo from writing into it.
        QVERIFY(sim.restart());
        QVERIFY(sim.set(G::Money, 2, 4321));
        QVERIFY(sim.set(G::Wisdom, 2, 99));
        break;
    }
    const Bytes meanwhile = op == Op::Preset ? Bytes{} : snapshot();

    backend.written.clear();
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(panelCaption(op), caption);
    QCOMPARE(window->noticeBar()->text(), notice);
    // The only operation is answered, unless nothing could be written.
    QCOMPARE(undo->isVisible(), between == Between::Protected);
    for (std::uint32_t a : backend.written)
        QVERIFY2(opWrote.count(a), qPrintable(QStringLiteral("0x%1 written").arg(a, 0, 16)));

    const Bytes after = snapshot();
    Bytes want = left == Left::Everything ? meanwhile : before;
    if (left == Left::Money)
        for (std::uint32_t a : {G::Money, G::Money + 1})
            want[a] = meanwhile.at(a);
    if (op == Op::Preset)
        std::erase_if(want, [](const auto& b) { return HeldByAHold(b.first); });
    QVERIFY2(Differences(want, after).isEmpty(), qPrintable(Differences(want, after)));
    if (left == Left::Everything)
        QVERIFY(backend.written.empty());

    // The panel read the game afresh.
    switch (op) {
    case Op::Money:
    case Op::Preset:
        QCOMPARE(window->attributePanel()->directBox(1)->text(),
                 QString::number(sim.field(QStringLiteral("money"))));
        break;
    case Op::Add:
        QCOMPARE(window->itemPanel()->inventoryNames()->rows().size(),
                 int(sim.get(G::InvCount, 2)));
        break;
    case Op::Change:
        QCOMPARE(window->itemPanel()->inventoryQuantities()->rows().value(1),
                 QString::number(sim.get(G::Quantity(1), 1)));
        break;
    case Op::Team:
        QCOMPARE(window->teamPanel()->codeBox(1)->text(),
                 QString::number(sim.get(G::TeamSlot(1), 1)));
        QCOMPARE(window->teamPanel()->selectedEntry(1),
                 velmor::CharacterCatalogue::Backward(std::uint8_t(sim.get(G::TeamSlot(1), 1)))
                     .value_or(-1));
        break;
    }
    if (between == Between::Protected) {
        QCOMPARE(sim.command(QStringLiteral("protect off")), QStringLiteral("ok"));
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(panelCaption(op), captions::Undone(attributes));
        QVERIFY2(Differences(before, snapshot()).isEmpty(),
                 qPrintable(Differences(before, snapshot())));
        QVERIFY(!undo->isVisible());
    }
    if (op == Op::Preset) {
        // The save's hold is over: the game's drain shows and stays.
        QVERIFY(!session->holds().tick(0)->isActive());
        QVERIFY(sim.step(25));
        QTest::qWait(3 * velmor::Holds::TickMs); // a hold that still ran would write now
        QCOMPARE(sim.field(QStringLiteral("life"), 0), 9999u - 25);
    }
}

// 增加 moves the catalogue one entry on, so pressing it twice adds an item never chosen: the
// first 撤销 takes that one back, the second the chosen one.
void UndoEndToEnd::aSecondAddTakenBackFirst() {
    const Bytes before = snapshot();
    const int n = int(sim.get(G::InvCount, 2));
    run(Op::Add);
    const Bytes afterFirst = snapshot();
    QTest::mouseClick(window->itemPanel()->addButton(), Qt::LeftButton);
    QCOMPARE(sim.get(G::InvCount, 2), std::uint32_t(n + 2));

    QPushButton* undo = window->noticeBar()->noticeUndo;
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(window->itemPanel()->title(), captions::Undone(captions::ItemPanel));
    QVERIFY2(Differences(afterFirst, snapshot()).isEmpty(),
             qPrintable(Differences(afterFirst, snapshot())));
    QCOMPARE(window->itemPanel()->inventoryNames()->rows().size(), n + 1);
    QVERIFY(undo->isVisible());

    QTest::mouseClick(undo, Qt::LeftButton);
    QVERIFY2(Differences(before, snapshot()).isEmpty(),
             qPrintable(Differences(before, snapshot())));
    QCOMPARE(window->itemPanel()->inventoryNames()->rows().size(), n);
    QVERIFY(!undo->isVisible());
}

#ifndef _WIN32
// The game makes the page of the hero's record write-only (the Win32 stand-in cannot): the save
// cannot read what it overwrites there, so it has no undo, says so, and writes all the same.
void UndoEndToEnd::aFailedPreReadStillWrites() {
    QTest::mouseClick(window->navButton(Nav::Attributes), Qt::LeftButton);
    velmor::AttributePanel* panel = window->attributePanel();
    for (auto* box : panel->findChildren<QLineEdit*>())
        box->clear();
    panel->directBox(1)->setText(QStringLiteral("4321")); // 金钱, on a page that reads
    panel->directBox(6)->setText(QStringLiteral("77"));   // 灵魂, on the write-only one
    const QString page = QStringLiteral("pages 0x%1 0x1000 ").arg(G::Record(0, 0) & ~0xFFFu, 0, 16);
    QCOMPARE(sim.command(page + QStringLiteral("w")), QStringLiteral("ok"));
    QTest::mouseClick(panel->saveButton(0), Qt::LeftButton);
    QCOMPARE(sim.command(page + QStringLiteral("rw")), QStringLiteral("ok"));
    QCOMPARE(panel->title(), captions::AttributeSaveOk);
    QCOMPARE(sim.field(QStringLiteral("money")), 4321u);
    QCOMPARE(sim.field(QStringLiteral("soul"), 0), 77u);
    QCOMPARE(window->noticeBar()->text(), undotexts::NoUndo);
    QVERIFY(!window->noticeBar()->noticeUndo->isVisible());
    QVERIFY(window->undo()->history().empty());
}
#endif

QTEST_MAIN(UndoEndToEnd)
#include "UndoEndToEndTest.moc"

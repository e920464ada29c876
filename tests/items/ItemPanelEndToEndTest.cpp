// The item panel against the running stand-in game through the platform's real backend: the
// seeded inventory is listed, an add appends and a change overwrites, and no other byte of the
// inventory moves. The inventory is read where the game itself keeps it, so an editor address
// that is off shows. Needs an X display (on Linux, and for Wine).

#include "data/ItemCatalogue.h"
#include "data/StatusCaptions.h"
#include "items/ItemPanel.h"
#include "link/GameLink.h"
#include "link/PlatformBackend.h"
#include "support/SimGame.h"
#include "tks-sim/GameAddresses.h"
#include "ui/ListBox.h"
#include "ui/TypedLengthEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <string>

using velmor::ItemCatalogue;
using velmor::ItemPanel;
using velmor::ListBox;
using velmor::test::SimGame;
namespace G = tks::game; // where the game keeps its inventory
namespace captions = velmor::captions;

namespace {

// Only the bare pointer reaches fromUtf8, which reads up to a null byte, so catalogue names must
// be null-terminated.
QString Name(int entry) {
    return QString::fromUtf8(ItemCatalogue::Entry(entry).name.data());
}

// Scrolls first because a row outside the view has no clickable spot. visualRect answers in
// viewport coordinates, so the click goes to the viewport and not to the list itself.
void Click(ListBox* list, int row) {
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}

} // namespace

// One simulator process and one link serve all tests, while init resets the game and builds a new
// panel for each. Expected values come from sim.get, which does not pass through the editor's
// link, so the two sides check each other.
class ItemPanelEndToEnd : public QObject {
    Q_OBJECT

    SimGame sim{{QStringLiteral("--seed"), QStringLiteral("7")}};
    // Must stay declared before link, whose initialiser dereferences it. Destruction runs in
    // reverse, so the panel goes before the link and the link before the backend.
    std::unique_ptr<mdlvr::ProcessBackend> backend = mdlvr::CreatePlatformBackend();
    mdlvr::GameLink link{*backend};
    std::unique_ptr<ItemPanel> panel;

    // Every byte of the inventory block, as the game itself reports it.
    std::map<std::uint32_t, std::uint32_t> inventoryBytes() {
        std::map<std::uint32_t, std::uint32_t> bytes;
        // The block is 0xE12 = 3602 bytes, not a multiple of 4: the 901st read starts at offset
        // 3600 and also takes in the two bytes after InventoryLast. Byte i of a value is its bits
        // 8*i and up, the lowest address being the lowest byte.
        for (std::uint32_t a = G::InventoryFirst; a <= G::InventoryLast; a += 4) {
            const std::uint32_t v = sim.get(a, 4);
            for (std::uint32_t i = 0; i < 4; ++i)
                bytes[a + i] = (v >> (8 * i)) & 0xFF;
        }
        return bytes;
    }
    // The bytes that differ between two snapshots, with their new values.
    static std::map<std::uint32_t, std::uint32_t>
    changed(const std::map<std::uint32_t, std::uint32_t>& before,
            const std::map<std::uint32_t, std::uint32_t>& after) {
        // Both maps need the same addresses, since at() throws on a missing one; snapshots from
        // inventoryBytes always match in this.
        std::map<std::uint32_t, std::uint32_t> out;
        for (const auto& [address, value] : after)
            if (before.at(address) != value)
                out[address] = value;
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        static_assert(G::InventoryLast - G::InventoryFirst + 1 == 0xE12);
    }

    // Runs before each test. A failed check returns from its test at once, possibly with
    // protection still on or the game gone, so the state is restored here and not left to the end
    // of a test.
    void init() {
        if (!sim.running())
            QVERIFY(sim.start());
        QVERIFY(sim.reset()); // the seeded save game, protection and drain off
        panel = std::make_unique<ItemPanel>(link, nullptr);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }
    void cleanup() { panel.reset(); }

    void openingListsTheSeededInventory() {
        panel->RefreshInventory();
        const int count = int(sim.get(G::InvCount, 2));
        QVERIFY(count > 0);
        QStringList names, quantities;
        for (int i = 0; i < count; ++i) {
            // Read as one 16-bit value: the low byte is the entry's code[2] and the high byte its
            // code[3], the order FindByCode takes them in.
            const std::uint32_t code = sim.get(G::CodeB(i), 2);
            const auto entry = ItemCatalogue::FindByCode(code & 0xFF, code >> 8);
            QVERIFY(entry);
            names << Name(*entry);
            quantities << QString::number(sim.get(G::Quantity(i), 1));
        }
        // The seed's first and last items, spelled out.
        QCOMPARE(names.first(), QStringLiteral("九蓳黄"));
        QVERIFY(names.contains(QStringLiteral("楼船")));
        QCOMPARE(panel->inventoryNames()->rows(), names);
        QCOMPARE(panel->inventoryQuantities()->rows(), quantities);
        QCOMPARE(panel->inventoryTotal()->text(),
                 QStringLiteral("包裹物品列表：一共%1件").arg(count));
    }

    void addAppendsAndWritesOnlyTheNewSlot() {
        panel->RefreshInventory();
        const auto n = int(sim.get(G::InvCount, 2));
        const QString dump = sim.dump();
        const auto before = inventoryBytes();

        // Row 282 is catalogue entry 282. A successful add moves the selection to 283 and keeps
        // the quantity, so the second press of the button adds the next entry, again 7 of it.
        Click(panel->catalogueList(), 282);
        panel->addQuantityBox()->setText(QStringLiteral("7"));
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        QCOMPARE(panel->title(), captions::ItemAddOk);
        QCOMPARE(panel->catalogueList()->ListIndex(), 283);
        QCOMPARE(panel->codeBox(3)->text(), QString::number(ItemCatalogue::Entry(283).code[2]));
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);

        std::map<std::uint32_t, std::uint32_t> expected;
        for (int k = 0; k < 2; ++k) {
            const auto& c = ItemCatalogue::Entry(282 + k).code;
            expected[G::CodeA(n + k)] = c[0];
            expected[G::CodeA(n + k) + 1] = c[1];
            expected[G::CodeB(n + k)] = c[2];
            expected[G::CodeB(n + k) + 1] = c[3];
            expected[G::Quantity(n + k)] = 7;
        }
        // Only the low byte of the two-byte count is expected to change, which holds while n + 2
        // stays below 256.
        expected[G::InvCount] = std::uint32_t(n + 2);
        const auto after = inventoryBytes();
        // Bytes that held the new value already do not show up as changes.
        for (auto it = expected.begin(); it != expected.end();)
            it = before.at(it->first) == it->second ? expected.erase(it) : std::next(it);
        // Equality works both ways: a missing write fails as surely as a stray one.
        QVERIFY(changed(before, after) == expected);
        // With the count put back to n, the dump must match the earlier one, so nothing else it
        // reports may have moved.
        QCOMPARE(sim.dump().replace(QStringLiteral("invcount=%1").arg(n + 2),
                                    QStringLiteral("invcount=%1").arg(n)),
                 dump);

        QCOMPARE(panel->inventoryNames()->rows().mid(n), (QStringList{Name(282), Name(283)}));
        QCOMPARE(panel->inventoryQuantities()->rows().mid(n), (QStringList{"7", "7"}));
        QCOMPARE(panel->catalogueList()->ListIndex(), 284);
    }

    void changeWritesOnlyTheQuantityByte() {
        panel->RefreshInventory();
        Click(panel->inventoryNames(), 3);
        QCOMPARE(panel->changeQuantityBox()->text(), QString::number(sim.get(G::Quantity(3), 1)));
        const auto before = inventoryBytes();
        const std::uint32_t old = before.at(G::Quantity(3));
        // The new value has to differ from the old, or no byte would change: 12 becomes 13,
        // anything else becomes 12.
        const std::uint32_t value = old == 12 ? 13 : 12;
        panel->changeQuantityBox()->setText(QString::number(value));
        QTest::mouseClick(panel->changeButton(), Qt::LeftButton);
        QCOMPARE(panel->title(), captions::ItemChangeOk);
        const std::map<std::uint32_t, std::uint32_t> expected{{G::Quantity(3), value}};
        QVERIFY(changed(before, inventoryBytes()) == expected);
        QCOMPARE(panel->inventoryQuantities()->text(3), QString::number(value));
        QCOMPARE(panel->inventoryNames()->ListIndex(), -1);
    }

    // With protection on, both edits must report failure and leave the bytes alone. The catalogue
    // selection stays on row 10, where a successful add would have moved it to 11.
    void refusedWritesFail() {
        panel->RefreshInventory();
        const auto before = inventoryBytes();
        QCOMPARE(sim.command(QStringLiteral("protect on")), QStringLiteral("ok"));
        Click(panel->catalogueList(), 10);
        panel->cmdwpzj_Click();
        QCOMPARE(panel->title(), captions::ItemAddFailed);
        QCOMPARE(panel->catalogueList()->ListIndex(), 10);
        Click(panel->inventoryNames(), 0);
        // Set after the click, because selecting a row fills this box with the row's current
        // quantity.
        panel->changeQuantityBox()->setText(QStringLiteral("3"));
        panel->cmdwpxg_Click();
        QCOMPARE(panel->title(), captions::ItemChangeFailed);
        QCOMPARE(sim.command(QStringLiteral("protect off")), QStringLiteral("ok"));
        QVERIFY(changed(before, inventoryBytes()).empty());
    }

    void addStopsAtTheLimit() {
        // Written straight into the game with no refresh of the panel here. The add at 332 fills
        // slot 332 and brings the count to 333; the next one is refused as full, writes nothing
        // and leaves the selection on row 1, where the first add put it.
        QVERIFY(sim.set(G::InvCount, 2, 332));
        Click(panel->catalogueList(), 0);
        panel->cmdwpzj_Click();
        QCOMPARE(panel->title(), captions::ItemAddOk);
        QCOMPARE(sim.get(G::InvCount, 2), 333u);
        QCOMPARE(panel->inventoryNames()->count(), 333);
        QCOMPARE(panel->inventoryNames()->text(332), Name(0));
        const auto before = inventoryBytes();
        panel->cmdwpzj_Click();
        QCOMPARE(panel->title(), captions::ItemAddFull);
        QVERIFY(changed(before, inventoryBytes()).empty());
        QCOMPARE(panel->catalogueList()->ListIndex(), 1);
    }
};

// The panel is a real widget that gets shown and clicked, so this needs the main that creates an
// application object with a GUI.
QTEST_MAIN(ItemPanelEndToEnd)
#include "ItemPanelEndToEndTest.moc"

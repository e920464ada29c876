// The item panel on a fake game: the catalogue list and its code boxes, the inventory view,
// the add and the change, down to which bytes are written in which order.

#include "items/ItemPanel.h"

#include "data/ItemCatalogue.h"
#include "data/StatusCaptions.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"
#include "support/FakeGame.h"
#include "support/Keyboard.h"
#include "ui/ListBox.h"
#include "ui/Look.h"
#include "ui/TypedLengthEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using velmor::ItemCatalogue;
using velmor::ItemPanel;
using velmor::ListBox;
using velmor::test::FakeGame;
using velmor::test::GiveKeyboard;
namespace L = mdlvr::layout;
namespace captions = velmor::captions;
namespace texts = velmor::itemtexts;

namespace {

// One inventory slot as the fake game holds it. low and high are the two bytes at InvCodeB, and
// quantity is 16 bits wide there: 0x0105 puts 5 in the first byte and 1 in the second.
struct Slot {
    int low, high, quantity;
};

using velmor::test::AccessText;
using velmor::test::AccessTexts;

// Builds the expected text of one access, in the form that AccessTexts gives for the logged ones,
// so a failed comparison shows address, size and value in readable form.
QString W(std::uint32_t address, int size, std::uint32_t value) {
    return AccessText(address, std::size_t(size), value);
}

// The five byte writes of a new slot n holding entry, then the count.
QStringList AddWrites(int n, int entry, int quantity) {
    // The first two code bytes go to the InvCodeA block and the last two to InvCodeB. For entry 0
    // (101, 31, 0, 0) in slot 0 with quantity 99 the values are 101, 31, 0, 0, 99, then the count
    // 1 as one two-byte write. The list is ordered, so a count written before its slot fails the
    // comparison.
    const auto& c = ItemCatalogue::Entry(entry).code;
    return {W(L::InventorySlot(L::InvCodeA, n), 1, c[0]),
            W(L::InventorySlot(L::InvCodeA, n) + 1, 1, c[1]),
            W(L::InventorySlot(L::InvCodeB, n), 1, c[2]),
            W(L::InventorySlot(L::InvCodeB, n) + 1, 1, c[3]),
            W(L::InventorySlot(L::InvQty, n), 1, std::uint32_t(quantity)),
            W(L::InvCount, 2, std::uint32_t(n + 1))};
}

// fromUtf8 gets a bare pointer here and reads up to the terminating zero.
QString Name(int entry) {
    return QString::fromUtf8(ItemCatalogue::Entry(entry).name.data());
}

// What the panel shows in its code boxes, which are numbered from 1. CodesOf gives the texts to
// compare it with.
QStringList Codes(const ItemPanel& p) {
    return {p.codeBox(1)->text(), p.codeBox(2)->text(), p.codeBox(3)->text(), p.codeBox(4)->text()};
}

// The four code bytes of an entry as plain decimal texts without padding: entry 0 gives "101",
// "31", "0", "0".
QStringList CodesOf(int entry) {
    QStringList out;
    for (int b : ItemCatalogue::Entry(entry).code)
        out << QString::number(b);
    return out;
}

} // namespace

// Lets a test table carry a slot list in a column, since addColumn and QFETCH pass values through
// Qt's meta types. The macro specialises a Qt template, so it has to stand outside the anonymous
// namespace and after Slot.
Q_DECLARE_METATYPE(std::vector<Slot>)

class ItemPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGame> game;
    // Built on *game, as the panel is built on *link. init makes the three in this order and
    // cleanup takes them down in reverse.
    std::unique_ptr<mdlvr::GameLink> link;
    std::unique_ptr<ItemPanel> panel;

    // Puts slots straight into the fake game's memory. A negative count means the length of the
    // list. The InvCodeA bytes are not set, and slots past the end of the list keep what an
    // earlier call left there, so a second, shorter seed shrinks the inventory by its count alone.
    void seed(const std::vector<Slot>& inventory, int count = -1) {
        game->poke(L::InvCount, count < 0 ? std::uint32_t(inventory.size()) : std::uint32_t(count),
                   2);
        for (int i = 0; i < int(inventory.size()); ++i) {
            // The low byte lies at the lower address: {38, 2} is stored as 38 | 512 = 550, which
            // reads back as the bytes 38 and 2.
            game->poke(L::InventorySlot(L::InvCodeB, i),
                       inventory[i].low | (inventory[i].high << 8), 2);
            // Two bytes wide, so a test can fill the second quantity byte and check that the panel
            // neither shows nor changes it.
            game->poke(L::InventorySlot(L::InvQty, i), std::uint32_t(inventory[i].quantity), 2);
        }
    }
    // The user clicks a row.
    static void click(ListBox* list, int row) {
        // A row outside the view has a rectangle outside the viewport, and a click there would
        // miss it, so the row is scrolled into view first.
        list->scrollTo(list->model()->index(row, 0));
        // The viewport is the widget that takes a list's mouse events, and visualRect is given in
        // its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }
    // The panel reports the outcome of an add or a change in its title, so this is what the tests
    // compare with the captions.
    QString shownCaption() const { return panel->title(); }

private slots:
    // Qt Test runs init and cleanup around every test function and again for every data row, so no
    // row sees the memory or the choices of another.
    void init();
    void cleanup();

    // Qt Test finds a table by its name: the slot with the _data suffix fills the rows for the
    // slot without it.
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void startsWithNothingChosen();
    void tabGoesFromEachQuantityToItsButton();
    void listsChooseNothingOnFocus();
    void choiceCannotBeTakenAway_data();
    void choiceCannotBeTakenAway();

    void catalogueChoiceFillsCodeBoxes_data();
    void catalogueChoiceFillsCodeBoxes();

    void refreshListsSlots_data();
    void refreshListsSlots();
    void refreshReadsCountThenTwoBlocks();
    void refreshKeepsViewWhenItCannotRead_data();
    void refreshKeepsViewWhenItCannotRead();

    void addWrites_data();
    void addWrites();
    void addShowsNewSlotAndMovesOn();
    void addStopsAtTheLimit();
    void addWithUnreadableCountWritesNothing();
    void refusedAddFails_data();
    void refusedAddFails();

    void change_data();
    void change();
    void boxContents_data();
    void boxContents();
    void pasteNoticeText();

    void inventoryChoiceAlignsQuantities();
    void scrollingKeepsQuantitiesLevel();
};

// Makes a running game with a fresh panel on it. The panel does not read the inventory by itself,
// so tests that need the lists filled call RefreshInventory.
void ItemPanelTest::init() {
    game = std::make_unique<FakeGame>();
    game->start();
    link = std::make_unique<mdlvr::GameLink>(*game);
    panel = std::make_unique<ItemPanel>(*link, nullptr);
    // The edges are tested against the panel's width, so it gets its designed size, converted from
    // twips, before it is shown.
    panel->resize(velmor::look::Tw(4815), velmor::look::Tw(3615));
    panel->show();
    // Clicks, visibility and row rectangles need a window that is really on screen. If this fails,
    // Qt Test skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
}

// Reverse order of init: the panel was built on the link and the link on the game, so each goes
// before what it stands on.
void ItemPanelTest::cleanup() {
    panel.reset();
    link.reset();
    game.reset();
}

void ItemPanelTest::controlsAsDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    // The name serves twice, as the row's tag in the test output and as the object name to look
    // up.
    const auto row = [](const char* name, QRect r, bool shown, QString text) {
        QTest::newRow(name) << QString::fromLatin1(name) << r << shown << text;
    };
    // The rectangles are x, y, width and height in twips. Label1_2 is not in the table;
    // startsWithNothingChosen looks at it, and its text and width change with the inventory.
    row("Label1_0", {1995, 1440, 720, 300}, true, texts::AddQuantityHeading);
    row("Label1_1", {120, 240, 735, 255}, true, texts::CatalogueHeading);
    row("Label1_3", {2760, 3120, 480, 420}, true, texts::ChangeQuantityHeading);
    // A list has no single text, so the empty string here is not compared with anything.
    row("List1", {120, 480, 1815, 2940}, true, {});
    row("txtdm1", {2040, 240, 615, 270}, false, {});
    row("txtdm2", {2040, 480, 615, 270}, false, {});
    row("txtdm3", {2040, 720, 615, 270}, false, {});
    row("txtdm4", {2040, 960, 615, 270}, false, {});
    row("List2", {2760, 480, 1695, 2580}, true, {});
    row("List3", {4440, 480, 615, 2550}, true, {});
    row("XXXXX", {4800, 120, 135, 3495}, true, {});
    row("txtlist", {2160, 3000, 495, 270}, false, {});
    row("txtlist1", {2160, 3240, 495, 270}, false, {});
    row("txtwpsl", {2025, 1680, 615, 375}, true, texts::StartQuantity);
    row("cmdwpzj", {2040, 2280, 615, 375}, true, texts::AddButton);
    row("txtwpsl1", {3240, 3120, 615, 375}, true, texts::StartQuantity);
    row("cmdwpxg", {3960, 3120, 615, 375}, true, texts::ChangeButton);
}

void ItemPanelTest::controlsAsDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    auto* w = panel->findChild<QWidget*>(name);
    // Stops the test for a missing control before the pointer is used below.
    QVERIFY(w);
    // findChild also searches deeper levels. The geometry is relative to the parent, so the
    // rectangles mean what the table says only for direct children of the panel.
    QCOMPARE(w->parentWidget(), panel.get());
    // The expected rectangle goes through the look's own conversion, so this compares whole pixels
    // and leaves the rounding to TwRect.
    QCOMPARE(w->geometry(),
             velmor::look::TwRect(twips.x(), twips.y(), twips.width(), twips.height()));
    // The panel itself is on screen, so a direct child that reports false here was hidden on its
    // own account.
    QCOMPARE(w->isVisible(), shown);
    // Labels, edits and buttons are unrelated classes, so at most one of these casts succeeds. Any
    // other kind of control is checked for place and visibility alone.
    if (auto* l = qobject_cast<QLabel*>(w))
        QCOMPARE(l->text(), text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        QCOMPARE(e->text(), text);
    else if (auto* b = qobject_cast<QPushButton*>(w))
        QCOMPARE(b->text(), text);
}

// The state before any refresh: the catalogue is complete, the inventory lists are empty and the
// game has not been touched.
void ItemPanelTest::startsWithNothingChosen() {
    QCOMPARE(panel->title(), captions::ItemPanel);
    QCOMPARE(panel->catalogueList()->count(), ItemCatalogue::Count);
    QCOMPARE(panel->catalogueList()->text(0), QStringLiteral("九蓳黄"));
    // 333 is the last entry, as the indexes start at 0.
    QCOMPARE(panel->catalogueList()->text(333), QStringLiteral("楼船"));
    QCOMPARE(panel->catalogueList()->ListIndex(), -1);
    // QStringList(4) is a list of four empty strings: with no entry chosen all four code boxes are
    // blank.
    QCOMPARE(Codes(*panel), QStringList(4));
    QCOMPARE(panel->inventoryNames()->count(), 0);
    QCOMPARE(panel->inventoryQuantities()->count(), 0);
    QCOMPARE(panel->inventoryTotal()->text(), texts::InventoryHeading);
    QCOMPARE(panel->inventoryTotal()->objectName(), QStringLiteral("Label1_2"));
    QVERIFY(!panel->edgeBar()->isEnabled());
    for (QLineEdit* box : {panel->addQuantityBox(), panel->changeQuantityBox()}) {
        // Two characters can be typed; a longer number set by the program stays whole.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("123"));
        QCOMPARE(box->text(), QStringLiteral("12"));
        // setText goes past the typing limit. The change box depends on that, because a quantity
        // read from the game can have three digits, up to 255.
        box->setText(QStringLiteral("105"));
        // The box is already over its limit, so a further key must neither extend the text nor cut
        // it back to two characters.
        QTest::keyClick(box, Qt::Key_4);
        QCOMPARE(box->text(), QStringLiteral("105"));
        // Deleting still works on a text over the limit: the cursor stands at the end after
        // setText, so 105 becomes 10.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("10"));
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        QVERIFY(box->font().bold());
        QCOMPARE(box->font().pointSizeF(), 12.0);
        QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 255, 0));
    }
    QVERIFY(panel->inventoryQuantities()->font().bold());
    QCOMPARE(panel->inventoryQuantities()->palette().color(QPalette::Base), QColor(Qt::black));
    // List3's scroll bar lies past the frame's right edge.
    QVERIFY(panel->inventoryQuantities()->geometry().right() -
                panel->inventoryQuantities()->verticalScrollBar()->sizeHint().width() >=
            panel->width() - 2);
    QCOMPARE(game->log().size(), 0u); // opening the panel is the window's business
}

void ItemPanelTest::tabGoesFromEachQuantityToItsButton() {
    QStringList order;
    QWidget* w = panel->catalogueList();
    // Qt's focus chain is a ring that also holds hidden, disabled and click-only widgets. The walk
    // keeps those that Tab would stop at and ends on coming back to the first list, so the test
    // must start at a member of the ring.
    do {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            panel->isAncestorOf(w))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != panel->catalogueList());
    // In the expected order each quantity box is followed directly by the button that uses it:
    // txtwpsl by cmdwpzj, txtwpsl1 by cmdwpxg.
    QCOMPARE(order,
             (QStringList{"List1", "List2", "List3", "txtwpsl", "cmdwpzj", "txtwpsl1", "cmdwpxg"}));
}

// Left to itself, a Qt item view that gets focus by Tab with no current row makes its first row
// current. The lists here must not do that, since a choice fills boxes and decides what is
// written.
void ItemPanelTest::listsChooseNothingOnFocus() {
    seed({{0, 0, 1}, {1, 0, 2}});
    panel->RefreshInventory();
    for (ListBox* list :
         {panel->catalogueList(), panel->inventoryNames(), panel->inventoryQuantities()}) {
        QVERIFY(GiveKeyboard(list, Qt::TabFocusReason));
        // The current row and the chosen row are separate in Qt, so both are checked.
        QCOMPARE(list->currentIndex().row(), -1);
        QCOMPARE(list->ListIndex(), -1);
    }
    QCOMPARE(Codes(*panel), QStringList(4));
    // Choosing an inventory row replaces this text with a quantity, so the untouched start text
    // shows that no choice was made.
    QCOMPARE(panel->changeQuantityBox()->text(), texts::StartQuantity);
    // The keyboard's first step chooses the first row.
    panel->catalogueList()->setFocus(Qt::TabFocusReason);
    // If focus had already made row 0 current, this key would go on to row 1. Landing on row 0
    // confirms that there was no current row.
    QTest::keyClick(panel->catalogueList(), Qt::Key_Down);
    QCOMPARE(panel->catalogueList()->ListIndex(), 0);
    QCOMPARE(Codes(*panel), CodesOf(0));
}

// Qt's single selection lets Ctrl with a click or Space take the choice off a chosen row. The rows
// try both ways on both lists.
void ItemPanelTest::choiceCannotBeTakenAway_data() {
    QTest::addColumn<int>("list");   // 1 the catalogue, 2 the inventory
    QTest::addColumn<bool>("space"); // Ctrl+Space instead of Ctrl+click
    QTest::newRow("catalogue, Ctrl+click") << 1 << false;
    QTest::newRow("catalogue, Ctrl+Space") << 1 << true;
    QTest::newRow("inventory, Ctrl+click") << 2 << false;
    QTest::newRow("inventory, Ctrl+Space") << 2 << true;
}

// Once a row is chosen, Ctrl on it keeps it chosen, and Ctrl on another row moves the choice.
void ItemPanelTest::choiceCannotBeTakenAway() {
    QFETCH(int, list);
    QFETCH(bool, space);
    // Row n holds quantity n + 1, so the text in the change box tells which row was read.
    seed({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}});
    panel->RefreshInventory();
    ListBox* box = list == 1 ? panel->catalogueList() : panel->inventoryNames();
    click(box, 2);
    QCOMPARE(box->ListIndex(), 2);
    // Ctrl+Space goes to the widget with the keyboard focus, which a click sent to the viewport
    // does not promise by itself.
    QVERIFY(GiveKeyboard(box, Qt::TabFocusReason));
    // Space acts on the current row, so the key variant makes the row current first, while the
    // mouse variant names its row by position.
    const auto ctrlOn = [&](int row) {
        if (space) {
            box->setCurrentIndex(box->model()->index(row, 0));
            QTest::keyClick(box, Qt::Key_Space, Qt::ControlModifier);
        } else {
            QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              box->visualRect(box->model()->index(row, 0)).center());
        }
    };
    ctrlOn(2);
    QCOMPARE(box->ListIndex(), 2);
    // Checks the highlight besides ListIndex, so that the index cannot report a row while the
    // selection is empty or holds two.
    QCOMPARE(box->selectionModel()->selectedRows().size(), 1);
    // Done twice, since a toggle could keep the row the first time and drop it the second.
    ctrlOn(2);
    QCOMPARE(box->ListIndex(), 2);
    // Moving must still work, and what depends on the choice must follow: the codes of entry 1, or
    // the quantity 2 seeded in row 1.
    ctrlOn(1);
    QCOMPARE(box->ListIndex(), 1);
    QCOMPARE(box->selectionModel()->selectedRows().size(), 1);
    if (list == 1)
        QCOMPARE(Codes(*panel), CodesOf(1));
    else
        QCOMPARE(panel->changeQuantityBox()->text(), QStringLiteral("2"));
}

// The expected numbers are written out here instead of being taken from the catalogue, so a wrong
// table entry fails too. The rows include both ends of the catalogue and entries whose last code
// is 0, 1 and 2.
void ItemPanelTest::catalogueChoiceFillsCodeBoxes_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("0 九蓳黄") << 0 << QStringList{"101", "31", "0", "0"};
    QTest::newRow("122 暴雨枪") << 122 << QStringList{"128", "175", "187", "0"};
    QTest::newRow("174 八角锤") << 174 << QStringList{"211", "7", "239", "0"};
    QTest::newRow("176 锁链甲") << 176 << QStringList{"172", "15", "43", "1"};
    QTest::newRow("282 太平要术") << 282 << QStringList{"96", "31", "243", "1"};
    QTest::newRow("333 楼船") << 333 << QStringList{"136", "31", "38", "2"};
}

void ItemPanelTest::catalogueChoiceFillsCodeBoxes() {
    QFETCH(int, entry);
    QFETCH(QStringList, codes);
    click(panel->catalogueList(), 5); // a previous choice is replaced whole
    click(panel->catalogueList(), entry);
    QCOMPARE(panel->catalogueList()->ListIndex(), entry);
    QCOMPARE(Codes(*panel), codes);
    // Choosing it again writes the same texts again.
    panel->codeBox(1)->setText(QStringLiteral("stale"));
    // The row is already chosen, so no selection change happens. The click alone has to fill the
    // boxes, or "stale" would remain.
    click(panel->catalogueList(), entry);
    QCOMPARE(Codes(*panel), codes);
    // Choosing from the catalogue works without the game: nothing was read or written.
    QCOMPARE(game->log().size(), 0u);
}

// The view names an item by the InvCodeB pair alone. For example 243, 1 are the last two codes of
// entry 282, so that slot is shown as 太平要术.
void ItemPanelTest::refreshListsSlots_data() {
    QTest::addColumn<std::vector<Slot>>("inventory");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("quantities");
    QTest::newRow("empty") << std::vector<Slot>{} << QStringList{} << QStringList{};
    QTest::newRow("known codes, quantity 0 and 255")
        << std::vector<Slot>{{243, 1, 7}, {0, 0, 0}, {38, 2, 255}}
        << QStringList{"太平要术", "九蓳黄", "楼船"} << QStringList{"7", "0", "255"};
    QTest::newRow("same item twice") << std::vector<Slot>{{187, 0, 3}, {187, 0, 4}}
                                     << QStringList{"暴雨枪", "暴雨枪"} << QStringList{"3", "4"};
    // A slot with codes the catalogue lacks still gets a row. Row number and slot number stay
    // equal that way, which the change relies on when it writes the quantity of the chosen row.
    QTest::newRow("unknown codes keep their row")
        << std::vector<Slot>{{1, 0, 1}, {25, 0, 2}, {255, 255, 3}, {2, 0, 4}}
        << QStringList{"河沙散", texts::UnknownItem(25, 0), texts::UnknownItem(255, 255), "罗汉丹"}
        << QStringList{"1", "2", "3", "4"};
    // 0x0105 is 261, but the row shows 5, the first byte alone.
    QTest::newRow("second quantity byte is not shown")
        << std::vector<Slot>{{0, 0, 0x0105}} << QStringList{"九蓳黄"} << QStringList{"5"};
}

void ItemPanelTest::refreshListsSlots() {
    QFETCH(std::vector<Slot>, inventory);
    QFETCH(QStringList, names);
    QFETCH(QStringList, quantities);
    // Something to be replaced.
    panel->inventoryNames()->addRows({QStringLiteral("old")});
    // Both lists start with a stale row, so the comparisons below fail if a refresh appends
    // instead of replacing.
    panel->inventoryQuantities()->addRows({QStringLiteral("1")});
    seed(inventory);
    panel->RefreshInventory();
    QCOMPARE(panel->inventoryNames()->rows(), names);
    QCOMPARE(panel->inventoryQuantities()->rows(), quantities);
    QCOMPARE(panel->inventoryTotal()->text(),
             QStringLiteral("包裹物品列表：一共%1件").arg(names.size()));
    // The label must grow with its text, or the end of the total would be cut off.
    QVERIFY(panel->inventoryTotal()->width() >= panel->inventoryTotal()->sizeHint().width());
    // seed's pokes are not in the log, so an empty list of writes means that the refresh itself
    // wrote nothing.
    QCOMPARE(game->writes().size(), 0u);
}

void ItemPanelTest::refreshReadsCountThenTwoBlocks() {
    // 300 slots: a count above 255 is read whole, and the used parts come in one call each.
    for (int i = 0; i < 300; ++i) {
        // Real catalogue codes, so that the last row's name can be checked as well as the number
        // of rows.
        const auto& c = ItemCatalogue::Entry(i).code;
        game->poke(L::InventorySlot(L::InvCodeB, i), c[2] | (c[3] << 8), 2);
        game->poke(L::InventorySlot(L::InvQty, i), std::uint32_t(i % 100), 2);
    }
    // 300 is 0x012C: a read of the low byte alone would give 44 rows.
    game->poke(L::InvCount, 300, 2);
    panel->RefreshInventory();
    QCOMPARE(panel->inventoryNames()->count(), 300);
    QCOMPARE(panel->inventoryQuantities()->count(), 300);
    QCOMPARE(panel->inventoryNames()->text(299), Name(299));
    QCOMPARE(panel->inventoryQuantities()->text(299), QStringLiteral("99"));
    QCOMPARE(panel->inventoryTotal()->text(), texts::InventoryTotal(300));
    const auto reads = game->reads();
    // One read for the count and one for each block, however many slots there are. 300 slots of
    // two bytes make the 600 bytes expected below; the unused rest of a block is not read.
    QCOMPARE(reads.size(), 3u);
    QCOMPARE(reads[0].address, L::InvCount);
    QCOMPARE(reads[0].size, 2u);
    QCOMPARE(reads[1].address, L::InvCodeB);
    QCOMPARE(reads[1].size, 600u);
    QCOMPARE(reads[2].address, L::InvQty);
    QCOMPARE(reads[2].size, 600u);
}

void ItemPanelTest::refreshKeepsViewWhenItCannotRead_data() {
    QTest::addColumn<int>("failure"); // 0 no game, 1 count, 2 a code byte, 3 a quantity byte
    QTest::newRow("no game") << 0;
    QTest::newRow("count unreadable") << 1;
    QTest::newRow("a code byte unreadable") << 2;
    QTest::newRow("a quantity byte unreadable") << 3;
}

// A refresh must get the count, the codes and the quantities before it touches the view. Otherwise
// a failure at the last read would leave new names beside old quantities.
void ItemPanelTest::refreshKeepsViewWhenItCannotRead() {
    QFETCH(int, failure);
    seed({{0, 0, 10}, {1, 0, 11}, {2, 0, 12}});
    panel->RefreshInventory();
    click(panel->inventoryNames(), 1);
    // Set after the click, because choosing the row puts the game's quantity, 11, into the box.
    // The 7 stands for what the user has typed and not yet sent.
    panel->changeQuantityBox()->setText(QStringLiteral("7"));
    // The game changes, but cannot be read.
    seed({{3, 0, 20}});
    switch (failure) {
    case 0:
        game->stop();
        break;
    case 1:
        // Just the second byte of the count is blocked. The count is one two-byte value, so the
        // whole read has to fail rather than go on with half of it.
        game->makeUnreadable(L::InvCount + 1, 1);
        break;
    case 2:
        game->makeUnreadable(L::InventorySlot(L::InvCodeB, 0) + 1, 1);
        break;
    case 3:
        // Here the count and the codes can still be read and the failure comes with the third
        // block, the latest point at which the view could have been half replaced.
        game->makeUnreadable(L::InventorySlot(L::InvQty, 0), 1);
        break;
    }
    panel->RefreshInventory();
    QCOMPARE(panel->inventoryNames()->rows(), (QStringList{Name(0), Name(1), Name(2)}));
    QCOMPARE(panel->inventoryQuantities()->rows(), (QStringList{"10", "11", "12"}));
    // The chosen row, the total and the typed text survive along with the rows, so a failed
    // refresh costs the user nothing.
    QCOMPARE(panel->inventoryNames()->ListIndex(), 1);
    QCOMPARE(panel->inventoryTotal()->text(), texts::InventoryTotal(3));
    QCOMPARE(panel->changeQuantityBox()->text(), QStringLiteral("7"));
}

// Each row gives the count in the game, the chosen entry and the text in the box, then the exact
// writes, the caption and the entry chosen afterwards. A successful add moves the choice on by
// one; a refused one leaves it.
void ItemPanelTest::addWrites_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("entry"); // -1: nothing chosen
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("entryAfter");
    QTest::newRow("empty inventory")
        << 0 << 0 << "99" << AddWrites(0, 0, 99) << captions::ItemAddOk << 1;
    // The new count 256 no longer fits one byte, which is why the count goes out as a two-byte
    // write.
    QTest::newRow("count 255 becomes 256")
        << 255 << 7 << "5" << AddWrites(255, 7, 5) << captions::ItemAddOk << 8;
    // Slot 332 is the last one, and the count becomes 333. The next two rows show that 333 and
    // anything above it count as full.
    QTest::newRow("count 332, the last slot")
        << 332 << 40 << "1" << AddWrites(332, 40, 1) << captions::ItemAddOk << 41;
    QTest::newRow("count 333") << 333 << 40 << "1" << QStringList{} << captions::ItemAddFull << 40;
    QTest::newRow("count 600") << 600 << 40 << "1" << QStringList{} << captions::ItemAddFull << 40;
    // Entry 333 has no successor, so the choice stays instead of running past the end.
    QTest::newRow("last entry stays chosen")
        << 4 << 333 << "2" << AddWrites(4, 333, 2) << captions::ItemAddOk << 333;
    // A negative number is stored as its two's complement byte: -1 becomes 256 - 1 = 255.
    QTest::newRow("-1 writes 255")
        << 1 << 122 << "-1" << AddWrites(1, 122, 255) << captions::ItemAddOk << 123;
    QTest::newRow("empty quantity")
        << 1 << 122 << "" << QStringList{} << captions::ItemAddNoQuantity << 122;
    QTest::newRow("quantity without a number")
        << 1 << 122 << "ab" << QStringList{} << captions::ItemAddQuantityNotNumber << 122;
    QTest::newRow("a sign alone") << 1 << 122 << "-" << QStringList{}
                                  << captions::ItemAddQuantityNotNumber << 122;
    // The number at the start of the text is used and the rest ignored, whereas "ab" and "-" have
    // no number at the start and are refused.
    QTest::newRow("a number, then a letter")
        << 1 << 122 << "7x" << AddWrites(1, 122, 7) << captions::ItemAddOk << 123;
    // The add chooses the first entry and writes nothing, so the user sees what a second press
    // would add.
    QTest::newRow("nothing chosen: first entry chosen")
        << 3 << -1 << "99" << QStringList{} << captions::ItemAddNoItem << 0;
    // The quantity byte's edges: what it holds goes in, what it cannot is refused, not wrapped.
    QTest::newRow("255 is the most")
        << 1 << 122 << "255" << AddWrites(1, 122, 255) << captions::ItemAddOk << 123;
    // The low byte of 256 is 0, so a plain cut to one byte would add an item with quantity 0.
    QTest::newRow("256 is no 0") << 1 << 122 << "256" << QStringList{}
                                 << captions::ItemAddQuantityOutOfRange << 122;
    // 256 - 128 = 128, the lowest negative number that a signed byte can hold. One lower, -129
    // would wrap to 127, so the next row expects a refusal.
    QTest::newRow("-128 is 128") << 1 << 122 << "-128" << AddWrites(1, 122, 128)
                                 << captions::ItemAddOk << 123;
    QTest::newRow("-129 is refused")
        << 1 << 122 << "-129" << QStringList{} << captions::ItemAddQuantityOutOfRange << 122;
    // The range is checked after rounding. Before rounding, 255.5 cut to a whole number would
    // still pass as 255.
    QTest::newRow("255.5 rounds to 256, refused")
        << 1 << 122 << "255.5" << QStringList{} << captions::ItemAddQuantityOutOfRange << 122;
    // Twenty digits are more than a 64-bit integer holds, so this must be seen as out of range and
    // not wrap into some valid number.
    QTest::newRow("a number beyond any count")
        << 1 << 122 << "99999999999999999999" << QStringList{}
        << captions::ItemAddQuantityOutOfRange << 122;
}

void ItemPanelTest::addWrites() {
    QFETCH(int, count);
    QFETCH(int, entry);
    QFETCH(QString, quantity);
    QFETCH(QStringList, writes);
    QFETCH(QString, caption);
    QFETCH(int, entryAfter);
    // Just the count is set. The slots below it hold whatever the fake memory has, which is enough
    // here, as the rows are counted and not named.
    game->poke(L::InvCount, std::uint32_t(count), 2);
    if (entry >= 0)
        click(panel->catalogueList(), entry);
    panel->addQuantityBox()->setText(quantity);
    game->clearLog();
    // lookups is a running total that clearLog is not relied on to reset, so the value before the
    // press is kept for comparison.
    const int lookups = game->lookups();
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    // Texts in order, so this covers address, size, value and sequence at once.
    QCOMPARE(AccessTexts(game->writes()), writes);
    QCOMPARE(shownCaption(), caption);
    QCOMPARE(panel->catalogueList()->ListIndex(), entryAfter);
    QCOMPARE(Codes(*panel), CodesOf(entryAfter));
    // The view is rebuilt only after a written slot; a full inventory is seen in its count, and
    // a mistake in the panel's own boxes is told without looking for the game.
    const bool full = caption == captions::ItemAddFull;
    QCOMPARE(game->lookups() > lookups, !writes.isEmpty() || full);
    // A full inventory costs exactly one read, that of the count. The other refusals happen before
    // any read.
    if (writes.isEmpty())
        QCOMPARE(game->reads().size(), full ? 1u : 0u);
    else
        QCOMPARE(panel->inventoryNames()->count(), count + 1);
    // The quantity stays in the box, so several items can be added with the same number.
    QCOMPARE(panel->addQuantityBox()->text(), quantity);
}

void ItemPanelTest::addShowsNewSlotAndMovesOn() {
    // The codes 38, 2 belong to entry 333, the name expected in the first row below.
    seed({{38, 2, 1}});
    panel->RefreshInventory();
    click(panel->inventoryNames(), 0);
    click(panel->catalogueList(), 0);
    panel->addQuantityBox()->setText(QStringLiteral("99"));
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    // The first press moved the choice from entry 0 to entry 1, so the same button now adds a
    // different item.
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    QCOMPARE(panel->inventoryNames()->rows(), (QStringList{Name(333), Name(0), Name(1)}));
    QCOMPARE(panel->inventoryQuantities()->rows(), (QStringList{"1", "99", "99"}));
    QCOMPARE(panel->inventoryTotal()->text(), texts::InventoryTotal(3));
    // Each add rebuilds the inventory lists, and the row chosen at the start is not chosen again.
    QCOMPARE(panel->inventoryNames()->ListIndex(), -1);
    QCOMPARE(panel->catalogueList()->ListIndex(), 2);
    QCOMPARE(game->peek(L::InvCount, 2), 3u);
    // The add writes the codes' first pair too, though the view does not read it.
    QCOMPARE(game->peek(L::InventorySlot(L::InvCodeA, 2), 2), 102u | (31u << 8));
    QCOMPARE(shownCaption(), captions::ItemAddOk);
}

void ItemPanelTest::addStopsAtTheLimit() {
    game->poke(L::InvCount, 332, 2);
    click(panel->catalogueList(), 10);
    panel->cmdwpzj_Click();
    QCOMPARE(game->peek(L::InvCount, 2), 333u);
    // Drops the writes of the successful add, so that the check below covers the second attempt
    // alone.
    game->clearLog();
    panel->cmdwpzj_Click();
    QCOMPARE(game->writes().size(), 0u);
    // The choice moved from 10 to 11 with the first add and stayed there when the second was
    // refused.
    QCOMPARE(panel->catalogueList()->ListIndex(), 11);
    QCOMPARE(shownCaption(), captions::ItemAddFull);
}

// Without the count there is no telling which slot is free, so the add must stop before its first
// write.
void ItemPanelTest::addWithUnreadableCountWritesNothing() {
    seed({{0, 0, 1}, {1, 0, 1}});
    game->makeUnreadable(L::InvCount, 1);
    click(panel->catalogueList(), 20);
    panel->cmdwpzj_Click();
    QCOMPARE(game->writes().size(), 0u);
    QCOMPARE(panel->catalogueList()->ListIndex(), 20);
    QCOMPARE(shownCaption(), captions::ItemAddFailed);

    game->stop();
    // The title still holds the failure caption of the first attempt. Without this reset the next
    // check would pass even if the second attempt reported nothing.
    panel->setTitle(captions::ItemPanel);
    panel->cmdwpzj_Click();
    QCOMPARE(shownCaption(), captions::ItemAddFailed);
    QCOMPARE(game->writes().size(), 0u);
}

// An add makes six writes: four code bytes, the quantity, the count. With two slots in use the new
// one is slot 2. writesTried includes the refused write itself, so a refused quantity gives 5.
void ItemPanelTest::refusedAddFails_data() {
    QTest::addColumn<std::uint32_t>("refused");
    QTest::addColumn<int>("writesTried");
    QTest::newRow("first code byte") << L::InventorySlot(L::InvCodeA, 2) << 1;
    QTest::newRow("quantity") << L::InventorySlot(L::InvQty, 2) << 5;
    QTest::newRow("count") << L::InvCount << 6;
}

void ItemPanelTest::refusedAddFails() {
    QFETCH(std::uint32_t, refused);
    QFETCH(int, writesTried);
    seed({{0, 0, 1}, {1, 0, 1}});
    // One protected byte is enough to refuse the two-byte write of the count as well.
    game->protect(refused, 1);
    click(panel->catalogueList(), 50);
    panel->cmdwpzj_Click();
    const auto writes = game->writes();
    // Nothing after the refused byte: the count never shows a half-written slot.
    QCOMPARE(int(writes.size()), writesTried);
    QVERIFY(!writes.back().ok);
    // The count is written last and decides what belongs to the inventory, so the bytes already in
    // slot 2 stay outside it.
    QCOMPARE(game->peek(L::InvCount, 2), 2u);
    QCOMPARE(shownCaption(), captions::ItemAddFailed);
    // The selection stays, so trying again adds the same item.
    QCOMPARE(panel->catalogueList()->ListIndex(), 50);
    // Nothing refreshed the view earlier in this test, so these two rows come from the add itself:
    // it rebuilds the view after a refused write too.
    QCOMPARE(panel->inventoryNames()->count(), 2);
}

// Row 3 starts with quantity 4 in its first byte. The column shown is "12" or "247" after a change
// that worked and "4" in the other cases.
void ItemPanelTest::change_data() {
    QTest::addColumn<int>("row"); // -1: none chosen
    QTest::addColumn<QString>("text");
    // 0 none, 1 the write is refused, 2 no game, 3 the chosen row's quantity cannot be read
    // while the box holds another row's number
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown"); // row 3 of List3 afterwards
    // A change is a single one-byte write to the slot with the same number as the chosen row.
    const auto qty3 = [](std::uint32_t v) {
        return QStringList{W(L::InventorySlot(L::InvQty, 3), 1, v)};
    };
    QTest::newRow("row 3 to 12") << 3 << "12" << 0 << qty3(12) << captions::ItemChangeOk << "12";
    // 256 - 9 = 247: the byte is written in two's complement, but the list shows it without a
    // sign.
    QTest::newRow("row 3 to -9") << 3 << "-9" << 0 << qty3(247) << captions::ItemChangeOk << "247";
    QTest::newRow("no row chosen")
        << -1 << "12" << 0 << QStringList{} << captions::ItemChangeNoRow << "4";
    QTest::newRow("empty text") << 3 << "" << 0 << QStringList{} << captions::ItemChangeNoQuantity
                                << "4";
    QTest::newRow("text without a number")
        << 3 << "ab" << 0 << QStringList{} << captions::ItemChangeQuantityNotNumber << "4";
    QTest::newRow("256 is no 0") << 3 << "256" << 0 << QStringList{}
                                 << captions::ItemChangeQuantityOutOfRange << "4";
    // The write is attempted and so appears in the log, but the game keeps 4 and the rebuilt list
    // shows that.
    QTest::newRow("write refused")
        << 3 << "12" << 1 << qty3(12) << captions::ItemChangeFailed << "4";
    QTest::newRow("no game") << 3 << "12" << 2 << QStringList{} << captions::ItemChangeFailed
                             << "4";
    QTest::newRow("quantity unreadable when chosen")
        << 3 << "" << 3 << QStringList{} << captions::ItemChangeNoQuantity << "4";
}

void ItemPanelTest::change() {
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, trouble);
    QFETCH(QStringList, writes);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    // Row 3 holds 0x0204: 4 is the quantity that is shown, and the 2 in the second byte must
    // outlast the change.
    seed({{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 0x0204}, {4, 0, 5}});
    panel->RefreshInventory();
    // Blocked after the refresh but before the click, so the lists are filled and the read made by
    // choosing row 3 is what fails. If the old 12 stayed in the box, the button would write it to
    // row 3.
    if (trouble == 3) {
        panel->changeQuantityBox()->setText(QStringLiteral("12"));
        game->makeUnreadable(L::InventorySlot(L::InvQty, 3), 1);
    }
    if (row >= 0)
        click(panel->inventoryNames(), row);
    if (trouble == 1)
        game->protect(L::InventorySlot(L::InvQty, 3), 1);
    // Stopped after the click, so the row is chosen and its quantity read while the game still
    // runs. The failure then belongs to the change.
    if (trouble == 2)
        game->stop();
    // In the unreadable case the panel itself has to leave the box empty; setting the text here
    // would hide whether it did.
    if (trouble != 3)
        panel->changeQuantityBox()->setText(text);
    game->clearLog();
    QTest::mouseClick(panel->changeButton(), Qt::LeftButton);
    QCOMPARE(AccessTexts(game->writes()), writes);
    if (trouble == 1)
        QVERIFY(!game->writes().back().ok);
    QCOMPARE(shownCaption(), caption);
    QCOMPARE(panel->changeQuantityBox()->text(), text);
    QCOMPARE(panel->inventoryQuantities()->text(3), shown);
    // Only the one byte: the second quantity byte, the codes and the count stay.
    QCOMPARE(game->peek(L::InventorySlot(L::InvQty, 3) + 1, 1), 2u);
    // peek looks into the fake's memory directly, so these checks also hold for the rows where the
    // game was stopped or the byte made unreadable.
    QCOMPARE(game->peek(L::InventorySlot(L::InvCodeB, 3), 2), 3u);
    QCOMPARE(game->peek(L::InvCount, 2), 5u);
    // A change that reached the game rebuilt the view, which clears the row choice.
    if (trouble != 2 && row >= 0)
        QCOMPARE(panel->inventoryNames()->ListIndex(), writes.isEmpty() ? row : -1);
}

// What the player can put into a quantity box, for the add and the change alike: what the box
// then shows, the caption, what reaches the game and the notice.
void ItemPanelTest::boxContents_data() {
    QTest::addColumn<bool>("add");
    // Typing, pasting and editing reach the box by different ways: the limit cuts what is typed or
    // pasted, but a longer text set by the program can still be edited.
    QTest::addColumn<int>("how"); // 0 typed into the emptied box, 1 pasted, 2 a read 105 edited
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("written"); // the quantity byte, -1 nothing written
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("notice"); // what was pasted and kept, "" for no notice
    // Both boxes get the same rows, with the captions and the heading of their own button.
    for (const bool add : {true, false}) {
        // problem is an index into the caption arrays below, so the two arrays must list the
        // outcomes in the same order.
        const auto row = [add](const char* name, int how, const QString& input,
                               const QString& shown, int written, int problem,
                               const QString& notice = {}) {
            // problem: 0 none, 1 empty, 2 not a number, 3 out of range
            const QString captionsAdd[] = {captions::ItemAddOk, captions::ItemAddNoQuantity,
                                           captions::ItemAddQuantityNotNumber,
                                           captions::ItemAddQuantityOutOfRange};
            // Must have as many elements as captionsAdd, because the choice between the two arrays
            // below needs both to be of one type.
            const QString captionsChange[] = {
                captions::ItemChangeOk, captions::ItemChangeNoQuantity,
                captions::ItemChangeQuantityNotNumber, captions::ItemChangeQuantityOutOfRange};
            QTest::addRow("%s, %s", add ? "add" : "change", name)
                << add << how << input << shown << written
                << (add ? captionsAdd : captionsChange)[problem] << notice;
        };
        // The paste notice names the box by its heading, so the expected text differs between the
        // add and the change.
        const QString heading = add ? texts::AddQuantityHeading : texts::ChangeQuantityHeading;
        row("number", 0, "7", "7", 7, 0);
        row("two digits", 0, "42", "42", 42, 0);
        row("-1 is 255", 0, "-1", "-1", 255, 0);
        row("empty", 0, "", "", -1, 1);
        // Blanks count as empty, not as a text without a number, and they stay in the box as
        // typed.
        row("blanks only", 0, "  ", "  ", -1, 1);
        row("letters", 0, "ab", "ab", -1, 2);
        row("a sign alone", 0, "-", "-", -1, 2);
        row("a number, then a letter", 0, "7x", "7x", 7, 0);
        row("fraction .6 rounds up", 0, ".6", ".6", 1, 0);
        // Rounding is half to even: .5 gives 0, where rounding half up would give 1. The 0 is a
        // valid quantity and is written.
        row("fraction .5 rounds to even 0", 0, ".5", ".5", 0, 0);
        row("a third key is refused", 0, "123", "12", 12, 0);
        // Replacing one digit keeps the length at three, which the box allows even though it takes
        // no more than two typed characters. The range check is then what stops 905.
        row("a read 105 edited to 905", 2, "9", "905", -1, 3);
        row("a read 105 edited to 125", 2, "2", "125", 125, 0);
        // The box keeps the first two characters, the notice tells what was lost, and the kept 12
        // can be used at once.
        row("paste longer than the box", 1, "12345", "12", 12, 0,
            texts::PasteCut(heading, 2, "12345", "12"));
        row("paste of letters, cut", 1, "abc", "ab", -1, 2,
            texts::PasteCut(heading, 2, "abc", "ab"));
        // Nothing was cut, so there is no notice.
        row("paste that fits", 1, "34", "34", 34, 0);
    }
}

void ItemPanelTest::boxContents() {
    QFETCH(bool, add);
    QFETCH(int, how);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(int, written);
    QFETCH(QString, caption);
    QFETCH(QString, notice);
    // Two slots in use: an add goes to slot 2, and a change goes to row 1, which holds 105.
    seed({{0, 0, 1}, {1, 0, 105}});
    panel->RefreshInventory();
    // Gives the add an entry to write, so that its outcome depends on the quantity box alone.
    // Entry 5 appears again in the expected writes.
    click(panel->catalogueList(), 5);
    click(panel->inventoryNames(), 1); // the change box now holds the read 105
    velmor::TypedLengthEdit* box = add ? panel->addQuantityBox() : panel->changeQuantityBox();
    // Connected before the input, because the notice comes at the moment of pasting and not when
    // the button is pressed.
    QSignalSpy notices(panel.get(), &ItemPanel::noticeRequested);
    switch (how) {
    case 0:
        box->clear();
        QTest::keyClicks(box, input);
        break;
    case 1:
        box->clear();
        // Goes through the clipboard and the key shortcut, as a user would. insert or setText
        // would test another way into the box.
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case 2:
        box->setText(QStringLiteral("105"));
        // Selects the one digit that the key replaces: the first for "9", giving 905, and the
        // middle one for "2", giving 125.
        box->setSelection(input == "9" ? 0 : 1, 1);
        QTest::keyClicks(box, input);
        break;
    }
    QCOMPARE(box->text(), shown);
    // Exactly one notice for a cut paste, and none for typing, even when a key was refused.
    QCOMPARE(notices.size(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty())
        QCOMPARE(notices.first().first().toString(), notice);

    game->clearLog();
    const int lookups = game->lookups();
    QTest::mouseClick(add ? panel->addButton() : panel->changeButton(), Qt::LeftButton);
    QCOMPARE(shownCaption(), caption);
    // A change writes one byte, an add writes a whole slot and the count. For an input that is
    // refused the list stays empty.
    QStringList writes;
    if (written >= 0)
        writes = add ? AddWrites(2, 5, written)
                     : QStringList{W(L::InventorySlot(L::InvQty, 1), 1, std::uint32_t(written))};
    QCOMPARE(AccessTexts(game->writes()), writes);
    // A box the panel cannot take is told without looking for the game.
    QCOMPARE(game->lookups() > lookups, written >= 0);
    // Counted again after the press: the button must not repeat the notice.
    QCOMPARE(notices.size(), notice.isEmpty() ? 0 : 1);
}

// The notice spelled out: what was pasted, what the box kept; a long paste by its start, on one
// line, and taken as text (its "%1" is no place marker).
void ItemPanelTest::pasteNoticeText() {
    QCOMPARE(texts::PasteCut(texts::AddQuantityHeading, 2, "12345", "12"),
             QStringLiteral("增加数量只能填2个字符：粘贴的“12345”只留下了“12”"));
    // When nothing was kept, the sentence has another ending instead of quoting an empty text.
    QCOMPARE(texts::PasteCut(texts::ChangeQuantityHeading, 2, "34", ""),
             QStringLiteral("修改数量只能填2个字符：粘贴的“34”没有填入"));
    // The line break becomes a space and the quotation stops after twelve characters with an
    // ellipsis, so a long paste cannot stretch the notice.
    QCOMPARE(texts::PasteCut(texts::AddQuantityHeading, 2, "%1 %2\n第二行很长很长的文字", "%1"),
             QStringLiteral("增加数量只能填2个字符：粘贴的“%1 %2 第二行很长很…”只留下了“%1”"));
}

void ItemPanelTest::inventoryChoiceAlignsQuantities() {
    // Forty rows are more than either list can show, so both can scroll, and row n has quantity
    // 100 + n, so a text in the box names its row.
    std::vector<Slot> inventory;
    for (int i = 0; i < 40; ++i)
        inventory.push_back({i, 0, 100 + i});
    seed(inventory);
    panel->RefreshInventory();
    // The lists lay out their rows when the event loop runs, as it does before any click.
    QTRY_VERIFY(panel->inventoryNames()->verticalScrollBar()->maximum() > 3);
    QTRY_VERIFY(panel->inventoryQuantities()->verticalScrollBar()->maximum() > 3);
    // The two lists get different top rows, so the check further down passes only if the click
    // brings them level.
    panel->inventoryNames()->setTopIndex(3);
    panel->inventoryQuantities()->setTopIndex(
        0); // out of step, as if the user had scrolled List3 alone
    // Clicked without click() and its scrollTo, so nothing but the panel can move a list. Row 5 is
    // in view, since the top row is 3.
    QTest::mouseClick(panel->inventoryNames()->viewport(), Qt::LeftButton, {},
                      panel->inventoryNames()
                          ->visualRect(panel->inventoryNames()->model()->index(5, 0))
                          .center());
    QCOMPARE(panel->inventoryNames()->ListIndex(), 5);
    QCOMPARE(panel->inventoryQuantities()->ListIndex(), 5);
    // The names list is the one that leads: it stays where the user clicked, and the quantities
    // follow it from 0 to 3.
    QCOMPARE(panel->inventoryNames()->TopIndex(), 3);
    QCOMPARE(panel->inventoryQuantities()->TopIndex(), 3);
    QCOMPARE(panel->changeQuantityBox()->text(), QStringLiteral("105"));
    // The quantity is read afresh from the game, not taken from List3.
    game->poke(L::InventorySlot(L::InvQty, 5), 42, 1);
    click(panel->inventoryNames(), 5);
    QCOMPARE(panel->changeQuantityBox()->text(), QStringLiteral("42"));
    // An unreadable quantity, or no game, empties the box: row 5's 42 is not row 6's.
    game->makeUnreadable(L::InventorySlot(L::InvQty, 6), 1);
    click(panel->inventoryNames(), 6);
    QCOMPARE(panel->inventoryQuantities()->ListIndex(), 6);
    QCOMPARE(panel->changeQuantityBox()->text(), QString());
    // Back to a readable row, so the box has a number in it again before the game is stopped.
    click(panel->inventoryNames(), 5);
    QCOMPARE(panel->changeQuantityBox()->text(), QStringLiteral("42"));
    game->stop();
    click(panel->inventoryNames(), 7);
    // The rows are matched without the game, so the two choices stay together even when no
    // quantity can be read.
    QCOMPARE(panel->inventoryQuantities()->ListIndex(), 7);
    QCOMPARE(panel->changeQuantityBox()->text(), QString());
    QCOMPARE(game->writes().size(), 0u);
}

void ItemPanelTest::scrollingKeepsQuantitiesLevel() {
    std::vector<Slot> inventory;
    for (int i = 0; i < 60; ++i)
        inventory.push_back({i, 0, i});
    seed(inventory);
    panel->RefreshInventory();
    QScrollBar* bar = panel->inventoryNames()->verticalScrollBar();
    // The scroll range is known only after the rows are laid out. It must also exceed 17, the
    // position set below, or the bar would clamp it.
    QTRY_VERIFY(bar->maximum() > 20);
    QTRY_VERIFY(panel->inventoryQuantities()->verticalScrollBar()->maximum() > 20);
    // The scroll bar's arrows and dragging.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
    QVERIFY(panel->inventoryNames()->TopIndex() > 0);
    // The distance of one arrow click is left open; what counts is that both lists moved to the
    // same row.
    QCOMPARE(panel->inventoryQuantities()->TopIndex(), panel->inventoryNames()->TopIndex());
    // The bar counts in rows, so the value 17 is also the top row.
    bar->setValue(17);
    QCOMPARE(panel->inventoryQuantities()->TopIndex(), 17);
    // A mouse move over List2 brings back a List3 that was scrolled on its own.
    panel->inventoryQuantities()->setTopIndex(2);
    // Sent to the window as the windowing system would: moving the real pointer reaches whatever
    // window lies on top there, which may be another test's when tests share a display.
    QTest::mouseMove(panel->windowHandle(),
                     panel->inventoryNames()->viewport()->mapTo(panel.get(), QPoint(10, 10)));
    // The move is delivered through the event loop, so the check repeats until the lists are level
    // or the time runs out.
    QTRY_COMPARE(panel->inventoryQuantities()->TopIndex(), 17);
    // Level row by row, not only at the top: each quantity sits beside its name, though the
    // names are CJK text and the quantities digits in another font.
    for (int row : {17, 20, 24}) {
        // Gives the row's upper edge in the panel's coordinates. The two lists have viewports of
        // their own, so their local positions could not be compared directly.
        const auto top = [this, row](ListBox* list) {
            return list->viewport()
                ->mapTo(panel.get(), list->visualRect(list->model()->index(row, 0)).topLeft())
                .y();
        };
        QCOMPARE(top(panel->inventoryQuantities()), top(panel->inventoryNames()));
    }
}

// Provides main with the application object that widgets need, then runs the private slots as
// tests.
QTEST_MAIN(ItemPanelTest)
#include "ItemPanelTest.moc"

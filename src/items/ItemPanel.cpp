#include "ItemPanel.h"

#include "QuantityText.h"
#include "data/ItemCatalogue.h"
#include "data/NumberText.h"
#include "data/StatusCaptions.h"
#include "ui/ListBox.h"
#include "ui/Look.h"
#include "ui/TypedLengthEdit.h"
#include "undo/WriteJournal.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace velmor {

using look::Place;

namespace itemtexts {
QString InventoryTotal(int rows) {
    return InventoryHeading + QStringLiteral("：一共") + QString::number(rows) +
           QStringLiteral("件");
}

QString UnknownItem(std::uint8_t low, std::uint8_t high) {
    return QStringLiteral("未知物品 %1 %2").arg(low).arg(high);
}

QString PasteCut(const QString& heading, int maxTyped, const QString& pasted, const QString& kept) {
    // A paste of a whole paragraph is told by its start, on one line.
    constexpr qsizetype Shown = 12;
    QString shown = pasted.simplified();
    if (shown.size() > Shown)
        shown = shown.left(Shown) + QStringLiteral("…");
    // One pass over the pattern: nothing in the pasted text is taken for a place marker.
    const QString head = QStringLiteral("%1只能填%2个字符：粘贴的“%3”")
                             .arg(heading, QString::number(maxTyped), shown);
    return kept.isEmpty() ? head + QStringLiteral("没有填入")
                          : head + QStringLiteral("只留下了“%1”").arg(kept);
}
} // namespace itemtexts

namespace {

namespace colours = look::colours;

struct Twips {
    int left, top, width, height;
};

void PlaceAt(QWidget* w, const Twips& t) {
    Place(w, t.left, t.top, t.width, t.height);
}

// Label1(0) .. Label1(3).
struct LabelRow {
    const QString* caption;
    Twips place;
};
constexpr std::array<LabelRow, 4> Labels{{
    {&itemtexts::AddQuantityHeading, {1995, 1440, 720, 300}},
    {&itemtexts::CatalogueHeading, {120, 240, 735, 255}},
    {&itemtexts::InventoryHeading, {2760, 240, 1095, 255}},
    {&itemtexts::ChangeQuantityHeading, {2760, 3120, 480, 420}},
}};

struct NamedPlace {
    const char* name;
    Twips place;
};
// The catalogue, the names of the inventory and its quantities. List3 reaches past the frame's
// right edge: the frame cuts off its scroll bar, and List2's handlers scroll it instead.
constexpr std::array<NamedPlace, 3> Lists{{
    {"List1", {120, 480, 1815, 2940}},
    {"List2", {2760, 480, 1695, 2580}},
    {"List3", {4440, 480, 615, 2550}},
}};
// Boxes the hand-over between handlers goes through; never shown.
constexpr std::array<NamedPlace, 4> CodeBoxes{{
    {"txtdm1", {2040, 240, 615, 270}},
    {"txtdm2", {2040, 480, 615, 270}},
    {"txtdm3", {2040, 720, 615, 270}},
    {"txtdm4", {2040, 960, 615, 270}},
}};
constexpr std::array<NamedPlace, 2> ScratchBoxes{{
    {"txtlist", {2160, 3000, 495, 270}},
    {"txtlist1", {2160, 3240, 495, 270}},
}};

// The add's and the change's quantity box: two typed characters, centred, bold 12-point green
// on the frame colour. A slot holding 105 shows 105, so a change writes 105 back, though only
// two characters can be typed. `heading` is the Label1 index that names the box in a notice.
struct QuantityBox {
    const char* name;
    Twips place;
    std::size_t heading;
};
constexpr int QuantityTyped = 2;
constexpr std::array<QuantityBox, 2> QuantityBoxes{{
    {"txtwpsl", {2025, 1680, 615, 375}, 0},
    {"txtwpsl1", {3240, 3120, 615, 375}, 3},
}};

// The add, the change, and a bar along the frame's right edge with no caption and no use, in
// front of List3 (made last, so it lies above it).
struct ButtonRow {
    const char* name;
    const QString* caption;
    Twips place;
    void (ItemPanel::*handler)();
};
const QString NoCaption;
constexpr std::array<ButtonRow, 3> Buttons{{
    {"cmdwpzj", &itemtexts::AddButton, {2040, 2280, 615, 375}, &ItemPanel::cmdwpzj_Click},
    {"cmdwpxg", &itemtexts::ChangeButton, {3960, 3120, 615, 375}, &ItemPanel::cmdwpxg_Click},
    {"XXXXX", &NoCaption, {4800, 120, 135, 3495}, nullptr},
}};

void SetColours(QWidget* w, QPalette::ColorRole ink, const QColor& inkColour,
                const QColor& ground) {
    QPalette p = w->palette();
    p.setColor(ink, inkColour);
    if (ground.isValid())
        p.setColor(QPalette::Base, ground);
    w->setPalette(p);
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::uint8_t CodeByte(const QLineEdit* box) {
    return ItemCodeByte(box->text());
}

} // namespace

ItemPanel::ItemPanel(mdlvr::GameLink& link, QWidget* parent)
    : EditorFrame(QStringLiteral("faewp"), captions::ItemPanel, parent), link_(link),
      inventory_(link) {
    buildControls();
    connectHandlers();
}

void ItemPanel::buildControls() {
    for (std::size_t i = 0; i < Labels.size(); ++i) {
        auto* l = new QLabel(*Labels[i].caption, this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        SetColours(l, QPalette::WindowText, colours::Green, {});
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PlaceAt(l, Labels[i].place);
        headings_[i] = l;
    }
    // Two lines in a box sized for a Song face's 12-pixel lines; the CJK faces found here
    // space lines wider, and centring keeps both lines' glyphs inside the box.
    headings_[3]->setWordWrap(true);
    headings_[3]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    for (std::size_t i = 0; i < Lists.size(); ++i) {
        lists_[i] = new ListBox(this);
        lists_[i]->setObjectName(QLatin1String(Lists[i].name));
        PlaceAt(lists_[i], Lists[i].place);
    }
    QStringList names;
    names.reserve(ItemCatalogue::Count);
    for (const ItemEntry& e : ItemCatalogue::Entries())
        names << Utf8(e.name);
    lists_[CatalogueList]->addRows(names);
    lists_[QuantitiesList]->setFont(look::SongFont(9, true));
    // Only the column's first 24 pixels show beside the edge bar: a three-digit quantity fills
    // them, and shown whole it says more than an ellipsis.
    lists_[QuantitiesList]->setTextElideMode(Qt::ElideNone);
    SetColours(lists_[QuantitiesList], QPalette::Text, colours::LightYellow, colours::Black);

    const auto hiddenBox = [this](const NamedPlace& box) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(box.name));
        PlaceAt(t, box.place);
        t->hide();
        return t;
    };
    for (std::size_t i = 0; i < CodeBoxes.size(); ++i)
        codeBoxes_[i] = hiddenBox(CodeBoxes[i]);
    for (std::size_t i = 0; i < ScratchBoxes.size(); ++i)
        scratchBoxes_[i] = hiddenBox(ScratchBoxes[i]);

    for (std::size_t i = 0; i < QuantityBoxes.size(); ++i) {
        auto* t = new TypedLengthEdit(QuantityTyped, this);
        t->setObjectName(QLatin1String(QuantityBoxes[i].name));
        t->setText(itemtexts::StartQuantity);
        t->setAlignment(Qt::AlignCenter);
        t->setFont(look::SongFont(12, true));
        SetColours(t, QPalette::Text, colours::Green, colours::WindowFrame);
        PlaceAt(t, QuantityBoxes[i].place);
        quantityBoxes_[i] = t;
    }

    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        auto* b = new QPushButton(*Buttons[i].caption, this);
        b->setObjectName(QLatin1String(Buttons[i].name));
        b->setEnabled(Buttons[i].handler != nullptr);
        PlaceAt(b, Buttons[i].place);
        buttons_[i] = b;
    }

    // Tab goes from each quantity to its button, as the eye reads the panel.
    setTabOrder(quantityBoxes_[AddRow], buttons_[AddRow]);
    setTabOrder(buttons_[AddRow], quantityBoxes_[ChangeRow]);
    setTabOrder(quantityBoxes_[ChangeRow], buttons_[ChangeRow]);

    setInventoryTotal(-1);
}

void ItemPanel::connectHandlers() {
    connect(lists_[CatalogueList], &ListBox::Click, this, &ItemPanel::List1_Click);
    ListBox* names = lists_[NamesList];
    connect(names, &ListBox::Click, this, &ItemPanel::List2_Click);
    connect(names->verticalScrollBar(), &QScrollBar::valueChanged, this, &ItemPanel::List2_Scroll);
    names->viewport()->setMouseTracking(true);
    names->viewport()->installEventFilter(this);
    for (std::size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i].handler)
            connect(buttons_[i], &QPushButton::clicked, this, Buttons[i].handler);
    for (std::size_t i = 0; i < QuantityBoxes.size(); ++i) {
        const QString& heading = *Labels[QuantityBoxes[i].heading].caption;
        connect(quantityBoxes_[i], &TypedLengthEdit::pasteCut, this,
                [this, &heading](const QString& pasted, const QString& kept) {
                    emit noticeRequested(itemtexts::PasteCut(heading, QuantityTyped, pasted, kept));
                });
    }
}

bool ItemPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lists_[NamesList]->viewport() && event->type() == QEvent::MouseMove)
        List2_MouseMove();
    return EditorFrame::eventFilter(watched, event);
}

void ItemPanel::setInventoryTotal(int rows) {
    QLabel* total = inventoryTotal();
    total->setText(rows < 0 ? itemtexts::InventoryHeading : itemtexts::InventoryTotal(rows));
    // The label grows (and shrinks) to the width of its caption.
    total->resize(total->sizeHint().width(), total->height());
}

void ItemPanel::List1_Click() {
    const int i = catalogueList()->ListIndex();
    if (i < 0 || i > ItemCatalogue::LastIndex)
        return;
    const auto& code = ItemCatalogue::Entry(i).code;
    for (std::size_t b = 0; b < codeBoxes_.size(); ++b)
        codeBoxes_[b]->setText(QString::number(code[b]));
}

void ItemPanel::RefreshInventory() {
    // Read everything first: when any read fails the view keeps what it showed.
    const auto contents = inventory_.Read();
    if (!contents)
        return;
    QStringList names, quantities;
    names.reserve(static_cast<qsizetype>(contents->size()));
    quantities.reserve(names.capacity());
    for (const Inventory::Slot& slot : *contents) {
        const std::optional<int> item = ItemCatalogue::FindByCode(slot.low, slot.high);
        names << (item ? Utf8(ItemCatalogue::Entry(*item).name)
                       : itemtexts::UnknownItem(slot.low, slot.high));
        quantities << QString::number(slot.quantity);
    }

    ListBox* nameList = inventoryNames();
    ListBox* quantityList = inventoryQuantities();
    nameList->clear();
    quantityList->clear();
    // Each list is filled in one go: row by row, a list lays itself out again for every row.
    nameList->addRows(names);
    // Row k of both lists must stay level, but a row's height follows the faces its text ends
    // up in: a name falls back to a CJK face, a number in List3's font need not. The quantities
    // take the names' row height.
    if (!names.isEmpty())
        quantityList->setRowHeight(nameList->sizeHintForRow(0));
    quantityList->addRows(quantities);
    setInventoryTotal(nameList->count());
}

void ItemPanel::List2_Click() {
    const int k = inventoryNames()->ListIndex();
    if (k < 0)
        return;
    inventoryQuantities()->setListIndex(k);
    inventoryQuantities()->setTopIndex(inventoryNames()->TopIndex());
    // A quantity that cannot be read empties the box: it shows no 0 the game never held, and no
    // number of the row chosen before, which 修改 would write into this row.
    const auto q = inventory_.Quantity(k);
    changeQuantityBox()->setText(q ? QString::number(*q) : QString());
}

void ItemPanel::List2_Scroll() {
    inventoryQuantities()->setTopIndex(inventoryNames()->TopIndex());
}

void ItemPanel::List2_MouseMove() {
    inventoryQuantities()->setTopIndex(inventoryNames()->TopIndex());
}

namespace {

// The caption for a quantity the add (first) or the change (second) cannot take.
const QString& QuantityCaption(QuantityText::Problem problem, bool add) {
    using P = QuantityText::Problem;
    switch (problem) {
    case P::Empty:
        return add ? captions::ItemAddNoQuantity : captions::ItemChangeNoQuantity;
    case P::NotANumber:
        return add ? captions::ItemAddQuantityNotNumber : captions::ItemChangeQuantityNotNumber;
    case P::OutOfRange:
    case P::None:
        break;
    }
    return add ? captions::ItemAddQuantityOutOfRange : captions::ItemChangeQuantityOutOfRange;
}

} // namespace

void ItemPanel::cmdwpzj_Click() {
    ListBox* catalogue = catalogueList();
    // What the player must fix is said before the game is touched; only the game's own answers
    // end in the advice to check that it runs.
    if (catalogue->ListIndex() < 0) {
        // The selection still moves on, to the first entry, so the next press adds it.
        catalogue->setListIndex(0);
        setTitle(captions::ItemAddNoItem);
        return;
    }
    const QuantityText quantity = ReadQuantity(addQuantityBox()->text());
    if (quantity.problem != QuantityText::Problem::None) {
        setTitle(QuantityCaption(quantity.problem, true));
        return;
    }
    const Inventory::AddRoom room = inventory_.AddableCount();
    if (room.outcome != Inventory::AddRoom::Outcome::Room) {
        setTitle(room.outcome == Inventory::AddRoom::Outcome::Full ? captions::ItemAddFull
                                                                   : captions::ItemAddFailed);
        return;
    }
    WriteJournal journal(link_, captions::ItemPanel.toStdString());
    const bool written = inventory_.Append(
        room.count,
        {CodeByte(codeBox(1)), CodeByte(codeBox(2)), CodeByte(codeBox(3)), CodeByte(codeBox(4))},
        quantity.byte, &journal);
    emit operationWritten(journal);
    RefreshInventory();
    // A refused add leaves the selection, so trying again adds the same item.
    if (!written) {
        setTitle(captions::ItemAddFailed);
        return;
    }
    // Moving the selection runs List1_Click at once, loading the next item's code bytes.
    const int i = catalogue->ListIndex();
    if (i < ItemCatalogue::LastIndex)
        catalogue->setListIndex(i + 1);
    setTitle(captions::ItemAddOk);
}

void ItemPanel::cmdwpxg_Click() {
    const int k = inventoryNames()->ListIndex();
    if (k < 0) {
        setTitle(captions::ItemChangeNoRow);
        return;
    }
    const QuantityText quantity = ReadQuantity(changeQuantityBox()->text());
    if (quantity.problem != QuantityText::Problem::None) {
        setTitle(QuantityCaption(quantity.problem, false));
        return;
    }
    if (!inventory_.Attach()) {
        setTitle(captions::ItemChangeFailed);
        return;
    }
    WriteJournal journal(link_, captions::ItemPanel.toStdString());
    const bool written = inventory_.SetQuantity(k, quantity.byte, &journal);
    setTitle(written ? captions::ItemChangeOk : captions::ItemChangeFailed);
    emit operationWritten(journal);
    RefreshInventory();
}

void ItemPanel::showUndone(const QString& caption) {
    RefreshInventory();
    setTitle(caption);
}

} // namespace velmor

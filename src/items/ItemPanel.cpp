#include "ItemPanel.h"

#include "data/ItemCatalogue.h"
#include "ui/ListBox.h"
#include "ui/Look.h"
#include "ui/TypedLengthEdit.h"
#include "data/NumberText.h"
#include "data/StatusCaptions.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <vector>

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
} // namespace itemtexts

namespace {

const QColor Green(0, 255, 0);
const QColor LightYellow(255, 255, 128);
// The window-frame colour of the designed look.
const QColor WindowFrame(0, 0, 0);

QLabel* MakeLabel(QWidget* parent, int index, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QStringLiteral("Label1_%1").arg(index));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Green);
    l->setPalette(p);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    return t;
}

// A box the hand-over between handlers goes through; never shown.
QLineEdit* MakeHiddenBox(QWidget* parent, const char* name) {
    QLineEdit* t = MakeTextBox(parent, name);
    t->hide();
    return t;
}

// The quantity boxes: two typed characters, centred, bold 12-point green on the frame colour.
QLineEdit* MakeQuantityBox(QWidget* parent, const char* name) {
    // A slot holding 105 shows 105, so a change writes 105 back, though only two characters
    // can be typed.
    auto* t = new TypedLengthEdit(2, parent);
    t->setObjectName(QLatin1String(name));
    t->setText(itemtexts::StartQuantity);
    t->setAlignment(Qt::AlignCenter);
    t->setFont(look::SongFont(12, true));
    QPalette p = t->palette();
    p.setColor(QPalette::Text, Green);
    p.setColor(QPalette::Base, WindowFrame);
    t->setPalette(p);
    return t;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

std::uint8_t CodeByte(const QLineEdit* box) { return ItemCodeByte(box->text()); }

} // namespace

ItemPanel::ItemPanel(mdlvr::GameLink& link, QWidget* parent)
    : EditorFrame(QStringLiteral("faewp"), captions::ItemPanel, parent), inventory_(link) {
    // The catalogue.
    Label1[1] = MakeLabel(this, 1, itemtexts::CatalogueHeading);
    Place(Label1[1], 120, 240, 735, 255);
    List1 = new ListBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    for (const ItemEntry& e : ItemCatalogue::Entries())
        List1->addItem(QString::fromUtf8(e.name.data(), static_cast<qsizetype>(e.name.size())));
    Place(List1, 120, 480, 1815, 2940);
    txtdm1 = MakeHiddenBox(this, "txtdm1");
    Place(txtdm1, 2040, 240, 615, 270);
    txtdm2 = MakeHiddenBox(this, "txtdm2");
    Place(txtdm2, 2040, 480, 615, 270);
    txtdm3 = MakeHiddenBox(this, "txtdm3");
    Place(txtdm3, 2040, 720, 615, 270);
    txtdm4 = MakeHiddenBox(this, "txtdm4");
    Place(txtdm4, 2040, 960, 615, 270);

    // The inventory view.
    Label1[2] = MakeLabel(this, 2, itemtexts::InventoryHeading);
    Place(Label1[2], 2760, 240, 1095, 255);
    List2 = new ListBox(this);
    List2->setObjectName(QStringLiteral("List2"));
    Place(List2, 2760, 480, 1695, 2580);
    List3 = new ListBox(this);
    List3->setObjectName(QStringLiteral("List3"));
    List3->setFont(look::SongFont(9, true));
    {
        QPalette p = List3->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, LightYellow);
        List3->setPalette(p);
    }
    // Reaches past the frame's right edge: the frame cuts off its scroll bar, and List2's
    // handlers scroll it instead.
    Place(List3, 4440, 480, 615, 2550);
    txtlist = MakeHiddenBox(this, "txtlist");
    Place(txtlist, 2160, 3000, 495, 270);
    txtlist1 = MakeHiddenBox(this, "txtlist1");
    Place(txtlist1, 2160, 3240, 495, 270);

    // Adding and changing.
    Label1[0] = MakeLabel(this, 0, itemtexts::AddQuantityHeading);
    Place(Label1[0], 1995, 1440, 720, 300);
    txtwpsl = MakeQuantityBox(this, "txtwpsl");
    Place(txtwpsl, 2025, 1680, 615, 375);
    cmdwpzj = MakeButton(this, "cmdwpzj", itemtexts::AddButton);
    Place(cmdwpzj, 2040, 2280, 615, 375);
    Label1[3] = MakeLabel(this, 3, itemtexts::ChangeQuantityHeading);
    // Two lines in a box sized for a Song face's 12-pixel lines; the CJK faces found here
    // space lines wider, and centring keeps both lines' glyphs inside the box.
    Label1[3]->setWordWrap(true);
    Label1[3]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Place(Label1[3], 2760, 3120, 480, 420);
    txtwpsl1 = MakeQuantityBox(this, "txtwpsl1");
    Place(txtwpsl1, 3240, 3120, 615, 375);
    cmdwpxg = MakeButton(this, "cmdwpxg", itemtexts::ChangeButton);
    Place(cmdwpxg, 3960, 3120, 615, 375);

    // A bar along the frame's right edge with no caption and no use, in front of List3.
    XXXXX = MakeButton(this, "XXXXX", QString());
    XXXXX->setEnabled(false);
    Place(XXXXX, 4800, 120, 135, 3495);

    setInventoryTotal(-1);

    connect(List1, &ListBox::Click, this, &ItemPanel::List1_Click);
    connect(List2, &ListBox::Click, this, &ItemPanel::List2_Click);
    connect(List2->verticalScrollBar(), &QScrollBar::valueChanged, this, &ItemPanel::List2_Scroll);
    List2->viewport()->setMouseTracking(true);
    List2->viewport()->installEventFilter(this);
    connect(cmdwpzj, &QPushButton::clicked, this, &ItemPanel::cmdwpzj_Click);
    connect(cmdwpxg, &QPushButton::clicked, this, &ItemPanel::cmdwpxg_Click);
}

bool ItemPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List2->viewport() && event->type() == QEvent::MouseMove)
        List2_MouseMove();
    return EditorFrame::eventFilter(watched, event);
}

void ItemPanel::setInventoryTotal(int rows) {
    Label1[2]->setText(rows < 0 ? itemtexts::InventoryHeading : itemtexts::InventoryTotal(rows));
    // The label grows (and shrinks) to the width of its caption.
    Label1[2]->resize(Label1[2]->sizeHint().width(), Label1[2]->height());
}

void ItemPanel::List1_Click() {
    const int i = List1->ListIndex();
    if (i < 0 || i > ItemCatalogue::LastIndex)
        return;
    const auto& code = ItemCatalogue::Entry(i).code;
    txtdm1->setText(QString::number(code[0]));
    txtdm2->setText(QString::number(code[1]));
    txtdm3->setText(QString::number(code[2]));
    txtdm4->setText(QString::number(code[3]));
}

void ItemPanel::RefreshInventory() {
    // Read everything first: when any read fails the view keeps what it showed.
    const auto contents = inventory_.Read();
    if (!contents)
        return;
    const int n = static_cast<int>(contents->size());

    List2->clear();
    List3->clear();
    for (const Inventory::Slot& slot : *contents) {
        const std::optional<int> item = ItemCatalogue::FindByCode(slot.low, slot.high);
        if (item) {
            const std::string_view name = ItemCatalogue::Entry(*item).name;
            List2->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        } else {
            List2->addItem(itemtexts::UnknownItem(slot.low, slot.high));
        }
    }
    // Row k of both lists must stay level, but a row's height follows the faces its text ends
    // up in: a name falls back to a CJK face, a number in List3's font need not. The quantities
    // take the names' row height (a list box's rows span its width whatever their own).
    const int rowHeight = n > 0 ? List2->sizeHintForRow(0) : 0;
    const QFontMetrics digits = List3->fontMetrics();
    for (const Inventory::Slot& slot : *contents) {
        const QString quantity = QString::number(slot.quantity);
        auto* row = new QListWidgetItem(quantity);
        row->setSizeHint(QSize(digits.horizontalAdvance(quantity), rowHeight));
        List3->addItem(row);
    }
    setInventoryTotal(List2->count());
}

void ItemPanel::List2_Click() {
    const int k = List2->ListIndex();
    if (k < 0)
        return;
    List3->setListIndex(k);
    List3->setTopIndex(List2->TopIndex());
    // A quantity that cannot be read empties the box: it shows no 0 the game never held, and no
    // number of the row chosen before, which 修改 would write into this row.
    const auto q = inventory_.Quantity(k);
    txtwpsl1->setText(q ? QString::number(*q) : QString());
}

void ItemPanel::List2_Scroll() {
    List3->setTopIndex(List2->TopIndex());
}

void ItemPanel::List2_MouseMove() {
    List3->setTopIndex(List2->TopIndex());
}

void ItemPanel::cmdwpzj_Click() {
    const std::optional<std::uint32_t> n = inventory_.AddableCount();
    if (!n) {
        setTitle(captions::ItemAddFailed);
        return;
    }
    const bool selected = List1->ListIndex() >= 0;
    bool written = false;
    if (selected) {
        // An empty box, or one without a number ("ab"), writes nothing, as an attribute box
        // without a leading number does: no item with a quantity the player never typed.
        const std::optional<std::uint8_t> quantity = QuantityByte(txtwpsl->text());
        if (!quantity) {
            setTitle(captions::ItemAddFailed);
            return;
        }
        written = inventory_.Append(
            *n, {CodeByte(txtdm1), CodeByte(txtdm2), CodeByte(txtdm3), CodeByte(txtdm4)},
            *quantity);
        RefreshInventory();
        // A refused add leaves the selection, so trying again adds the same item.
        if (!written) {
            setTitle(captions::ItemAddFailed);
            return;
        }
    }
    // Moving the selection runs List1_Click at once, loading the next item's code bytes.
    const int i = List1->ListIndex();
    if (i < ItemCatalogue::LastIndex)
        List1->setListIndex(i + 1);
    setTitle(written ? captions::ItemAddOk : captions::ItemAddFailed);
}

void ItemPanel::cmdwpxg_Click() {
    if (!inventory_.Attach()) {
        setTitle(captions::ItemChangeFailed);
        return;
    }
    const int k = List2->ListIndex();
    const std::optional<std::uint8_t> quantity = QuantityByte(txtwpsl1->text());
    if (k < 0 || !quantity) {
        setTitle(captions::ItemChangeFailed);
        return;
    }
    const bool written = inventory_.SetQuantity(k, *quantity);
    setTitle(written ? captions::ItemChangeOk : captions::ItemChangeFailed);
    RefreshInventory();
}

} // namespace velmor

#pragma once
// The item editor, frame faewp: the catalogue, the inventory view, adding items and changing
// quantities.
//
// Label1 is an array of four labels; Qt object names cannot hold parentheses comfortably, so
// Label1(i) is named "Label1_i".

#include "Inventory.h"
#include "ui/EditorFrame.h"

#include <QString>
#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mdlvr {
class GameLink;
}

namespace velmor {

class ListBox;
class TypedLengthEdit;

// The panel's own texts, shown exactly as they stand; the status captions are in
// StatusCaptions.h.
namespace itemtexts {
inline const QString AddQuantityHeading = QStringLiteral("增加数量");
inline const QString CatalogueHeading = QStringLiteral("物品列表");
inline const QString InventoryHeading = QStringLiteral("包裹物品列表");
inline const QString ChangeQuantityHeading = QStringLiteral("修改数量");
inline const QString AddButton = QStringLiteral("增加");
inline const QString ChangeButton = QStringLiteral("修改");
inline const QString StartQuantity = QStringLiteral("99");
// "包裹物品列表：一共12件".
QString InventoryTotal(int rows);
// The row of a slot whose code is no catalogue item: "未知物品" and the slot's InvCodeB bytes,
// low first, so the list keeps one row per slot and the bytes can be looked into.
QString UnknownItem(std::uint8_t low, std::uint8_t high);
// The notice when a paste into a quantity box was cut to what the box takes:
// "增加数量只能填2个字符：粘贴的“123”只留下了“12”", or "…没有填入" when nothing fitted. A long
// paste is shown by its first characters.
QString PasteCut(const QString& heading, int maxTyped, const QString& pasted, const QString& kept);
} // namespace itemtexts

class WriteJournal;

class ItemPanel : public EditorFrame {
    Q_OBJECT
public:
    ItemPanel(mdlvr::GameLink& link, QWidget* parent);

    // The controls by role, object names in brackets.
    // Label1_i: 0 the add quantity's heading, 1 the catalogue's, 2 the inventory's total line,
    // 3 the change quantity's heading.
    QLabel* heading(int i) const { return headings_.at(static_cast<std::size_t>(i)); }
    QLabel* inventoryTotal() const { return heading(2); }
    ListBox* catalogueList() const { return lists_[CatalogueList]; }        // [List1]
    ListBox* inventoryNames() const { return lists_[NamesList]; }           // [List2]
    ListBox* inventoryQuantities() const { return lists_[QuantitiesList]; } // [List3]
    // The hidden hand-over of code byte n (1..4) of the chosen catalogue entry [txtdmN].
    QLineEdit* codeBox(int n) const { return codeBoxes_.at(static_cast<std::size_t>(n - 1)); }
    TypedLengthEdit* addQuantityBox() const { return quantityBoxes_[AddRow]; }       // [txtwpsl]
    TypedLengthEdit* changeQuantityBox() const { return quantityBoxes_[ChangeRow]; } // [txtwpsl1]
    QPushButton* addButton() const { return buttons_[AddRow]; }                      // [cmdwpzj]
    QPushButton* changeButton() const { return buttons_[ChangeRow]; }                // [cmdwpxg]
    // The disabled bar along the frame's right edge [XXXXX].
    QPushButton* edgeBar() const { return buttons_[EdgeBar]; }

signals:
    // A text for the window's notice bar (a paste into a quantity box was cut).
    void noticeRequested(const QString& text);

public slots:
    // Attaches and rebuilds the inventory view from the game.
    void RefreshInventory();

    void List1_Click();
    void List2_Click();
    void List2_Scroll();
    void List2_MouseMove();
    void cmdwpzj_Click();
    void cmdwpxg_Click();

    // An undo of this panel's add or change: the inventory read afresh, then the caption says
    // what the undo did.
    void showUndone(const QString& caption);

signals:
    // An add or a change wrote into the game; `journal` holds what it overwrote.
    void operationWritten(const velmor::WriteJournal& journal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum : std::size_t { CatalogueList, NamesList, QuantitiesList };
    // The add's and the change's box and button; the bar comes after the two buttons.
    enum : std::size_t { AddRow, ChangeRow, EdgeBar };

    void buildControls();
    void connectHandlers();
    void setInventoryTotal(int rows);

    mdlvr::GameLink& link_;
    Inventory inventory_;

    std::array<QLabel*, 4> headings_{};
    std::array<ListBox*, 3> lists_{};
    std::array<QLineEdit*, 4> codeBoxes_{};
    std::array<QLineEdit*, 2> scratchBoxes_{}; // txtlist, txtlist1: nothing shown uses them
    std::array<TypedLengthEdit*, 2> quantityBoxes_{};
    std::array<QPushButton*, 3> buttons_{};
};

} // namespace velmor

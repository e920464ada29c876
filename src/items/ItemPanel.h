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
} // namespace itemtexts

class ItemPanel : public EditorFrame {
    Q_OBJECT
public:
    ItemPanel(mdlvr::GameLink& link, QWidget* parent);

    std::array<QLabel*, 4> Label1{};
    ListBox* List1 = nullptr;
    QLineEdit* txtdm1 = nullptr;
    QLineEdit* txtdm2 = nullptr;
    QLineEdit* txtdm3 = nullptr;
    QLineEdit* txtdm4 = nullptr;
    ListBox* List2 = nullptr;
    ListBox* List3 = nullptr;
    QPushButton* XXXXX = nullptr;
    QLineEdit* txtlist = nullptr;
    QLineEdit* txtlist1 = nullptr;
    QLineEdit* txtwpsl = nullptr;
    QLineEdit* txtwpsl1 = nullptr;
    QPushButton* cmdwpzj = nullptr;
    QPushButton* cmdwpxg = nullptr;

public slots:
    // Attaches and rebuilds the inventory view from the game.
    void RefreshInventory();

    void List1_Click();
    void List2_Click();
    void List2_Scroll();
    void List2_MouseMove();
    void cmdwpzj_Click();
    void cmdwpxg_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setInventoryTotal(int rows);

    Inventory inventory_;
};

} // namespace velmor

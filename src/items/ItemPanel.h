#pragma once
// The item editor, frame faewp: the catalogue, the inventory view, adding items and changing
// quantities.

#include "EditorFrame.h"

namespace mdlvr {
class GameLink;
}

namespace velmor {

class ItemPanel : public EditorFrame {
    Q_OBJECT
public:
    ItemPanel(mdlvr::GameLink& link, QWidget* parent);

    // Attaches and rebuilds the inventory view from the game.
    void RefreshInventory();

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

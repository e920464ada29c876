#include "ItemPanel.h"

#include "GameLink.h"
#include "StatusCaptions.h"

namespace velmor {

ItemPanel::ItemPanel(mdlvr::GameLink& link, QWidget* parent)
    : EditorFrame(QStringLiteral("faewp"), captions::ItemPanel, parent), link_(link) {}

void ItemPanel::RefreshInventory() {}

} // namespace velmor

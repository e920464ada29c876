#include "TeamPanel.h"

#include "GameLink.h"
#include "StatusCaptions.h"

namespace velmor {

TeamPanel::TeamPanel(mdlvr::GameLink& link, QWidget* parent)
    : EditorFrame(QStringLiteral("faedw"), captions::TeamPanel, parent), link_(link) {}

void TeamPanel::ReadTeamSlots() {}

int TeamPanel::selectedEntry(int) const { return -1; }

} // namespace velmor

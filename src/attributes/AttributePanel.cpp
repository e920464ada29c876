#include "AttributePanel.h"

#include "GameLink.h"
#include "StatusCaptions.h"

namespace velmor {

AttributePanel::AttributePanel(mdlvr::GameLink& link, QWidget* parent)
    : EditorFrame(QStringLiteral("faesx"), captions::AttributePanel, parent), link_(link) {}

void AttributePanel::ReadProtagonistAttributes() {}

void AttributePanel::setTeamLink(std::function<void()> readTeamSlots,
                                 std::function<int(int)> selectedEntry) {
    readTeamSlots_ = std::move(readTeamSlots);
    selectedEntry_ = std::move(selectedEntry);
}

void AttributePanel::StopMemberHoldTicks(int) {}

} // namespace velmor

#pragma once
// The attribute editor, frame faesx: the protagonist's and the party members' attributes,
// money and virtues, their saves and holds.

#include "EditorFrame.h"

#include <functional>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class AttributePanel : public EditorFrame {
    Q_OBJECT
public:
    AttributePanel(mdlvr::GameLink& link, QWidget* parent);

    // Attaches and fills the boxes with the protagonist's values.
    void ReadProtagonistAttributes();

    // The team editor's read-back and the selected entry of its list N (1..5); wired by the
    // window, so this panel does not depend on the team panel's widgets.
    void setTeamLink(std::function<void()> readTeamSlots, std::function<int(int)> selectedEntry);

public slots:
    // Stops the member hold ticks of slot `fromSlot` and of every later slot.
    void StopMemberHoldTicks(int fromSlot);

private:
    mdlvr::GameLink& link_;
    std::function<void()> readTeamSlots_;
    std::function<int(int)> selectedEntry_;
};

} // namespace velmor

#pragma once
// The team editor, frame faedw: the five member lists and the save of the team slots.

#include "EditorFrame.h"

namespace mdlvr {
class GameLink;
}

namespace velmor {

class TeamPanel : public EditorFrame {
    Q_OBJECT
public:
    TeamPanel(mdlvr::GameLink& link, QWidget* parent);

    // Reads the five slots through the latest attach and selects the matching entries.
    void ReadTeamSlots();
    // Selected entry of member list N (1..5): -1 for none, else 0..137.
    int selectedEntry(int slot) const;

signals:
    // A member list ended on the empty entry: the holds of `fromSlot` and later slots stop.
    void memberHoldsStopped(int fromSlot);

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

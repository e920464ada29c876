#pragma once
// What a member button needs of the team editor: the team read back from the game, then which
// character each of the five lists shows. The attribute panel knows no team widget; whoever
// builds the panels hands it this.

namespace velmor {

class TeamSelection {
public:
    virtual ~TeamSelection() = default;
    // Reads the five team slots through the latest attach into the lists.
    virtual void ReadTeamSlots() = 0;
    // The entry list N (1..5) shows: -1 for none, 0 for the empty entry, else a character.
    virtual int selectedEntry(int slot) const = 0;
};

} // namespace velmor

#include "TeamSlots.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "undo/WriteJournal.h"

namespace velmor {

namespace layout = mdlvr::layout;

std::array<std::uint8_t, TeamSlots::Slots> TeamSlots::ReadLowBytes() {
    std::array<std::uint8_t, Slots> low{};
    for (int n = 1; n <= Slots; ++n)
        low[static_cast<std::size_t>(n - 1)] =
            static_cast<std::uint8_t>(link_.ReadGameMemory(layout::TeamSlot(n), 1));
    return low;
}

bool TeamSlots::Attach() {
    return link_.AttachGame();
}

bool TeamSlots::Write(const Bytes& bytes, WriteJournal* journal) {
    if (!link_.AttachGame())
        return false;
    static const char* const labels[Slots] = {"队员一", "队员二", "队员三", "队员四", "队员五"};
    if (journal)
        for (int n = 1; n <= Slots; ++n)
            if (bytes[static_cast<std::size_t>(2 * n - 2)] ||
                bytes[static_cast<std::size_t>(2 * n - 1)])
                journal->Remember(layout::TeamSlot(n), 2, labels[n - 1]);
    bool allWritten = true;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (!bytes[k])
            continue;
        const layout::Address at = layout::TeamSlots + static_cast<layout::Address>(k);
        if (!link_.WriteGameMemory(at, *bytes[k], 1))
            allWritten = false;
        else if (journal)
            journal->Wrote(at, *bytes[k], 1);
    }
    return allWritten;
}

} // namespace velmor

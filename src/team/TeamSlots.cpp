#include "TeamSlots.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"

namespace velmor {

namespace layout = mdlvr::layout;

std::array<std::uint8_t, TeamSlots::Slots> TeamSlots::ReadLowBytes() {
    std::array<std::uint8_t, Slots> low{};
    for (int n = 1; n <= Slots; ++n)
        low[static_cast<std::size_t>(n - 1)] =
            static_cast<std::uint8_t>(link_.ReadGameMemory(layout::TeamSlot(n), 1));
    return low;
}

bool TeamSlots::Attach() { return link_.AttachGame(); }

bool TeamSlots::Write(const Bytes& bytes) {
    if (!link_.AttachGame())
        return false;
    bool allWritten = true;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] &&
            !link_.WriteGameMemory(layout::TeamSlots + static_cast<layout::Address>(k), *bytes[k], 1))
            allWritten = false;
    }
    return allWritten;
}

} // namespace velmor

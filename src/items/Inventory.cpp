#include "Inventory.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "undo/WriteJournal.h"

#include <algorithm>

namespace velmor {

namespace L = mdlvr::layout;

std::optional<std::vector<Inventory::Slot>> Inventory::Read() {
    if (!link_.AttachGame())
        return std::nullopt;
    return ReadAttached();
}

std::optional<std::vector<Inventory::Slot>> Inventory::ReadAttached() {
    const std::optional<std::uint32_t> count = link_.TryReadGameMemory(L::InvCount, 2);
    if (!count)
        return std::nullopt;
    const auto n = static_cast<std::size_t>(
        std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(L::InventoryCapacity)));
    std::vector<std::uint8_t> codes(2 * n);
    std::vector<std::uint8_t> quantities(codes.size());
    // One call per array instead of three per slot: the same bytes, and one snapshot.
    if (!link_.ReadGameBlock(L::InvCodeB, codes) || !link_.ReadGameBlock(L::InvQty, quantities))
        return std::nullopt;
    std::vector<Slot> slots(n);
    for (std::size_t i = 0; i < n; ++i)
        slots[i] = {codes[2 * i], codes[2 * i + 1], quantities[2 * i]};
    return slots;
}

Inventory::AddRoom Inventory::AddableCount() {
    using O = AddRoom::Outcome;
    if (!link_.AttachGame())
        return {O::NotReached};
    const std::optional<std::uint32_t> n = link_.TryReadGameMemory(L::InvCount, 2);
    if (!n)
        return {O::NotReached};
    if (*n >= static_cast<std::uint32_t>(L::InventoryAddLimit))
        return {O::Full, *n};
    return {O::Room, *n};
}

bool Inventory::Append(std::uint32_t n, const std::array<std::uint8_t, 4>& code,
                       std::uint8_t quantity, WriteJournal* journal) {
    const int slot = static_cast<int>(n);
    const L::Address codeA = L::InventorySlot(L::InvCodeA, slot);
    const L::Address codeB = L::InventorySlot(L::InvCodeB, slot);
    const L::Address qty = L::InventorySlot(L::InvQty, slot);
    if (journal) {
        journal->allOrNothing = true;
        journal->Remember(codeA, 2, "物品代码");
        journal->Remember(codeB, 2, "物品代码");
        journal->Remember(qty, 1, "数量");
        journal->Known(L::InvCount, n, 2, "包裹物品数");
    }
    auto write = [&](L::Address address, std::uint32_t value, int size) {
        const bool ok = link_.WriteGameMemory(address, value, size);
        if (ok && journal)
            journal->Wrote(address, value, size);
        return ok;
    };
    return write(codeA, code[0], 1) && write(codeA + 1, code[1], 1) && write(codeB, code[2], 1) &&
           write(codeB + 1, code[3], 1) && write(qty, quantity, 1) && write(L::InvCount, n + 1, 2);
}

std::optional<std::uint8_t> Inventory::Quantity(int k) {
    if (!link_.AttachGame())
        return std::nullopt;
    const auto q = link_.TryReadGameMemory(L::InventorySlot(L::InvQty, k), 1);
    if (!q)
        return std::nullopt;
    return static_cast<std::uint8_t>(*q);
}

bool Inventory::Attach() {
    return link_.AttachGame();
}

bool Inventory::SetQuantity(int k, std::uint8_t quantity, WriteJournal* journal) {
    const L::Address qty = L::InventorySlot(L::InvQty, k);
    if (journal)
        journal->Remember(qty, 1, "数量");
    const bool ok = link_.WriteGameMemory(qty, quantity, 1);
    if (ok && journal)
        journal->Wrote(qty, quantity, 1);
    return ok;
}

} // namespace velmor

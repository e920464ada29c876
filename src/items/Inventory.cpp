#include "Inventory.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"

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
                       std::uint8_t quantity) {
    const int slot = static_cast<int>(n);
    return link_.WriteGameMemory(L::InventorySlot(L::InvCodeA, slot), code[0], 1) &&
           link_.WriteGameMemory(L::InventorySlot(L::InvCodeA, slot) + 1, code[1], 1) &&
           link_.WriteGameMemory(L::InventorySlot(L::InvCodeB, slot), code[2], 1) &&
           link_.WriteGameMemory(L::InventorySlot(L::InvCodeB, slot) + 1, code[3], 1) &&
           link_.WriteGameMemory(L::InventorySlot(L::InvQty, slot), quantity, 1) &&
           link_.WriteGameMemory(L::InvCount, n + 1, 2);
}

std::optional<std::uint8_t> Inventory::Quantity(int k) {
    if (!link_.AttachGame())
        return std::nullopt;
    const auto q = link_.TryReadGameMemory(L::InventorySlot(L::InvQty, k), 1);
    if (!q)
        return std::nullopt;
    return static_cast<std::uint8_t>(*q);
}

bool Inventory::Attach() { return link_.AttachGame(); }

bool Inventory::SetQuantity(int k, std::uint8_t quantity) {
    return link_.WriteGameMemory(L::InventorySlot(L::InvQty, k), quantity, 1);
}

} // namespace velmor

#pragma once
// Where the game keeps what the editors change. Every address is a constant or a constant
// plus a slot or record offset; nothing is searched for at run time.

#include <cstddef>
#include <cstdint>

namespace mdlvr::layout {

using Address = std::uint32_t;

// Party block: money, the four virtues and the five team slots.
inline constexpr Address PartyBlock = 0x756882;
inline constexpr Address Money = PartyBlock + 0x00;
inline constexpr Address Wisdom = PartyBlock + 0x02;
inline constexpr Address Benevolence = PartyBlock + 0x04;
inline constexpr Address Courage = PartyBlock + 0x06;
inline constexpr Address Medicine = PartyBlock + 0x08;
inline constexpr Address TeamSlots = PartyBlock + 0x0C;
inline constexpr int TeamSlotCount = 5;
inline constexpr std::uint16_t EmptyTeamSlot = 0xFFFF;

// Slot k (1..5) of TeamSlots, low byte first.
constexpr Address TeamSlot(int k) {
    return TeamSlots + 2u * static_cast<Address>(k - 1);
}

// Inventory block: the slot count and three parallel arrays of two bytes per slot.
inline constexpr Address InventoryBlock = 0x7570A8;
inline constexpr Address InvCount = InventoryBlock + 0x000;
inline constexpr Address InvCodeA = InventoryBlock + 0x002;
inline constexpr Address InvCodeB = InventoryBlock + 0x4B2;
inline constexpr Address InvQty = InventoryBlock + 0x962;
inline constexpr int InventoryCapacity = 600;
inline constexpr int InventoryAddLimit = 333;

// Slot n (0..599) of an inventory array; its high byte is one further.
constexpr Address InventorySlot(Address array, int n) {
    return array + 2u * static_cast<Address>(n);
}

// Character records: one 1054-byte record per character id, record 0 being the protagonist.
inline constexpr Address CharacterRecord = 0x757F04;
inline constexpr Address CharacterRecordStride = 1054;
inline constexpr int LastCharacterId = 150;

// Whether character id `id` (a team slot's low byte, or the whole slot) names a record.
constexpr bool NamesRecord(std::uint32_t id) {
    return id >= 1 && id <= LastCharacterId;
}

// Offsets of the record's fields from the record's start (its Soul field).
enum class Field : Address {
    Soul = 0x00,
    BeastEssence = 0x02,
    LifeCur = 0x0E,
    PowerCur = 0x10,
    LifeCur2 = 0x12,
    LifeMax = 0x14,
    PowerCur2 = 0x16,
    PowerMax = 0x18,
    Attack = 0x1A,
    Attack2 = 0x1C,
    Defense = 0x1E,
    Defense2 = 0x20,
    Hit = 0x22,
    Hit2 = 0x24,
    Dodge = 0x26,
    Dodge2 = 0x28,
    Speed = 0x2A,
    Speed2 = 0x2C,
    Luck = 0x2E,
    Luck2 = 0x30,
    Move = 0x32,
    Move2 = 0x34,
    Insight = 0x36,
    Insight2 = 0x38,
    Skills = 0x42,
};

// Field f of character record n (0 = protagonist, 1..150 = party members by id).
constexpr Address RecordField(int n, Field f) {
    return CharacterRecord + static_cast<Address>(f) +
           static_cast<Address>(n) * CharacterRecordStride;
}

// The three regions the program may touch, inclusive of their last byte. The party block ends
// with the high byte of team slot 5; the character region ends with record 150's Skills.
struct Region {
    Address first;
    Address last;
};
inline constexpr Region PartyRegion{PartyBlock, TeamSlot(5) + 1};
inline constexpr Region InventoryRegion{InventoryBlock,
                                        InventorySlot(InvQty, InventoryCapacity - 1) + 1};
inline constexpr Region CharacterRegion{CharacterRecord,
                                        RecordField(LastCharacterId, Field::Skills) + 1};
inline constexpr Region Regions[] = {PartyRegion, InventoryRegion, CharacterRegion};

// True when the n bytes starting at address lie wholly inside one region.
constexpr bool InsideRegions(Address address, std::size_t n) {
    if (n == 0)
        return false;
    for (const Region& r : Regions) {
        if (address >= r.first && address <= r.last &&
            n - 1 <= static_cast<std::size_t>(r.last - address))
            return true;
    }
    return false;
}

static_assert(PartyRegion.last == 0x756897);
static_assert(InventoryRegion.last == 0x757EB9);
static_assert(CharacterRegion.last == 0x77E8DB);

} // namespace mdlvr::layout

#pragma once
// Where the stand-in game keeps its save game: the game's own map of its memory. It is the
// game's, not the editor's: the editor has its own copy of these addresses, and the end-to-end
// tests look here to see whether the editor wrote where the game reads. Nothing here may be
// taken from the editor's sources, or a wrong address there would be copied into the game too.

#include <cstdint>
#include <string_view>

namespace tks::game {

// Party block: money and the four virtues, then two unused bytes, then the five team slots.
inline constexpr std::uint32_t Money = 0x756882;
inline constexpr std::uint32_t Wisdom = 0x756884;
inline constexpr std::uint32_t Benevolence = 0x756886;
inline constexpr std::uint32_t Courage = 0x756888;
inline constexpr std::uint32_t Medicine = 0x75688A;
inline constexpr std::uint32_t FirstTeamSlot = 0x75688E;
inline constexpr int TeamSlots = 5;
inline constexpr std::uint16_t NoMember = 0xFFFF;
inline constexpr std::uint32_t PartyFirst = 0x756882;
inline constexpr std::uint32_t PartyLast = 0x756897; // high byte of team slot 5

// Team slot k, 1..5.
constexpr std::uint32_t TeamSlot(int k) {
    return FirstTeamSlot + 2u * std::uint32_t(k - 1);
}

// Inventory: the count, then three arrays of 600 two-byte slots: code bytes 1-2, code bytes 3-4
// and the quantity (its low byte).
inline constexpr std::uint32_t InvCount = 0x7570A8;
inline constexpr std::uint32_t FirstCodeA = 0x7570AA;
inline constexpr std::uint32_t FirstCodeB = 0x75755A;
inline constexpr std::uint32_t FirstQuantity = 0x757A0A;
inline constexpr int InventorySlots = 600;
inline constexpr std::uint32_t InventoryFirst = 0x7570A8;
inline constexpr std::uint32_t InventoryLast = 0x757EB9; // high byte of quantity slot 599

constexpr std::uint32_t CodeA(int n) {
    return FirstCodeA + 2u * std::uint32_t(n);
}
constexpr std::uint32_t CodeB(int n) {
    return FirstCodeB + 2u * std::uint32_t(n);
}
constexpr std::uint32_t Quantity(int n) {
    return FirstQuantity + 2u * std::uint32_t(n);
}

// Characters: record 0 is the hero, records 1..150 the other characters by id, 0x41E bytes each.
inline constexpr std::uint32_t FirstRecord = 0x757F04;
inline constexpr std::uint32_t RecordBytes = 0x41E;
inline constexpr int LastRecord = 150;
inline constexpr std::uint32_t RecordsLast = 0x77E8DB; // high byte of record 150's skills

// Where a field sits inside a record.
namespace rec {
inline constexpr std::uint32_t Soul = 0x00, Beast = 0x02;
inline constexpr std::uint32_t Life = 0x0E, Power = 0x10, Life2 = 0x12, LifeMax = 0x14;
inline constexpr std::uint32_t Power2 = 0x16, PowerMax = 0x18;
inline constexpr std::uint32_t Attack = 0x1A, Attack2 = 0x1C, Defense = 0x1E, Defense2 = 0x20;
inline constexpr std::uint32_t Hit = 0x22, Hit2 = 0x24, Dodge = 0x26, Dodge2 = 0x28;
inline constexpr std::uint32_t Speed = 0x2A, Speed2 = 0x2C, Luck = 0x2E, Luck2 = 0x30;
inline constexpr std::uint32_t Move = 0x32, Move2 = 0x34, Insight = 0x36, Insight2 = 0x38;
inline constexpr std::uint32_t Skills = 0x42;
} // namespace rec

// A field of record n (0 the hero).
constexpr std::uint32_t Record(int n, std::uint32_t offset) {
    return FirstRecord + std::uint32_t(n) * RecordBytes + offset;
}

// True when the n bytes at address lie in one of the three blocks the game keeps its save in.
constexpr bool InSaveGame(std::uint32_t address, std::uint32_t n) {
    if (n == 0)
        return false;
    const std::uint32_t blocks[][2] = {
        {PartyFirst, PartyLast}, {InventoryFirst, InventoryLast}, {FirstRecord, RecordsLast}};
    for (const auto& b : blocks)
        if (address >= b[0] && address <= b[1] && n - 1 <= b[1] - address)
            return true;
    return false;
}

// The game's fields by the names its protocol knows them by ("field NAME [N]"), two bytes each.
enum class Kind { Party, TeamSlot, Inventory, Record };
struct NamedField {
    std::string_view name;
    Kind kind;
    std::uint32_t where; // address of a party field, first slot of an array, or record offset
};
inline constexpr NamedField Fields[] = {
    {"money", Kind::Party, Money},
    {"wisdom", Kind::Party, Wisdom},
    {"benevolence", Kind::Party, Benevolence},
    {"courage", Kind::Party, Courage},
    {"medicine", Kind::Party, Medicine},
    {"invcount", Kind::Party, InvCount},
    {"team", Kind::TeamSlot, FirstTeamSlot},
    {"codea", Kind::Inventory, FirstCodeA},
    {"codeb", Kind::Inventory, FirstCodeB},
    {"qty", Kind::Inventory, FirstQuantity},
    {"soul", Kind::Record, rec::Soul},
    {"beast", Kind::Record, rec::Beast},
    {"life", Kind::Record, rec::Life},
    {"power", Kind::Record, rec::Power},
    {"life2", Kind::Record, rec::Life2},
    {"lifemax", Kind::Record, rec::LifeMax},
    {"power2", Kind::Record, rec::Power2},
    {"powermax", Kind::Record, rec::PowerMax},
    {"attack", Kind::Record, rec::Attack},
    {"attack2", Kind::Record, rec::Attack2},
    {"defense", Kind::Record, rec::Defense},
    {"defense2", Kind::Record, rec::Defense2},
    {"hit", Kind::Record, rec::Hit},
    {"hit2", Kind::Record, rec::Hit2},
    {"dodge", Kind::Record, rec::Dodge},
    {"dodge2", Kind::Record, rec::Dodge2},
    {"speed", Kind::Record, rec::Speed},
    {"speed2", Kind::Record, rec::Speed2},
    {"luck", Kind::Record, rec::Luck},
    {"luck2", Kind::Record, rec::Luck2},
    {"move", Kind::Record, rec::Move},
    {"move2", Kind::Record, rec::Move2},
    {"insight", Kind::Record, rec::Insight},
    {"insight2", Kind::Record, rec::Insight2},
    {"skills", Kind::Record, rec::Skills},
};

// The blocks' ends, worked out from the fields, agree with the ends written above.
static_assert(TeamSlot(TeamSlots) + 1 == PartyLast);
static_assert(Quantity(InventorySlots - 1) + 1 == InventoryLast);
static_assert(Record(LastRecord, rec::Skills) + 1 == RecordsLast);
static_assert(InventoryLast < FirstRecord);

} // namespace tks::game

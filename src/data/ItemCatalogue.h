#pragma once
// The built-in table of the 334 items the item editor can put into the game's inventory, and
// the way back from a slot's code to the item.
//
// Code bytes 1 and 2 go into a slot's InvCodeA pair, bytes 3 and 4 into its InvCodeB pair. The
// InvCodeB pair alone identifies the item: read as a little-endian number it rises strictly
// with the index, so the backward lookup is a binary search.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmor {

struct ItemEntry {
    std::string_view name; // UTF-8
    std::array<std::uint8_t, 4> code;

    // Code bytes 3 and 4 as the game stores them in InvCodeB: low byte first.
    constexpr std::uint16_t key() const {
        return static_cast<std::uint16_t>(code[2] | (code[3] << 8));
    }
};

class ItemCatalogue {
public:
    static constexpr int Count = 334;
    static constexpr int LastIndex = Count - 1;

    // The whole table, in the order the catalogue list shows it.
    static std::span<const ItemEntry, Count> Entries();
    // Entry index (0..LastIndex).
    static const ItemEntry& Entry(int index);
    // The index of the entry whose code bytes 3 and 4 are low and high; none when no item has
    // that code.
    static std::optional<int> FindByCode(std::uint8_t low, std::uint8_t high);
};

} // namespace velmor

#pragma once
// The characters a team slot can be set to: one table of 138 entries serves all five member
// lists (its index is the list position) and the read-back of the slots (by id low byte).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

namespace velmor {

struct CharacterEntry {
    const char* name;  // UTF-8, shown as it stands
    std::uint8_t low;  // the slot's first byte
    std::uint8_t high; // the slot's second byte
};

class CharacterCatalogue {
public:
    static constexpr int Count = 138;
    // Entry 0, "空": the empty slot 0xFFFF.
    static constexpr int EmptyEntry = 0;

    struct Bytes {
        std::uint8_t low;
        std::uint8_t high;
        bool operator==(const Bytes&) const = default;
    };

    static std::span<const CharacterEntry> Entries();
    // The two slot bytes of entry `index`; none outside 0..137 (a list with nothing selected).
    static std::optional<Bytes> Forward(int index);
    // The entry whose id has this low byte; none for 0, 31-35 and 143-254.
    static std::optional<int> Backward(std::uint8_t low);
    static QString Name(int index);
    // All names in index order, entry 0 first.
    static QStringList Names();
};

} // namespace velmor

#pragma once
// The attribute editor's game side: what its boxes show of the protagonist and of a team
// member, and the seven direct fields its saves write, in the game's order. No widget.

#include <array>
#include <cstdint>
#include <optional>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class CharacterRecord {
public:
    static constexpr int HeldFields = 13;
    static constexpr int DirectFields = 7;
    // The held boxes' values, in column order 1..13.
    using Held = std::array<std::uint32_t, HeldFields>;
    // The direct boxes' values: money, wisdom, benevolence, courage, medicine, then the
    // protagonist's soul and beast essence (whoever the panel shows).
    using Direct = std::array<std::uint32_t, DirectFields>;
    struct Protagonist {
        Held held;
        Direct direct;
    };

    explicit CharacterRecord(mdlvr::GameLink& link) : link_(link) {}

    // Attaches, then reads the protagonist's skills (3 bytes), the other twelve shown fields
    // (the first word of each combat pair) and the seven direct fields. Nothing when the attach
    // or any read fails: a caller that shows only a whole result never shows a 0 the game never
    // held.
    std::optional<Protagonist> ReadProtagonist();
    // Through the latest attach: slot N's low byte, then the thirteen shown fields of the record
    // it names (the second word of each combat pair). Nothing when the byte names no record or
    // any read fails.
    std::optional<Held> ReadMember(int slot);

    bool Attach();
    // Writes each direct field that has a value, in order; a field without one is left alone.
    // False when the game refused any write (the later ones are still written).
    bool WriteDirect(const std::array<std::optional<std::int32_t>, DirectFields>& values);

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

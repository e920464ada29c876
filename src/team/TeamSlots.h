#pragma once
// The team editor's game side: the five team slots, read by their low bytes and written byte by
// byte. No widget.

#include "link/MemoryLayout.h"

#include <array>
#include <cstdint>
#include <optional>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class WriteJournal;

class TeamSlots {
public:
    static constexpr int Slots = mdlvr::layout::TeamSlotCount;
    // Byte k (0..9) of the slot area: slot k/2 + 1's low byte at even k, its high byte at odd k.
    using Bytes = std::array<std::optional<std::uint8_t>, 2 * Slots>;

    explicit TeamSlots(mdlvr::GameLink& link) : link_(link) {}

    // Through the latest attach: the low byte of slots 1..5, all five read before the caller
    // changes anything (a failed read gives 0, which names no character).
    std::array<std::uint8_t, Slots> ReadLowBytes();
    bool Attach();
    // Attaches, then writes every byte that has a value, in order. False when the attach fails
    // or the game refused any write (the later bytes are still written).
    // With a journal, each slot to be written is read into it after the attach (both bytes, one
    // read a slot), all before the first write, and each write the game took is noted.
    bool Write(const Bytes& bytes, WriteJournal* journal = nullptr);

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

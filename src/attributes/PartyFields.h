#pragma once
// The seven fields every attribute save writes directly, whoever the panel shows: the party's
// money and four virtues, and the protagonist's soul and beast essence. No widget.

#include <array>
#include <cstdint>
#include <optional>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class WriteJournal;

class PartyFields {
public:
    // Field k (1..7): money, wisdom, benevolence, courage, medicine, soul, beast essence; the
    // direct boxes' order and the order of the writes.
    static constexpr int Count = 7;
    using Values = std::array<std::uint32_t, Count>;
    // The 16 bits to write into field k, or nothing to leave it alone.
    using Writes = std::array<std::optional<std::uint16_t>, Count>;
    // Which fields the game refused.
    using Refused = std::array<bool, Count>;

    explicit PartyFields(mdlvr::GameLink& link) : link_(link) {}

    bool Attach();
    // Through the latest attach, all seven in order. Nothing when any read fails.
    std::optional<Values> Read();
    // Writes each field that has a value, in order; a refusal does not stop the later ones.
    // With a journal, each of those fields is read into it first, all before the first write,
    // and each write the game took is noted.
    Refused Write(const Writes& writes, WriteJournal* journal = nullptr);

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

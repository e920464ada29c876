#include "CharacterRecord.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"

namespace velmor {

using mdlvr::layout::Field;
using mdlvr::layout::RecordField;

namespace {

// What the protagonist's read puts into the held boxes, in column order 1..13.
constexpr std::array<Field, 13> ProtagonistShownFields{
    Field::LifeCur, Field::LifeMax, Field::PowerCur, Field::PowerMax, Field::Attack,
    Field::Defense, Field::Hit,     Field::Dodge,    Field::Speed,    Field::Luck,
    Field::Move,    Field::Insight, Field::Skills};
// A member's panel shows the second word of each combat pair.
constexpr std::array<Field, 13> MemberShownFields{
    Field::LifeCur, Field::LifeMax, Field::PowerCur, Field::PowerMax, Field::Attack2,
    Field::Defense2, Field::Hit2,   Field::Dodge2,   Field::Speed2,   Field::Luck2,
    Field::Move2,   Field::Insight2, Field::Skills};

// The direct fields, in the order of the direct boxes and of the save's writes. Soul and beast
// essence are always the protagonist's, whoever the panel shows.
constexpr std::array<mdlvr::layout::Address, CharacterRecord::DirectFields> DirectAddresses{
    mdlvr::layout::Money,       mdlvr::layout::Wisdom,
    mdlvr::layout::Benevolence, mdlvr::layout::Courage,
    mdlvr::layout::Medicine,    RecordField(0, Field::Soul),
    RecordField(0, Field::BeastEssence)};

bool NamesRecord(std::uint32_t id) { return id >= 1 && id <= mdlvr::layout::LastCharacterId; }

} // namespace

std::optional<CharacterRecord::Protagonist> CharacterRecord::ReadProtagonist() {
    if (!link_.AttachGame())
        return std::nullopt;
    Protagonist p{};
    // Skills (three bytes) first, then the twelve two-byte fields.
    const auto skills = link_.TryReadGameMemory(RecordField(0, Field::Skills), 3);
    if (!skills)
        return std::nullopt;
    p.held[12] = *skills;
    for (std::size_t j = 0; j < 12; ++j) {
        const auto v = link_.TryReadGameMemory(RecordField(0, ProtagonistShownFields[j]), 2);
        if (!v)
            return std::nullopt;
        p.held[j] = *v;
    }
    for (std::size_t k = 0; k < p.direct.size(); ++k) {
        const auto v = link_.TryReadGameMemory(DirectAddresses[k], 2);
        if (!v)
            return std::nullopt;
        p.direct[k] = *v;
    }
    return p;
}

std::optional<CharacterRecord::Held> CharacterRecord::ReadMember(int slot) {
    const std::uint32_t id = link_.ReadGameMemory(mdlvr::layout::TeamSlot(slot), 1);
    if (!NamesRecord(id))
        return std::nullopt;
    Held held{};
    for (std::size_t j = 0; j < held.size(); ++j) {
        const auto v =
            link_.TryReadGameMemory(RecordField(static_cast<int>(id), MemberShownFields[j]), 2);
        if (!v)
            return std::nullopt;
        held[j] = *v;
    }
    return held;
}

bool CharacterRecord::Attach() { return link_.AttachGame(); }

bool CharacterRecord::WriteDirect(
    const std::array<std::optional<std::int32_t>, DirectFields>& values) {
    bool refused = false;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] &&
            !link_.WriteGameMemory(DirectAddresses[k], static_cast<std::uint32_t>(*values[k]), 2))
            refused = true;
    }
    return !refused;
}

} // namespace velmor

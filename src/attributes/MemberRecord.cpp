/*
 * Follows a team slot to the character record it names at this moment and copies that record's
 * shown fields, giving up at the first failed read.
 */
#include "MemberRecord.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"

namespace velmor {

using mdlvr::layout::Field;
using mdlvr::layout::RecordField;

namespace {

// Columns 1..13: a member's panel shows the second word of each combat pair.
constexpr std::array<Field, HeldValues::Columns> Shown{
    Field::LifeCur,  Field::LifeMax,  Field::PowerCur, Field::PowerMax, Field::Attack2,
    Field::Defense2, Field::Hit2,     Field::Dodge2,   Field::Speed2,   Field::Luck2,
    Field::Move2,    Field::Insight2, Field::Skills};

} // namespace

std::optional<ShownFields> MemberRecord::Read(int slot) {
    const std::uint32_t id = link_.ReadGameMemory(mdlvr::layout::TeamSlot(slot), 1);
    // The byte is checked before it goes into RecordField, so no address is formed from an id
    // without a record.
    if (!mdlvr::layout::NamesRecord(id))
        return std::nullopt;
    ShownFields shown{};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Index i is column i + 1: with id 7 in the slot, i = 4 reads Attack2 of record 7.
        const auto v = link_.TryReadGameMemory(RecordField(static_cast<int>(id), Shown[i]), 2);
        if (!v)
            return std::nullopt;
        shown[i] = *v;
    }
    return shown;
}

} // namespace velmor

/*
 * Reads record 0 into column order and returns it only when every read succeeded.
 */
#include "ProtagonistRecord.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"

namespace velmor {

using mdlvr::layout::Field;
using mdlvr::layout::RecordField;

namespace {

// Columns 1..12; Skills, column 13, is read first and wider.
constexpr std::array<Field, 12> FirstTwelve{Field::LifeCur,  Field::LifeMax, Field::PowerCur,
                                            Field::PowerMax, Field::Attack,  Field::Defense,
                                            Field::Hit,      Field::Dodge,   Field::Speed,
                                            Field::Luck,     Field::Move,    Field::Insight};

} // namespace

std::optional<ShownFields> ProtagonistRecord::ReadShown() {
    // The attach happens here, while MemberRecord::Read relies on one made earlier.
    if (!link_.AttachGame())
        return std::nullopt;
    ShownFields shown{};
    const auto skills = link_.TryReadGameMemory(RecordField(0, Field::Skills), 3);
    if (!skills)
        return std::nullopt;
    // Three bytes can hold more than 65535, so this element may not fit in 16 bits as the others
    // do.
    shown[HeldValues::Columns - 1] = *skills;
    // Fills indexes 0 to 11 and leaves index 12, the skills, as set above; i = 4 reads Attack,
    // where a member's read takes Attack2.
    for (std::size_t i = 0; i < FirstTwelve.size(); ++i) {
        const auto v = link_.TryReadGameMemory(RecordField(0, FirstTwelve[i]), 2);
        if (!v)
            return std::nullopt;
        shown[i] = *v;
    }
    return shown;
}

} // namespace velmor

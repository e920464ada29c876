#include "PartyFields.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "undo/WriteJournal.h"

namespace velmor {

namespace layout = mdlvr::layout;

namespace {

constexpr std::array<layout::Address, PartyFields::Count> Addresses{
    layout::Money,
    layout::Wisdom,
    layout::Benevolence,
    layout::Courage,
    layout::Medicine,
    layout::RecordField(0, layout::Field::Soul),
    layout::RecordField(0, layout::Field::BeastEssence)};

// The boxes' labels, which an undo names.
constexpr std::array<const char*, PartyFields::Count> Labels{"金钱", "智慧", "仁德", "勇气",
                                                             "医术", "灵魂", "兽元"};

} // namespace

bool PartyFields::Attach() {
    return link_.AttachGame();
}

std::optional<PartyFields::Values> PartyFields::Read() {
    Values values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto v = link_.TryReadGameMemory(Addresses[k], 2);
        if (!v)
            return std::nullopt;
        values[k] = *v;
    }
    return values;
}

PartyFields::Refused PartyFields::Write(const Writes& writes, WriteJournal* journal) {
    if (journal)
        for (std::size_t k = 0; k < writes.size(); ++k)
            if (writes[k])
                journal->Remember(Addresses[k], 2, Labels[k]);
    Refused refused{};
    for (std::size_t k = 0; k < writes.size(); ++k) {
        if (!writes[k])
            continue;
        refused[k] = !link_.WriteGameMemory(Addresses[k], *writes[k], 2);
        if (journal && !refused[k])
            journal->Wrote(Addresses[k], *writes[k], 2);
    }
    return refused;
}

} // namespace velmor

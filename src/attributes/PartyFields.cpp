/*
 * Moves seven two-byte game fields through one fixed address table, so index k means the same
 * field in the values, the writes, the refusals and the labels. Read and Write do not attach by
 * themselves, so Attach has to succeed first. Write packs the chosen fields together, sends them
 * in one call and carries each result back to its own k.
 */
#include "PartyFields.h"

#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "undo/WriteJournal.h"

#include <span>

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
    // The save's writes are one operation, in the boxes' order.
    std::array<mdlvr::FieldWrite, Count> fields{};
    // Entry i keeps the k of the i-th packed write: with values only for k = 1 and k = 5, n ends
    // at 2 and box starts 1, 5.
    std::array<std::size_t, Count> box{};
    std::size_t n = 0;
    for (std::size_t k = 0; k < writes.size(); ++k)
        if (writes[k]) {
            fields[n] = {Addresses[k], *writes[k], 2};
            box[n++] = k;
        }
    std::array<bool, Count> written{};
    link_.WriteGameFields(std::span(fields.data(), n), std::span(written.data(), n));
    // A field without a value stays false, so false alone does not mean that it was written.
    Refused refused{};
    for (std::size_t i = 0; i < n; ++i) {
        refused[box[i]] = !written[i];
        if (journal && written[i])
            journal->Wrote(fields[i].address, fields[i].value, 2);
    }
    return refused;
}

} // namespace velmor

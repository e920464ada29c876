#include "UndoHistory.h"

#include <algorithm>
#include <utility>

namespace velmor {

void UndoHistory::Keep(const WriteJournal& journal) {
    if (!journal.undoable())
        return;
    if (!operations_.empty() && !(operations_.back().game == journal.game()))
        operations_.clear();
    Operation op{journal.operation(), journal.game(), {}, journal.hold, journal.allOrNothing};
    for (const WriteJournal::Field& f : journal.fields())
        if (f.anyWritten())
            op.fields.push_back(f);
    operations_.push_back(std::move(op));
    while (operations_.size() > Limit)
        operations_.pop_front();
}

namespace {

// Writes back the bytes of `f` the operation wrote, one call per run of neighbouring bytes (at
// most four, the widest write of the link). False when the game refused any of them; `anyWritten`
// is set when the game took one.
bool PutBack(mdlvr::GameLink& link, const WriteJournal::Field& f, bool& anyWritten) {
    bool ok = true;
    std::size_t i = 0;
    while (i < f.before.size()) {
        if (!f.written[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        std::uint32_t value = 0;
        while (end < f.before.size() && f.written[end] && end - i < 4) {
            value |= static_cast<std::uint32_t>(f.before[end]) << (8 * (end - i));
            ++end;
        }
        const bool written = link.WriteGameMemory(f.address + static_cast<std::uint32_t>(i), value,
                                                  static_cast<int>(end - i));
        anyWritten = anyWritten || written;
        ok = written && ok;
        i = end;
    }
    return ok;
}

} // namespace

UndoHistory::Outcome UndoHistory::UndoNewest(mdlvr::GameLink& link) {
    using Kind = Outcome::Kind;
    Outcome out;
    if (operations_.empty())
        return out;
    if (!link.AttachGame()) {
        out.kind = Kind::NotReached;
        return out;
    }
    Operation op = std::move(operations_.back());
    operations_.pop_back();
    out.operation = op.name;
    out.hold = op.hold;
    if (!(link.attachedGame() == op.game)) {
        operations_.clear();
        out.kind = Kind::OtherGame;
        return out;
    }
    // Every field is looked at before the first write: what the game holds now decides alone.
    std::vector<const WriteJournal::Field*> toPutBack;
    for (auto it = op.fields.rbegin(); it != op.fields.rend(); ++it) {
        const WriteJournal::Field& f = *it;
        std::vector<std::uint8_t> now(f.before.size());
        if (!link.ReadGameBlock(f.address, now)) {
            out.refused.push_back(f.label);
            continue;
        }
        bool unchanged = true;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (f.written[i] && now[i] != f.after[i])
                unchanged = false;
        if (unchanged)
            toPutBack.push_back(&f);
        else
            out.changedByGame.push_back(f.label);
    }
    if (op.allOrNothing && (!out.changedByGame.empty() || !out.refused.empty()))
        toPutBack.clear();
    std::size_t putBack = 0;
    bool anyWritten = false;
    for (const WriteJournal::Field* f : toPutBack) {
        if (PutBack(link, *f, anyWritten))
            ++putBack;
        else
            out.refused.push_back(f->label);
    }
    // Named as the operation wrote them (金钱 before 智慧), not in the order they were put back.
    std::reverse(out.changedByGame.begin(), out.changedByGame.end());
    std::reverse(out.refused.begin(), out.refused.end());
    if (!anyWritten && out.changedByGame.empty()) {
        // Refused alone, with not a byte written: the game still holds what the operation wrote,
        // so the undo can be tried again once the game lets it.
        operations_.push_back(std::move(op));
        out.kind = Kind::Refused;
        return out;
    }
    if (putBack == op.fields.size())
        out.kind = Kind::Undone;
    else
        out.kind = putBack > 0 ? Kind::PartlyUndone : Kind::NoneUndone;
    return out;
}

} // namespace velmor

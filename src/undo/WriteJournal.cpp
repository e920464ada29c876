/*
 * Records which bytes one operation overwrites, with their values before and after, so that
 * UndoHistory can compare and restore them. Remember or Known enters a field, then Wrote marks its
 * written bytes; a write outside the entered fields leaves no trace. Once complete_ is false,
 * nothing here resets it.
 */
#include "WriteJournal.h"

#include <algorithm>

namespace velmor {

bool WriteJournal::Field::anyWritten() const {
    return std::find(written.begin(), written.end(), true) != written.end();
}

WriteJournal::WriteJournal(mdlvr::GameLink& link, std::string operation)
    : link_(link), operation_(std::move(operation)) {}

// The identity is asked for until one is known, then kept, tying the journal to one run.
bool WriteJournal::knowGame() {
    if (fields_.empty() && game_.pid == 0) {
        game_ = link_.attachedGame();
        // Without a game attached there is nothing to put back, nor a run to put it back into.
        if (game_.pid == 0)
            complete_ = false;
    }
    return complete_;
}

// Must run before the write, since the bytes read here become `before`.
void WriteJournal::Remember(std::uint32_t address, int size, std::string label) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(size, 0)));
    if (!knowGame() || !link_.ReadGameBlock(address, bytes)) {
        complete_ = false;
        return;
    }
    fields_.push_back(
        {address, std::move(label), bytes, bytes, std::vector<bool>(bytes.size(), false)});
}

void WriteJournal::Known(std::uint32_t address, std::uint32_t value, int size, std::string label) {
    if (!knowGame())
        return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(size, 0)));
    // Lowest byte first, as PutBack reassembles them: 0x0102 in two bytes gives 02, 01.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    fields_.push_back(
        {address, std::move(label), bytes, bytes, std::vector<bool>(bytes.size(), false)});
}

void WriteJournal::Wrote(std::uint32_t address, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(i);
        // Matching byte by byte lets one write span neighbouring fields; rewriting a byte updates
        // `after` but never `before`.
        for (Field& f : fields_) {
            if (at < f.address || at >= f.address + f.before.size())
                continue;
            const std::size_t k = at - f.address;
            f.after[k] = static_cast<std::uint8_t>(value >> (8 * i));
            f.written[k] = true;
        }
    }
}

bool WriteJournal::anyWritten() const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [](const Field& f) { return f.anyWritten(); });
}

} // namespace velmor

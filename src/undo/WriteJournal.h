#pragma once
// What one write operation of an editor overwrote in the game: for each field it is about to
// write, the bytes the game held there (read in the same attach, before the operation's first
// write) and then the bytes it wrote. Kept in memory only. No widget, no Qt.

#include "link/GameLink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor {

class WriteJournal {
public:
    struct Field {
        std::uint32_t address = 0;
        std::string label; // the player's name of the field, UTF-8 ("金钱", "队员一" …)
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
        std::vector<bool> written; // which bytes the operation wrote
        bool anyWritten() const;
    };

    // operation: the player's name of it ("属性修改", "增加物品" …), for the undo's caption.
    // The game it is for is the one attached when the first field is remembered.
    WriteJournal(mdlvr::GameLink& link, std::string operation);

    // Before the operation's first write: reads the `size` bytes at address (one read) and keeps
    // them. A read that fails leaves the whole operation without an undo; the operation itself
    // still writes.
    void Remember(std::uint32_t address, int size, std::string label);
    // The same with bytes the operation has already read in this attach (an add's count).
    void Known(std::uint32_t address, std::uint32_t value, int size, std::string label);
    // After each write the game took: the low `size` bytes of value at address. Bytes outside
    // the remembered fields are not kept (they could not be put back).
    void Wrote(std::uint32_t address, std::uint32_t value, int size);

    // Whether every field was read before the writes and something was written.
    bool undoable() const { return complete_ && !fields_.empty() && anyWritten(); }
    // A pre-read failed: the operation has no undo.
    bool preReadFailed() const { return !complete_; }
    bool anyWritten() const;

    const std::string& operation() const { return operation_; }
    const std::vector<Field>& fields() const { return fields_; }
    const mdlvr::GameIdentity& game() const { return game_; }
    // Whatever the operation undoes besides the bytes: an attribute save's hold. Its row; whether
    // it ran before the save (else the save started it); and, column by column, the value the
    // hold had before the save and the one the save gave it (none where the save left it).
    struct Hold {
        int row = -1;
        bool ranBefore = false;
        std::vector<std::optional<std::int16_t>> before, stored;
    };
    Hold hold;
    // Fields that only make sense together (an added slot and the count that shows it): put
    // back all of them or, when the game has changed any, none.
    bool allOrNothing = false;

private:
    bool knowGame();

    mdlvr::GameLink& link_;
    std::string operation_;
    mdlvr::GameIdentity game_;
    std::vector<Field> fields_;
    bool complete_ = true;
};

} // namespace velmor

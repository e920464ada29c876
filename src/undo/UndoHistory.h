#pragma once
// The operations of this run that can be taken back, newest last, and taking back the newest.
// Kept in memory only, for one run of the game: operations made for another run are dropped as
// soon as another one is seen. No widget, no Qt.

#include "WriteJournal.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace velmor {

class UndoHistory {
public:
    // The last 20 operations: far more than a player takes back in a row, little memory (an
    // item add keeps 7 bytes twice, a team save 20).
    static constexpr std::size_t Limit = 20;

    struct Operation {
        std::string name;
        mdlvr::GameIdentity game;
        std::vector<WriteJournal::Field> fields;
        WriteJournal::Hold hold;
        bool allOrNothing = false;
    };

    struct Outcome {
        enum class Kind {
            NothingToUndo, // the history is empty: nothing attached, nothing written
            NotReached,    // the game was not found or refused: the history stays as it was
            Refused,       // the game let no field be read or written back (its memory
                           // protected): nothing written, the operation stays for another try
            OtherGame,     // the game was started again since (or another one runs): no undo,
                           // the history is dropped, nothing written
            Undone,        // every field put back
            PartlyUndone,  // some put back, some left (named)
            NoneUndone,    // every field left (named)
        };
        Kind kind = Kind::NothingToUndo;
        std::string operation;
        // Fields the game has changed since the operation wrote them: left as the game has them.
        std::vector<std::string> changedByGame;
        // Fields the game did not let the undo read or write.
        std::vector<std::string> refused;
        // The hold the operation gave its values to (row -1 for none), to be given back the
        // ones it had before, and stopped when the operation started it.
        WriteJournal::Hold hold;
    };

    // Keeps the journal's operation when it can be undone. An operation for another run of the
    // game than the kept ones drops them first.
    void Keep(const WriteJournal& journal);
    // Takes back the newest operation: one attach; the same run of the game as the operation,
    // or nothing is written; each field only while the game still holds what the operation
    // wrote there. Fields are put back newest write first (an add's count before its slot).
    Outcome UndoNewest(mdlvr::GameLink& link);
    void Forget() { operations_.clear(); }

    bool empty() const { return operations_.empty(); }
    std::size_t size() const { return operations_.size(); }
    const std::deque<Operation>& operations() const { return operations_; }

private:
    std::deque<Operation> operations_;
};

} // namespace velmor

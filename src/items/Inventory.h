#pragma once
// The item editor's game side: the inventory's count and slots, adding an item at the end and
// changing a slot's quantity, in the order the game needs them. No widget.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class WriteJournal;

class Inventory {
public:
    // One inventory slot as the view lists it: the InvCodeB bytes that name the item, low
    // first, and the quantity's low byte.
    struct Slot {
        std::uint8_t low;
        std::uint8_t high;
        std::uint8_t quantity;
        bool operator==(const Slot&) const = default;
    };

    explicit Inventory(mdlvr::GameLink& link) : link_(link) {}

    // Attaches, reads the count, then the slots' codes and quantities (one block each, one
    // snapshot). Nothing when any of it fails, so a view keeps what it showed rather than
    // listing the zeros of failed reads. A count beyond the slot arrays lists what they hold.
    std::optional<std::vector<Slot>> Read();
    // The same reads through the latest attach.
    std::optional<std::vector<Slot>> ReadAttached();

    // What an add finds before it writes: the count it would append at, or why it cannot.
    struct AddRoom {
        enum class Outcome {
            Room,       // `count` is the new slot
            NotReached, // no game, or its count cannot be read (an unreadable count must not
                        // pass for 0: the add would overwrite slot 0 and reset the count to 1)
            Full,       // the inventory holds as many slots as an add allows, or more
        };
        Outcome outcome;
        std::uint32_t count = 0;
        bool operator==(const AddRoom&) const = default;
    };
    // Attaches and reads the count.
    AddRoom AddableCount();
    // Writes the new slot n and then the count: the item's four code bytes, the quantity, and
    // last the count that makes the slot visible. A refused write ends the add there, so the
    // count never publishes a half-written slot; false then.
    // With a journal, the slot's code halves and quantity are read into it first (the count is
    // n, read by AddableCount in this attach), and each write the game took is noted.
    bool Append(std::uint32_t n, const std::array<std::uint8_t, 4>& code, std::uint8_t quantity,
                WriteJournal* journal = nullptr);

    // Attaches and reads slot k's quantity byte; nothing when either fails.
    std::optional<std::uint8_t> Quantity(int k);
    bool Attach();
    // Writes slot k's quantity byte; false when the game refused it.
    // With a journal, the byte is read into it first and the write noted.
    bool SetQuantity(int k, std::uint8_t quantity, WriteJournal* journal = nullptr);

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

#pragma once
// A team member's character record as the attribute panel shows it, found through the member's
// team slot. No widget.

#include "ShownFields.h"

#include <optional>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class MemberRecord {
public:
    explicit MemberRecord(mdlvr::GameLink& link) : link_(link) {}

    // Through the latest attach: slot `slot`'s (1..5) low byte, then the thirteen shown fields of
    // the record it names (the second word of each combat pair). Nothing when the byte names no
    // record or any read fails.
    std::optional<ShownFields> Read(int slot);

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

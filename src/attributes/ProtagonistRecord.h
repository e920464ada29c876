#pragma once
// The protagonist's character record (record 0) as the attribute panel shows it. No widget.

#include "ShownFields.h"

#include <optional>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class ProtagonistRecord {
public:
    explicit ProtagonistRecord(mdlvr::GameLink& link) : link_(link) {}

    // Attaches, then reads Skills (3 bytes) and the other twelve shown fields (the first word
    // of each combat pair). Nothing when the attach or any read fails: a caller that shows only
    // a whole result never shows a 0 the game never held.
    std::optional<ShownFields> ReadShown();

private:
    mdlvr::GameLink& link_;
};

} // namespace velmor

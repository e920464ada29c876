#pragma once
// What a hold tick must write, for the holds' own tests and the panel's: the row's hold fields
// in the hold's order, each whose column has a value.

#include "attributes/HoldFields.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace velmor::test {

// Row 0 writes record 0 (the protagonist's 23 fields), any other row record `id` (a member's
// 15); `value(column)` gives the column's held value, or nothing for a column no save set.
template <typename Value>
QStringList ExpectedHoldWrites(int row, int id, Value value) {
    QStringList out;
    auto add = [&](const auto& fields) {
        for (const HoldField& f : fields)
            if (const std::optional<int> v = value(f.column))
                out << AccessText(mdlvr::layout::RecordField(id, f.field), 2,
                                  static_cast<std::uint16_t>(*v));
    };
    if (row == 0)
        add(ProtagonistHoldFields);
    else
        add(MemberHoldFields);
    return out;
}

} // namespace velmor::test

#pragma once
// What a hold tick must write, for the holds' own tests and the panel's, spelled out here field
// by field (addresses and order written out, none taken from the program's tables): a table in
// the program with a wrong field, column or order then fails these tests.

#include "support/AccessText.h"

#include <QStringList>
#include <cstdint>
#include <optional>

namespace velmor::test {

// Character record `id` starts 1054 bytes after record `id - 1`; record 0, the protagonist's,
// at 0x757F04.
constexpr std::uint32_t ExpectedRecordAddress(int id) {
    return 0x757F04u + 1054u * static_cast<std::uint32_t>(id);
}

struct ExpectedHoldField {
    std::uint32_t offset; // from the record's start
    int column;           // of HeldValues, 1..13
};

// The protagonist's 23: Skills, then both words of life, power and each combat value.
inline constexpr ExpectedHoldField ExpectedProtagonistHold[23] = {
    {0x42, 13}, // Skills
    {0x0E, 1},  // LifeCur
    {0x12, 1},  // LifeCur2
    {0x14, 2},  // LifeMax
    {0x10, 3},  // PowerCur
    {0x16, 3},  // PowerCur2
    {0x18, 4},  // PowerMax
    {0x1A, 5},  // Attack
    {0x1C, 5},  // Attack2
    {0x1E, 6},  // Defense
    {0x20, 6},  // Defense2
    {0x22, 7},  // Hit
    {0x24, 7},  // Hit2
    {0x26, 8},  // Dodge
    {0x28, 8},  // Dodge2
    {0x2A, 9},  // Speed
    {0x2C, 9},  // Speed2
    {0x2E, 10}, // Luck
    {0x30, 10}, // Luck2
    {0x32, 11}, // Move
    {0x34, 11}, // Move2
    {0x36, 12}, // Insight
    {0x38, 12}, // Insight2
};

// A member's 15: life and power in both words, the second word of each combat pair, Skills last.
inline constexpr ExpectedHoldField ExpectedMemberHold[15] = {
    {0x0E, 1},  // LifeCur
    {0x12, 1},  // LifeCur2
    {0x14, 2},  // LifeMax
    {0x10, 3},  // PowerCur
    {0x16, 3},  // PowerCur2
    {0x18, 4},  // PowerMax
    {0x1C, 5},  // Attack2
    {0x20, 6},  // Defense2
    {0x24, 7},  // Hit2
    {0x28, 8},  // Dodge2
    {0x2C, 9},  // Speed2
    {0x30, 10}, // Luck2
    {0x34, 11}, // Move2
    {0x38, 12}, // Insight2
    {0x42, 13}, // Skills
};

// Row 0 writes record 0, any other row record `id`; `value(column)` gives the column's held
// value, or nothing for a column no save set (such a field is not written). Each write is two
// bytes, the value's low 16 bits.
template <typename Value> QStringList ExpectedHoldWrites(int row, int id, Value value) {
    QStringList out;
    auto add = [&](const auto& fields) {
        for (const ExpectedHoldField& f : fields)
            if (const std::optional<int> v = value(f.column))
                out << AccessText(ExpectedRecordAddress(id) + f.offset, 2,
                                  static_cast<std::uint16_t>(*v));
    };
    if (row == 0)
        add(ExpectedProtagonistHold);
    else
        add(ExpectedMemberHold);
    return out;
}

} // namespace velmor::test

#pragma once
// The values the holds write into the game: row 0 for the protagonist, rows 1..5 for the team
// slots, columns 1..13 for the held fields (life, life max, power, power max, the eight combat
// values, skills). An element no save has set yet is held by nobody: the holds skip it rather
// than write a 0 the user never asked for.

#include <array>
#include <cstdint>
#include <optional>

namespace velmor {

class HeldValues {
public:
    static constexpr int Rows = 6;
    static constexpr int Columns = 13;

    // row 0..5, column 1..13.
    void Store(int row, int column, std::int16_t value) { cell(row, column) = value; }
    // A column given back as it was before a save: a value, or held by nobody.
    void Set(int row, int column, std::optional<std::int16_t> value) { cell(row, column) = value; }
    std::optional<std::int16_t> Held(int row, int column) const {
        return cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column - 1));
    }

private:
    std::optional<std::int16_t>& cell(int row, int column) {
        return cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column - 1));
    }
    std::array<std::array<std::optional<std::int16_t>, Columns>, Rows> cells_{};
};

} // namespace velmor

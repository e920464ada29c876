#pragma once
// What a quantity box's text gives the add and the change: the number at its start (an optional
// sign, digits and a fraction, blanks and line breaks passed over wherever they stand), rounded
// half to even, and the byte written for it. The game keeps a slot's quantity in one byte, so
// only 0..255 go in as they are, and -128..-1 as their two's complement (-1 is 255, as the game
// reads it); anything beyond is refused rather than written wrapped (256 would land as 0).

#include <QStringView>
#include <cstdint>

namespace velmor {

struct QuantityText {
    enum class Problem {
        None,       // `byte` is what goes into the game
        Empty,      // nothing but blanks
        NotANumber, // no number at its start ("ab", "-")
        OutOfRange, // a number the byte cannot hold
    };
    Problem problem = Problem::None;
    std::uint8_t byte = 0;
    bool operator==(const QuantityText&) const = default;
};

QuantityText ReadQuantity(QStringView text);

} // namespace velmor

#pragma once
// The number a quantity box stands for, as the item writes store it: one byte.

#include <QStringView>
#include <cstdint>
#include <optional>

namespace velmor {

// The decimal number at the start of text (an optional sign, digits and an optional decimal
// point; blanks anywhere are ignored), rounded to the nearest whole number with halves to the
// even neighbour; its lowest byte in two's complement. "5" gives 5, "-1" 255, "2.5" 2. Text that
// does not begin with a number ("ab", "-") gives none: an add or change then writes nothing
// rather than a quantity of 0 the player never typed.
std::optional<std::uint8_t> QuantityByte(QStringView text);

} // namespace velmor

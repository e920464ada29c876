#pragma once
// The number a quantity box stands for, as the item writes store it: one byte.

#include <QStringView>
#include <cstdint>

namespace velmor {

// The decimal number at the start of text (an optional sign, digits and an optional decimal
// point; blanks anywhere are ignored), or 0 when the text does not begin with one; rounded to
// the nearest whole number with halves to the even neighbour; its lowest byte in two's
// complement. "5" gives 5, "-1" 255, "2.5" 2, "x" 0.
std::uint8_t QuantityByte(QStringView text);

} // namespace velmor

#pragma once
// The two ways the attribute saves turn a box's text into a number. Both round a fraction to
// the nearest integer, a half going to the even neighbour, and give no value when the text
// holds no number or the number does not fit.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor {

// For the held boxes: the whole text must be one decimal number, optionally signed and with a
// fraction ("-12", "12.5", ".5", "5."), blanks allowed around it but not inside; the result
// must fit a signed 16-bit integer.
std::optional<std::int16_t> HeldNumber(std::string_view text);

// For the direct boxes: the number at the start of the text, blanks skipped wherever they
// stand, up to the first character that cannot continue it ("12abc" gives 12). Text with no
// digit before that character gives no value. The result must fit a signed 32-bit integer.
std::optional<std::int32_t> LeadingNumber(std::string_view text);

} // namespace velmor

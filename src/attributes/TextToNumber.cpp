/*
 * Reads a box's text in two steps: a reader splits it into a sign, whole digits and fraction
 * digits, then RoundHalfEven makes an integer of them and Fit checks it against the result type.
 * HeldNumber demands that the whole text be used up, while LeadingNumber keeps what it gathered
 * before the first unsuitable character.
 */
#include "TextToNumber.h"

#include <limits>
#include <string>

namespace velmor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole parts beyond this already miss every range the conversions accept, so the digits
// that follow need not be added up (and cannot overflow).
constexpr std::int64_t TooLarge = std::int64_t{1} << 40;

// Rounds sign, whole digits and fraction digits to the nearest integer, a half to even.
// Gives no value when the magnitude is far beyond 32 bits.
std::optional<std::int64_t> RoundHalfEven(bool negative, std::string_view whole,
                                          std::string_view fraction) {
    // Holds the magnitude only; the sign goes on last, so halves round alike on both sides of
    // zero: "-2.5" gives -2, "-3.5" gives -4.
    std::int64_t q = 0;
    for (char c : whole) {
        q = q * 10 + (c - '0');
        if (q > TooLarge)
            return std::nullopt;
    }
    if (!fraction.empty()) {
        // The first digit decides unless it is 5; then any later nonzero digit, or an odd q,
        // rounds up: "2.5" gives 2, "2.51" gives 3.
        const int first = fraction.front() - '0';
        bool beyondHalf = false;
        for (char c : fraction.substr(1))
            beyondHalf = beyondHalf || c != '0';
        if (first > 5 || (first == 5 && (beyondHalf || q % 2 == 1)))
            ++q;
    }
    return negative ? -q : q;
}

// The range is tested after rounding: for 16 bits "32767.5" becomes 32768 and is refused, while
// "-32768.5" becomes -32768 and fits.
template <typename Int>
std::optional<Int> Fit(std::optional<std::int64_t> v) {
    if (!v || *v < std::numeric_limits<Int>::min() || *v > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(*v);
}

} // namespace

std::optional<std::int16_t> HeldNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const std::string_view whole = text.substr(0, i);
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        const std::size_t start = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        fraction = text.substr(start, i - start);
    }
    // Leftover characters, such as a blank inside "1 2", refuse the text, as does a sign or point
    // without digits.
    if (i != text.size() || (whole.empty() && fraction.empty()))
        return std::nullopt;
    return Fit<std::int16_t>(RoundHalfEven(negative, whole, fraction));
}

std::optional<std::int32_t> LeadingNumber(std::string_view text) {
    enum class State { Start, Signed, Whole, Fraction } state = State::Start;
    bool negative = false;
    std::string whole, fraction;
    for (char c : text) {
        if (IsBlank(c))
            continue;
        // A sign counts only before everything else; a later one ends the number, so "5-3" gives
        // 5.
        if (state == State::Start && (c == '+' || c == '-')) {
            negative = c == '-';
            state = State::Signed;
        } else if (IsDigit(c) && state != State::Fraction) {
            whole += c;
            state = State::Whole;
        } else if (IsDigit(c)) {
            fraction += c;
        } else if (c == '.' && state != State::Fraction) {
            state = State::Fraction;
        } else {
            break;
        }
    }
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    return Fit<std::int32_t>(RoundHalfEven(negative, whole, fraction));
}

} // namespace velmor

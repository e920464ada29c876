/*
 * Every conversion here takes the same path: Scan splits the text into sign and digit strings
 * under a Rules value, Rounded makes a 64-bit integer of them, and a last step narrows it by a
 * range check or by keeping the low byte. The box functions also report why a text gave no number,
 * which the plain optional results cannot tell. Nothing is kept between calls.
 */
#include "NumberText.h"

#include <limits>

namespace velmor {

namespace numbertext {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whole parts beyond this already miss every range a rule accepts, so the digits that follow
// need not be added up (and cannot overflow).
constexpr std::int64_t TooLarge = 100'000'000'000'000'000;

} // namespace

std::optional<Scanned> Scan(std::string_view text, const Rules& rules) {
    // The lambdas share the cursor i, which only moves forward, so each part of the number starts
    // where the one before it stopped.
    auto isBlank = [&](char c) { return rules.blanks.find(c) != std::string_view::npos; };
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    auto digits = [&](std::string& out) {
        for (;;) {
            // Skipping before each digit also passes the blanks after the last one, so "1 .5"
            // still finds its point. Without blanksInside, "- 5" stops at the blank with no digit
            // and gives nothing.
            if (rules.blanksInside)
                skipBlanks();
            if (i >= text.size() || !IsDigit(text[i]))
                return;
            out += text[i++];
        }
    };

    Scanned n;
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        n.negative = text[i++] == '-';
    digits(n.whole);
    if (rules.fraction && i < text.size() && text[i] == '.') {
        ++i;
        digits(n.fraction);
    }
    if (n.whole.empty() && n.fraction.empty())
        return std::nullopt;
    if (rules.wholeText) {
        skipBlanks();
        if (i != text.size())
            return std::nullopt;
    }
    return n;
}

std::optional<std::int64_t> Rounded(const Scanned& number) {
    std::int64_t q = 0;
    for (char c : number.whole) {
        q = q * 10 + (c - '0');
        // Tested after each digit, so q is at most 10^17 before the next multiplication and the
        // result stays within 64 bits.
        if (q > TooLarge)
            return std::nullopt;
    }
    if (!number.fraction.empty()) {
        const int first = number.fraction.front() - '0';
        bool beyondHalf = false;
        for (char c : std::string_view(number.fraction).substr(1))
            beyondHalf = beyondHalf || c != '0';
        // An exact half goes up only from an odd q: "3.5" gives 4 and "2.5" gives 2, but "2.50"
        // also gives 2 and "2.501" gives 3.
        if (first > 5 || (first == 5 && (beyondHalf || q % 2 == 1)))
            ++q;
    }
    return number.negative ? -q : q;
}

} // namespace numbertext

namespace {

using numbertext::Rules;

// The values are blanks, blanksInside, fraction, wholeText, in that order.
constexpr Rules HeldRules{" \t", false, true, true};
constexpr Rules LeadingRules{" \t", true, true, false};
constexpr Rules QuantityRules{" \t\r\n", true, true, false};
// With no fraction allowed, the point in "2.5" is left over, and the whole-text rule then refuses
// the text.
constexpr Rules CodeRules{" \t\r\n\v\f", false, false, true};

template <typename Int> std::optional<Int> Fit(std::optional<std::int64_t> v) {
    if (!v || *v < std::numeric_limits<Int>::min() || *v > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(*v);
}

// Folds both failures, no number and a number too large to round, into one empty result; callers
// that must tell them apart call Scan and Rounded themselves.
std::optional<std::int64_t> Whole(std::string_view text, const Rules& rules) {
    const auto n = numbertext::Scan(text, rules);
    return n ? numbertext::Rounded(*n) : std::nullopt;
}

// The conversion to unsigned works modulo 2^64, so negative values keep their two's complement
// bits: -1 gives 255, 300 gives 44.
std::uint8_t LowByte(std::int64_t v) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v));
}

// True for empty text too. The box functions ask this before Scan, which gives nothing for a blank
// text and a wrong one alike.
bool OnlyBlanks(std::string_view text, const Rules& rules) {
    return text.find_first_not_of(rules.blanks) == std::string_view::npos;
}

template <typename Int> BoxNumber<Int> Refused(BoxText kind) {
    return {kind, Int{}};
}

} // namespace

BoxNumber<std::int16_t> HeldBoxNumber(std::string_view text) {
    if (OnlyBlanks(text, HeldRules))
        return Refused<std::int16_t>(BoxText::Empty);
    const auto n = numbertext::Scan(text, HeldRules);
    if (!n)
        return Refused<std::int16_t>(BoxText::NotANumber);
    // The condition tests whether there is a value, not the value itself, so "0" is taken as a
    // number.
    if (const auto v = Fit<std::int16_t>(numbertext::Rounded(*n)))
        return {BoxText::Number, *v};
    return Refused<std::int16_t>(BoxText::OutOfRange);
}

// The check comes before the narrowing, so 65536 is refused instead of becoming 0; -1 and 65535
// both give 0xFFFF.
std::optional<std::uint16_t> DirectFieldBits(std::int64_t value) {
    if (value < DirectLowest || value > DirectHighest)
        return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value));
}

BoxNumber<std::uint16_t> DirectBoxNumber(std::string_view text) {
    if (OnlyBlanks(text, LeadingRules))
        return Refused<std::uint16_t>(BoxText::Empty);
    const auto n = numbertext::Scan(text, LeadingRules);
    if (!n)
        return Refused<std::uint16_t>(BoxText::NotANumber);
    const auto rounded = numbertext::Rounded(*n);
    // A number too large for Rounded ends as OutOfRange, like one that merely misses the field's
    // range.
    if (const auto bits = rounded ? DirectFieldBits(*rounded) : std::nullopt)
        return {BoxText::Number, *bits};
    return Refused<std::uint16_t>(BoxText::OutOfRange);
}

std::optional<std::int16_t> HeldNumber(std::string_view text) {
    const auto n = HeldBoxNumber(text);
    return n.taken() ? std::optional<std::int16_t>(n.value) : std::nullopt;
}

std::optional<std::int32_t> LeadingNumber(std::string_view text) {
    return Fit<std::int32_t>(Whole(text, LeadingRules));
}

std::optional<std::uint8_t> QuantityByte(QStringView text) {
    const auto n = numbertext::Scan(text.toUtf8().toStdString(), QuantityRules);
    if (!n)
        return std::nullopt;
    const auto v = numbertext::Rounded(*n);
    // No range check here: "300" gives 44, and only a number too large for Rounded gives the fixed
    // 0.
    return v ? LowByte(*v) : std::uint8_t{0};
}

std::optional<std::uint8_t> TeamCodeByte(QStringView text) {
    // Any white space around, as a team box's text has always been taken.
    const auto v = Fit<std::int32_t>(Whole(text.trimmed().toUtf8().toStdString(), CodeRules));
    if (!v)
        return std::nullopt;
    return LowByte(*v);
}

std::uint8_t ItemCodeByte(QStringView text) {
    const auto n = numbertext::Scan(text.toUtf8().toStdString(), CodeRules);
    // The sign is tested first, so "-1" gives 0 rather than 255; "4294967295" still fits and gives
    // 255.
    const auto v = n && !n->negative ? Fit<std::uint32_t>(numbertext::Rounded(*n)) : std::nullopt;
    return v ? LowByte(*v) : std::uint8_t{0};
}

} // namespace velmor

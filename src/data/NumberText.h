#pragma once
// The numbers the editors take from their boxes' text. One scanner reads a decimal number (an
// optional sign, digits and, where a rule allows, one point and fraction digits) and stops at
// the first character that cannot continue it; each rule below is a thin function over it that
// says which blanks it passes over and where, whether the number must be the whole text, and
// what range and width the result has. A fraction rounds to the nearest integer, a half going to
// the even neighbour.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

namespace numbertext {

struct Rules {
    std::string_view blanks; // the characters passed over
    bool blanksInside;       // passed over anywhere, or only before and after the number
    bool fraction;           // a point and fraction digits may follow the whole digits
    bool wholeText;          // nothing but blanks may follow the number
};

struct Scanned {
    bool negative = false;
    std::string whole;    // the digits before the point
    std::string fraction; // the digits after it
};

// The number at the start of `text` under `rules`: nothing when it has no digit, or, for a
// whole-text rule, when anything else follows it.
std::optional<Scanned> Scan(std::string_view text, const Rules& rules);
// The scanned number rounded half to even; nothing when its whole part passes 10^17, far
// beyond every range the rules accept.
std::optional<std::int64_t> Rounded(const Scanned& number);

} // namespace numbertext

// For the attribute panel's held boxes: the whole text must be one number, blanks allowed around
// it but not inside ("-12", "12.5", ".5", "5."); the result must fit a signed 16-bit integer.
std::optional<std::int16_t> HeldNumber(std::string_view text);

// What a box's text gives a save: a number it takes, nothing because the box is empty (blanks
// only), or why the text gives no number the field can hold.
enum class BoxText { Number, Empty, NotANumber, OutOfRange };

template <typename Int> struct BoxNumber {
    BoxText kind = BoxText::Empty;
    Int value{}; // with BoxText::Number
    bool taken() const { return kind == BoxText::Number; }
};

// A held box as HeldNumber reads it, telling the empty box, the text that is no number and the
// number outside -32768..32767 apart.
BoxNumber<std::int16_t> HeldBoxNumber(std::string_view text);

// A field written directly is 16 bits wide. It takes -32768..65535: a negative number as its two's
// complement (-1 as 0xFFFF, as the holds write it), nothing beyond, so no number is wrapped.
inline constexpr std::int32_t DirectLowest = -32768;
inline constexpr std::int32_t DirectHighest = 65535;
// The 16 bits a direct field is written with, or nothing for a value outside its range.
std::optional<std::uint16_t> DirectFieldBits(std::int64_t value);

// A direct box: the number at the start of its text as LeadingNumber reads it, as the 16 bits
// its field is written with.
BoxNumber<std::uint16_t> DirectBoxNumber(std::string_view text);

// For the attribute panel's direct boxes: the number at the start of the text, blanks skipped
// wherever they stand, up to the first character that cannot continue it ("12abc" gives 12). The
// result must fit a signed 32-bit integer.
std::optional<std::int32_t> LeadingNumber(std::string_view text);

// For the item panel's quantity boxes: the number at the start of the text as LeadingNumber reads
// it (line breaks are blanks too), its lowest byte in two's complement: "5" gives 5, "-1" 255,
// "2.5" 2. A number beyond any count gives 0. Text that does not begin with a number ("ab", "-")
// gives none: an add or change then writes nothing rather than a quantity of 0 the player never
// typed.
std::optional<std::uint8_t> QuantityByte(QStringView text);

// For the team panel's code boxes: the whole text, white space around it allowed, one signed
// 32-bit integer without a point; its lowest 8 bits. None for any other text, whose byte the save
// then skips.
std::optional<std::uint8_t> TeamCodeByte(QStringView text);

// For the item panel's code boxes: the whole text, white space around it allowed, one unsigned
// 32-bit integer without a point; its lowest 8 bits. Any other text gives 0.
std::uint8_t ItemCodeByte(QStringView text);

} // namespace velmor

/*
 * Checks for blanks, scans, rounds and range-checks in turn; the first step to fail names the
 * Problem and leaves byte 0.
 */
#include "QuantityText.h"

#include "data/NumberText.h"

#include <QString>

namespace velmor {

namespace {
constexpr numbertext::Rules QuantityRules{" \t\r\n", true, true, false};
constexpr std::int64_t Lowest = -128;
constexpr std::int64_t Highest = 255;
} // namespace

QuantityText ReadQuantity(QStringView text) {
    using P = QuantityText::Problem;
    if (text.trimmed().isEmpty())
        return {P::Empty};
    const auto scanned = numbertext::Scan(text.toUtf8().toStdString(), QuantityRules);
    if (!scanned)
        return {P::NotANumber};
    const auto v = numbertext::Rounded(*scanned);
    // A number for which Rounded gives no value is also reported as OutOfRange.
    if (!v || *v < Lowest || *v > Highest)
        return {P::OutOfRange};
    // The casts keep the low eight bits, so -56 becomes 200.
    return {P::None, static_cast<std::uint8_t>(static_cast<std::uint64_t>(*v))};
}

} // namespace velmor

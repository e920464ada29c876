#include "QuantityText.h"

#include <QString>
#include <cmath>

namespace velmor {

std::optional<std::uint8_t> QuantityByte(QStringView text) {
    QString number;
    bool digitsSeen = false, pointSeen = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        if ((c == u'+' || c == u'-') && number.isEmpty()) {
            number += c;
        } else if (c >= u'0' && c <= u'9') {
            number += c;
            digitsSeen = true;
        } else if (c == u'.' && !pointSeen) {
            number += c;
            pointSeen = true;
        } else {
            break;
        }
    }
    if (!digitsSeen)
        return std::nullopt;
    if (number.endsWith(u'.'))
        number.chop(1);
    const double value = number.toDouble();
    if (!std::isfinite(value)) // digits beyond any double: its low byte is 0
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    double low = std::fmod(rounded, 256.0);
    if (low < 0)
        low += 256.0;
    return static_cast<std::uint8_t>(low);
}

} // namespace velmor

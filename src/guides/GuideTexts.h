#pragma once
// The built-in guide texts, kept as UTF-8 resources with CR LF line ends, byte for byte as the
// guide pages store them.

#include <QByteArray>
#include <QString>

namespace velmor::guides {

enum class GuideText {
    Wei,    // 曹操：魏国, stored in Text3
    Shu,    // 刘备：蜀国, Text4
    Wu,     // 孙权：吴国, Text5
    Others, // 其他, Text6
    Pickup, // the item pick-up guide, Text2
};

// The stored bytes of a text, exactly as built in.
QByteArray StoredBytes(GuideText text);

// The same text decoded, CR LF line ends kept.
QString StoredText(GuideText text);

} // namespace velmor::guides

#pragma once
// A fake game's accesses written out as text, so a failed comparison shows the whole sequence.

#include "support/FakeGame.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace velmor::test {

// "R 0x757f12/2" for a read, "W 0x757f12/2=9999" for a write.
inline QString AccessText(std::uint32_t address, std::size_t size) {
    return QStringLiteral("R 0x%1/%2").arg(address, 0, 16).arg(size);
}
inline QString AccessText(std::uint32_t address, std::size_t size, std::uint32_t value) {
    return QStringLiteral("W 0x%1/%2=%3").arg(address, 0, 16).arg(size).arg(value);
}
inline QStringList AccessTexts(const std::vector<FakeGame::Access>& log) {
    QStringList out;
    for (const FakeGame::Access& a : log)
        out << (a.kind == FakeGame::Kind::Read ? AccessText(a.address, a.size)
                                               : AccessText(a.address, a.size, a.value));
    return out;
}

} // namespace velmor::test

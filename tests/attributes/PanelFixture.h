#pragma once
// What the attribute panel tests share: a panel on a fake game inside a host window, and the
// game accesses written out as text so a failed comparison shows the whole sequence.

#include "attributes/AttributePanel.h"
#include "support/FakeGame.h"
#include "link/GameLink.h"
#include "ui/Look.h"
#include "link/MemoryLayout.h"
#include "ui/TypedLengthEdit.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

namespace velmor::test {

using mdlvr::layout::Field;
using mdlvr::layout::RecordField;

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

struct PanelFixture {
    FakeGame game;
    mdlvr::GameLink link{game};
    QWidget host;
    AttributePanel* panel = new AttributePanel(link, &host);

    PanelFixture() { game.start(); }

    // Texts of the twenty boxes, held boxes first, for "nothing changed" checks.
    QStringList boxTexts() const {
        QStringList out;
        for (auto* box : {panel->txtsxsm1, panel->txtsxsm2, panel->txtsxnl1, panel->txtsxnl2,
                          panel->txtsxgj,  panel->txtsxfy,  panel->txtsxmz,  panel->txtsxsb,
                          panel->txtsxsd,  panel->txtsxxy,  panel->txtsxyd,  panel->txtsxwx,
                          panel->txtsxjn,  panel->txtsxjq,  panel->txtsxzh,  panel->txtsxrd,
                          panel->txtsxyq,  panel->txtsxys,  panel->txtsxlh,  panel->txtsxsy})
            out << box->text();
        return out;
    }
    void setAllBoxes(const QString& text) {
        for (auto* box : panel->findChildren<QLineEdit*>())
            box->setText(text);
    }
    // Each row's hold timers: the protagonist (row 0), then slots 1 to 5.
    QTimer* tick(int row) const {
        return std::array{panel->tmrsxzj,  panel->tmrsxdy1, panel->tmrsxdy2,
                          panel->tmrsxdy3, panel->tmrsxdy4, panel->tmrsxdy5}[row];
    }
    QTimer* stop(int row) const {
        return std::array{panel->tmrsxzj1,  panel->tmrsxdy10, panel->tmrsxdy20,
                          panel->tmrsxdy30, panel->tmrsxdy40, panel->tmrsxdy50}[row];
    }
    // Where the save buttons stand: the save place, or parked left of the frame.
    // In place: at the save place and reachable by the keyboard too.
    static bool inPlace(const QWidget* w) {
        return w->pos() == QPoint(look::Tw(AttributePanel::SaveLeftTw),
                                  look::Tw(AttributePanel::SaveTopTw)) &&
               w->focusPolicy() != Qt::NoFocus;
    }
    // Parked: out of the frame, and out of the Tab order, so Space cannot press it unseen.
    static bool parked(const QWidget* w) {
        return w->x() == look::Tw(AttributePanel::ParkedLeftTw) && w->y() == look::Tw(240) &&
               w->focusPolicy() == Qt::NoFocus;
    }
};

} // namespace velmor::test

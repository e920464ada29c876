#pragma once
// What the attribute panel tests share: a panel and its holds on a fake game inside a host
// window.

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "support/AccessText.h"
#include "support/FakeGame.h"
#include "ui/Look.h"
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

struct PanelFixture {
    FakeGame game;
    mdlvr::GameLink link{game};
    Holds holds;
    QWidget host;
    AttributePanel* panel = new AttributePanel(link, holds, &host);

    explicit PanelFixture(int tickMs = Holds::TickMs, int stopMs = Holds::StopMs)
        : holds(link, tickMs, stopMs) {
        game.start();
    }

    // Texts of the twenty boxes, held boxes first, for "nothing changed" checks.
    QStringList boxTexts() const {
        QStringList out;
        for (auto* box :
             {panel->heldBox(1),   panel->heldBox(2),   panel->heldBox(3),   panel->heldBox(4),
              panel->heldBox(5),   panel->heldBox(6),   panel->heldBox(7),   panel->heldBox(8),
              panel->heldBox(9),   panel->heldBox(10),  panel->heldBox(11),  panel->heldBox(12),
              panel->heldBox(13),  panel->directBox(1), panel->directBox(2), panel->directBox(3),
              panel->directBox(4), panel->directBox(5), panel->directBox(6), panel->directBox(7)})
            out << box->text();
        return out;
    }
    void setAllBoxes(const QString& text) {
        for (auto* box : panel->findChildren<QLineEdit*>())
            box->setText(text);
    }
    // Each row's hold timers: the protagonist (row 0), then slots 1 to 5.
    QTimer* tick(int row) const { return holds.tick(row); }
    QTimer* stop(int row) const { return holds.stop(row); }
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

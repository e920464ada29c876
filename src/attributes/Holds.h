#pragma once
// The holds: for the protagonist (row 0) and each team slot (rows 1..5), a tick that writes the
// row's held values into the game ten times a second, and a stop that ends the tick after 50 s.
// No widget: the attribute panel stores values and starts holds, the team panel's empty entry
// and the global keys stop or restart them, and whoever shows them follows holdChanged.

#include "HeldValues.h"

#include <QObject>
#include <QProperty>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QTimer;

namespace mdlvr {
class GameLink;
}

namespace velmor {

class Holds : public QObject {
    Q_OBJECT
public:
    static constexpr int Rows = HeldValues::Rows;
    static constexpr int TickMs = 100;
    static constexpr int StopMs = 50000;

    // The program keeps 100 ms and 50 s; tests shorten them so a tick and a stop fire soon.
    explicit Holds(mdlvr::GameLink& link, int tickMs = TickMs, int stopMs = StopMs,
                   QObject* parent = nullptr);

    const HeldValues& values() const { return values_; }

    // A save of row `row`: every column with a value takes it (the others keep theirs), then
    // the hold runs. A running hold keeps its end: a second save does not push it back.
    using RowValues = std::array<std::optional<std::int16_t>, HeldValues::Columns>;
    void Hold(int row, const RowValues& values);

    // Whole seconds left of row `row`'s hold, rounded up (50 right after a save, 1 in its last
    // second); 0 when its tick or its stop is off.
    int secondsLeft(int row) const;
    // Whether a save has stored a value in any column of row `row`: a hold of a row without one
    // writes nothing.
    bool hasValues(int row) const;
    // Row `row`'s timers: tmrsxzj / tmrsxdyN ticks, tmrsxzj1 / tmrsxdyN0 stops.
    QTimer* tick(int row) const { return ticks_.at(static_cast<std::size_t>(row)); }
    QTimer* stop(int row) const { return stops_.at(static_cast<std::size_t>(row)); }

public slots:
    // Stops the member hold ticks of slot `fromSlot` and of every later slot; their stops run on.
    void StopMemberHoldTicks(int fromSlot);
    // Stops row `row`'s hold, its tick and its stop.
    void StopHold(int row) { holdStop(row); }
    // The undo of a save of row `row`: each column the save gave a value (`stored`, by column
    // from 1) and that still holds it takes back the one it had (`before`: none, or a value of
    // an earlier save); a column changed since keeps its newer value. A hold the save started
    // (`ranBefore` false) stops, as does one left with nothing to hold.
    void TakeBack(int row, bool ranBefore, const std::vector<std::optional<std::int16_t>>& before,
                  const std::vector<std::optional<std::int16_t>>& stored);

    // The global keys. Hold again: every row a save has stored values for holds them once more
    // for a full 50 s from now (a running hold starts its 50 s afresh); nothing is written by
    // the key itself. Stop all: every hold's tick and stop off.
    void HoldAgain();
    void StopAllHolds();

    void tmrsxzj_Timer() { holdTick(0); }
    void tmrsxdy1_Timer() { holdTick(1); }
    void tmrsxdy2_Timer() { holdTick(2); }
    void tmrsxdy3_Timer() { holdTick(3); }
    void tmrsxdy4_Timer() { holdTick(4); }
    void tmrsxdy5_Timer() { holdTick(5); }
    void tmrsxzj1_Timer() { holdStop(0); }
    void tmrsxdy10_Timer() { holdStop(1); }
    void tmrsxdy20_Timer() { holdStop(2); }
    void tmrsxdy30_Timer() { holdStop(3); }
    void tmrsxdy40_Timer() { holdStop(4); }
    void tmrsxdy50_Timer() { holdStop(5); }

signals:
    // Row `row`'s hold started, stopped or had its end moved, whichever way it happened.
    void holdChanged(int row);

private:
    // Row 0 writes the protagonist's record; row N the record slot N names at this tick.
    void holdTick(int row);
    // Switches a hold's tick off, then its stop.
    void holdStop(int row);

    mdlvr::GameLink& link_;
    HeldValues values_;
    std::array<QTimer*, Rows> ticks_{};
    std::array<QTimer*, Rows> stops_{};
    // Members go before the QObject base deletes the timers: stopping them then reports
    // nothing from a half-destroyed object.
    std::vector<QPropertyNotifier> changeNotifiers_;
};

} // namespace velmor

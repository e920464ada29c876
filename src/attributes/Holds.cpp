#include "Holds.h"

#include "HoldFields.h"
#include "link/GameLink.h"
#include "link/MemoryLayout.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <span>

namespace velmor {

using mdlvr::layout::RecordField;

namespace {

struct RowTimers {
    const char* tick;
    const char* stop;
    void (Holds::*onTick)();
    void (Holds::*onStop)();
};
constexpr std::array<RowTimers, Holds::Rows> TimerNames{{
    {"tmrsxzj", "tmrsxzj1", &Holds::tmrsxzj_Timer, &Holds::tmrsxzj1_Timer},
    {"tmrsxdy1", "tmrsxdy10", &Holds::tmrsxdy1_Timer, &Holds::tmrsxdy10_Timer},
    {"tmrsxdy2", "tmrsxdy20", &Holds::tmrsxdy2_Timer, &Holds::tmrsxdy20_Timer},
    {"tmrsxdy3", "tmrsxdy30", &Holds::tmrsxdy3_Timer, &Holds::tmrsxdy30_Timer},
    {"tmrsxdy4", "tmrsxdy40", &Holds::tmrsxdy4_Timer, &Holds::tmrsxdy40_Timer},
    {"tmrsxdy5", "tmrsxdy50", &Holds::tmrsxdy5_Timer, &Holds::tmrsxdy50_Timer},
}};

} // namespace

Holds::Holds(mdlvr::GameLink& link, int tickMs, int stopMs, QObject* parent)
    : QObject(parent), link_(link) {
    auto timer = [this](const char* name, int intervalMs) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(intervalMs);
        // A coarse timer may fire a 50 s stop up to 2.5 s late; the hold should end on time.
        t->setTimerType(Qt::PreciseTimer);
        return t;
    };
    for (int row = 0; row < Rows; ++row) {
        const RowTimers& names = TimerNames[static_cast<std::size_t>(row)];
        QTimer* tick = ticks_[static_cast<std::size_t>(row)] = timer(names.tick, tickMs);
        QTimer* stop = stops_[static_cast<std::size_t>(row)] = timer(names.stop, stopMs);
        connect(tick, &QTimer::timeout, this, names.onTick);
        connect(stop, &QTimer::timeout, this, names.onStop);
        // Followed on the timers themselves, so every way a hold starts, ends or has its end
        // moved is reported, not only the ways that pass through this class.
        const auto changed = [this, row] { emit holdChanged(row); };
        changeNotifiers_.push_back(tick->bindableActive().addNotifier(changed));
        changeNotifiers_.push_back(stop->bindableActive().addNotifier(changed));
        changeNotifiers_.push_back(stop->bindableInterval().addNotifier(changed));
    }
}

void Holds::Hold(int row, const RowValues& values) {
    for (int column = 1; column <= HeldValues::Columns; ++column)
        if (const auto v = values[static_cast<std::size_t>(column - 1)])
            values_.Store(row, column, *v);
    // A running timer keeps its schedule: a second save does not push the hold's end back.
    for (QTimer* t : {tick(row), stop(row)})
        if (!t->isActive())
            t->start();
}

void Holds::holdTick(int row) {
    if (!link_.AttachGame())
        return;
    int id = 0;
    if (row > 0) {
        // The whole 16-bit slot, looked up afresh: the hold follows the slot, not a character.
        const auto slotId = link_.TryReadGameMemory(mdlvr::layout::TeamSlot(row), 2);
        if (!slotId || !mdlvr::layout::NamesRecord(*slotId))
            return;
        id = static_cast<int>(*slotId);
    }
    // The tick's writes are one operation, in the fields' order.
    std::array<mdlvr::FieldWrite, std::max(ProtagonistHoldFields.size(), MemberHoldFields.size())>
        writes{};
    std::size_t n = 0;
    auto add = [&](const auto& fields) {
        for (const HoldField& f : fields) {
            // An element no save has set is nobody's wish: leave the game's value alone.
            if (const auto v = values_.Held(row, f.column))
                writes[n++] = {RecordField(id, f.field),
                               static_cast<std::uint32_t>(static_cast<std::uint16_t>(*v)), 2};
        }
    };
    if (row == 0)
        add(ProtagonistHoldFields);
    else
        add(MemberHoldFields);
    std::array<bool, writes.size()> written{};
    link_.WriteGameFields(std::span(writes.data(), n), std::span(written.data(), n));
}

void Holds::holdStop(int row) {
    tick(row)->stop();
    stop(row)->stop();
}

void Holds::TakeBack(int row, bool ranBefore,
                     const std::vector<std::optional<std::int16_t>>& before,
                     const std::vector<std::optional<std::int16_t>>& stored) {
    const std::size_t columns = std::min(before.size(), stored.size());
    for (std::size_t c = 0; c < columns && c < std::size_t{HeldValues::Columns}; ++c) {
        const int column = static_cast<int>(c) + 1;
        if (stored[c] && values_.Held(row, column) == stored[c])
            values_.Set(row, column, before[c]);
    }
    if (!ranBefore || !hasValues(row))
        holdStop(row);
}

void Holds::StopMemberHoldTicks(int fromSlot) {
    for (int slot = std::max(fromSlot, 1); slot <= mdlvr::layout::TeamSlotCount; ++slot)
        tick(slot)->stop();
}

bool Holds::hasValues(int row) const {
    for (int column = 1; column <= HeldValues::Columns; ++column)
        if (values_.Held(row, column))
            return true;
    return false;
}

void Holds::HoldAgain() {
    for (int row = 0; row < Rows; ++row) {
        if (!hasValues(row))
            continue;
        // start() on a running timer restarts it: the 50 s count again from the key press.
        tick(row)->start();
        stop(row)->start();
        emit holdChanged(row);
    }
}

void Holds::StopAllHolds() {
    for (int row = 0; row < Rows; ++row)
        holdStop(row);
}

int Holds::secondsLeft(int row) const {
    if (!tick(row)->isActive() || !stop(row)->isActive())
        return 0;
    const int ms = std::max(stop(row)->remainingTime(), 1);
    return (ms + 999) / 1000;
}

} // namespace velmor

#pragma once
// The one object a run of Velmor has beside its window: the game link, the holds, and the look
// at the game's status. No widget. The window, the panels and the global keys reach what crosses
// them through its named slots and signals; every connection to it is direct, so a slot runs
// where the caller calls it.

#include "attributes/Holds.h"
#include "link/GameLink.h"

#include <QObject>
#include <QTimer>

namespace velmor {

// What the latest look at the game found: no window titled "TKS", the window and its process
// opened, or the window and its process refused (with the backend's cause); Unknown before the
// first look.
struct GameStatus {
    enum Kind { Unknown, NotFound, Found, Refused };
    Kind kind = Unknown;
    mdlvr::OpenRefusal cause = mdlvr::OpenRefusal::None;
    bool operator==(const GameStatus&) const = default;
};

class Session : public QObject {
    Q_OBJECT
public:
    // How often the status is looked at while the window is shown.
    static constexpr int ProbeMs = 1000;

    explicit Session(mdlvr::ProcessBackend& backend, QObject* parent = nullptr);
    ~Session() override;

    mdlvr::GameLink& link() { return link_; }
    Holds& holds() { return holds_; }
    const Holds& holds() const { return holds_; }
    GameStatus status() const { return status_; }
    // Whether any hold's tick is on.
    bool holdsRunning() const;
    // The status look's timer (running while the game is watched).
    const QTimer& statusProbe() const { return probe_; }

public slots:
    // The global keys and the team editor's empty entry.
    void holdAgain() { holds_.HoldAgain(); }
    void stopAllHolds() { holds_.StopAllHolds(); }
    void stopMemberHolds(int fromSlot) { holds_.StopMemberHoldTicks(fromSlot); }

    // Looks at the game now, and then every ProbeMs while `on`; nothing while off.
    void watchGame(bool on);
    // One look now.
    void probeGame();

    // The game started by --run has ended: its exit status, or a signal; `soon` when right
    // after its start.
    void gameHasEnded(bool bySignal, int number, bool soon);

signals:
    // An attach or a look found the game's window but its process was refused. An attach
    // tells each time; a look only when the status turns to refused.
    void refused(mdlvr::OpenRefusal cause);
    // The game started by --run has ended.
    void gameEnded(bool bySignal, int number, bool soon);
    // Row `row`'s hold started, stopped or had its end moved.
    void holdChanged(int row);
    // The status changed (also the cause of a refusal).
    void statusChanged(velmor::GameStatus status);

private:
    mdlvr::GameLink link_;
    Holds holds_;
    QTimer probe_;
    GameStatus status_;
};

} // namespace velmor

Q_DECLARE_METATYPE(velmor::GameStatus)

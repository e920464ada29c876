#include "Session.h"

namespace velmor {

Session::Session(mdlvr::ProcessBackend& backend, QObject* parent)
    : QObject(parent), link_(backend), holds_(link_) {
    link_.setRefusalWatcher([this](mdlvr::OpenRefusal cause) { emit refused(cause); });
    connect(&holds_, &Holds::holdChanged, this, &Session::holdChanged, Qt::DirectConnection);
    probe_.setInterval(ProbeMs);
    connect(&probe_, &QTimer::timeout, this, &Session::probeGame);
}

Session::~Session() {
    link_.setRefusalWatcher({});
}

bool Session::holdsRunning() const {
    for (int row = 0; row < Holds::Rows; ++row)
        if (holds_.tick(row)->isActive())
            return true;
    return false;
}

void Session::watchGame(bool on) {
    if (!on) {
        probe_.stop();
        return;
    }
    if (probe_.isActive())
        return;
    probeGame();
    probe_.start();
}

void Session::probeGame() {
    // What an attach would find, by the link's own choice among windows titled "TKS": its
    // window looked up, its process opened and closed at once; the editors' attach stays.
    const mdlvr::GameLink::Probe probe = link_.ProbeGame();
    const GameStatus now = probe.opened ? GameStatus{GameStatus::Found}
                           : probe.refusal != mdlvr::OpenRefusal::None
                               ? GameStatus{GameStatus::Refused, probe.refusal}
                               : GameStatus{GameStatus::NotFound};
    if (now == status_)
        return;
    status_ = now;
    emit statusChanged(now);
    if (now.kind == GameStatus::Refused)
        emit refused(now.cause);
}

void Session::gameHasEnded(bool bySignal, int number, bool soon) {
    emit gameEnded(bySignal, number, soon);
    // Its window has gone with it: the status says so at once, not a second later.
    if (probe_.isActive())
        probeGame();
}

} // namespace velmor

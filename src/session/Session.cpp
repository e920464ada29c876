#include "Session.h"

namespace velmor {

GameStatus ProbeGame(mdlvr::ProcessBackend& backend) {
    const std::uint32_t pid = backend.FindWindowProcess(mdlvr::GameWindowTitle);
    if (pid == 0)
        return {GameStatus::NotFound};
    if (const mdlvr::ProcessHandle h = backend.OpenProcess(pid); h != 0) {
        backend.CloseProcess(h);
        return {GameStatus::Found, mdlvr::OpenRefusal::None};
    }
    // A process that ended between the lookup and the open is no refusal: the game is gone.
    const mdlvr::OpenRefusal cause = backend.LastOpenRefusal();
    if (cause == mdlvr::OpenRefusal::None)
        return {GameStatus::NotFound};
    return {GameStatus::Refused, cause};
}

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
    const GameStatus now = ProbeGame(link_.backend());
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

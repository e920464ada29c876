#pragma once
// One Velmor per user. The window program holds a lock for its whole run; the lock goes with
// its process however that ends (a crash, SIGKILL, a lost X server), so it never blocks the
// next start. Plain C++, no Qt: the launcher asks before it starts a game.
//
// Linux: flock on "velmor.lock" in the user's runtime folder (XDG_RUNTIME_DIR, or the folder
// Velmor would give Qt), and beside it a socket on which the running window takes a request to
// come to the front. Windows: a named mutex of the login session, and the window found by its
// title.

#include <string>

namespace mdlvr {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock(); // releases it

    // True when this process holds the lock: no other Velmor of this user runs.
    bool held() const { return handle_ != Invalid; }

private:
    friend InstanceLock TakeInstanceLock();
#ifdef _WIN32
    using Handle = void*;
    static constexpr Handle Invalid = nullptr;
#else
    using Handle = int;
    static constexpr Handle Invalid = -1;
#endif
    Handle handle_ = Invalid;
};

// Takes the lock for as long as the result lives; not held() when another Velmor holds it.
InstanceLock TakeInstanceLock();

// Whether another Velmor of this user runs now. Takes nothing: the launcher asks it before it
// starts a game, so `velmor --run` starts nothing while Velmor runs.
bool VelmorRuns();

// Asks the Velmor that runs to bring its window to the front; true when it did (Linux: it
// answered within a few seconds; Windows: its window was found).
bool RaiseRunningVelmor();

// The lines standard error gets for a second start: raised, or --run refused.
std::string AlreadyRunsRaised(bool raised);
std::string AlreadyRunsNoGameStarted();

#ifndef _WIN32
// The running window's side of RaiseRunningVelmor: a socket that takes the requests. Start it
// only while holding the lock (a socket file left by a Velmor that died is replaced).
class RaiseListener {
public:
    RaiseListener() = default;
    RaiseListener(const RaiseListener&) = delete;
    RaiseListener& operator=(const RaiseListener&) = delete;
    ~RaiseListener();

    // Listens; false when the socket could not be made (Velmor runs on, only unraisable).
    bool Listen();
    // The listening socket, readable when a request may wait (for the event loop to watch).
    int fd() const { return fd_; }
    // Takes the connections that wait and answers them; true when one asked to be raised.
    // Never waits long for a client that sends nothing.
    bool Answer();

private:
    int fd_ = -1;
    std::string path_;
};

// The folder the lock and the socket live in; empty when the user has none of their own.
std::string InstanceFolder();
#endif

} // namespace mdlvr

#pragma once
// What a backend says about a game window's process it did not open: the facts, for whoever
// shows them to turn into advice for the player (the window side, or standard error).

#include <cstdint>
#include <functional>

namespace mdlvr {

struct RefusedProcess {
    enum Cause {
        SystemError,    // the system refused or failed; `error` says how (EFAULT: no game memory)
        OtherUser,      // `id`: the uid of another user that the process holds
        OtherGroup,     // `id`: the gid of another group that the process holds
        Capabilities,   // `capabilities`: what it holds that the user does not
        Undumpable,     // not dumpable (a set-user-id start, or it asked not to be inspected)
        OtherNamespace, // in a user namespace another user made (`id`: its owner), or outside
                        // Velmor's (`id` 0xFFFFFFFF)
    } cause = SystemError;
    std::uint32_t pid = 0;
    int error = 0;
    std::uint32_t id = 0;
    std::uint64_t capabilities = 0;
    std::uint32_t userUid = 0, userGid = 0; // the user Velmor works for
};

// Told once for each distinct cause a backend did not open the game's process.
using RefusalDiagnostics = std::function<void(const RefusedProcess&)>;

} // namespace mdlvr

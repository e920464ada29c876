#pragma once
// The one-line advice written to standard error when the game's window was found but its
// process was not opened. Plain C++ without Qt, so that the root link service and the launcher
// can write the same lines as the window.

#include "link/RefusedProcess.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace velmor::notices {

inline std::string FoundGameWindow(std::uint32_t pid) {
    return "Velmor: found the game window (pid " + std::to_string(pid) + ")";
}

// The text for the given errno when the game's memory cannot be opened.
inline std::string PermissionAdvice(int error, std::uint32_t pid) {
    if (error == EPERM || error == EACCES)
        return FoundGameWindow(pid) + " but may not access its memory (" + std::strerror(error) +
               "). Start the game through Velmor: velmor --run -- <game command>; or run "
               "Velmor as the same user as the game with kernel.yama.ptrace_scope=0; or run it "
               "with sudo";
    if (error == EFAULT)
        return FoundGameWindow(pid) + " but that process has no game memory at the game's "
                                      "addresses; it is not attached";
    return FoundGameWindow(pid) + " but could not open the process: " + std::strerror(error);
}

// The text when the game's window belongs to a process of another user.
inline std::string OtherUserAdvice(std::uint32_t pid, std::uint32_t owner, std::uint32_t user) {
    return FoundGameWindow(pid) + ", but its process runs as user " + std::to_string(owner) +
           "; Velmor edits only the games of the user who started it (user " +
           std::to_string(user) + ")";
}

// The texts for a process with another group's rights, with capabilities, or not dumpable.
inline std::string OtherGroupAdvice(std::uint32_t pid, std::uint32_t group,
                                    std::uint32_t userGroup) {
    return FoundGameWindow(pid) + ", but its process holds the rights of group " +
           std::to_string(group) +
           " (a set-group-id program); Velmor edits only processes with the rights of the user "
           "who started it (group " +
           std::to_string(userGroup) + "); it is not attached";
}

inline std::string CapabilityAdvice(std::uint32_t pid, std::uint64_t capabilities,
                                    std::uint32_t user) {
    char mask[32];
    std::snprintf(mask, sizeof mask, "%016llx", static_cast<unsigned long long>(capabilities));
    return FoundGameWindow(pid) + ", but its process holds capabilities (" + mask + ") that user " +
           std::to_string(user) + " does not have (a file capability); it is not attached";
}

inline std::string UndumpableAdvice(std::uint32_t pid) {
    return FoundGameWindow(pid) + ", but its process is not dumpable (it started as a "
                                  "set-user-id or set-group-id program, or asked not to be "
                                  "inspected); it is not attached";
}

inline std::string OtherNamespaceAdvice(std::uint32_t pid, std::uint32_t owner,
                                        std::uint32_t user) {
    const std::string where = owner == 0xFFFFFFFFu ? std::string("outside Velmor's")
                                                   : "that user " + std::to_string(owner) + " made";
    return FoundGameWindow(pid) + ", but its process runs in a user namespace " + where +
           "; Velmor edits only the games of the user who started it (user " +
           std::to_string(user) + "); it is not attached";
}

// The line for what the link said about a process it did not open.
inline std::string Advice(const mdlvr::RefusedProcess& r) {
    using R = mdlvr::RefusedProcess;
    switch (r.cause) {
    case R::OtherUser:
        return OtherUserAdvice(r.pid, r.id, r.userUid);
    case R::OtherGroup:
        return OtherGroupAdvice(r.pid, r.id, r.userGid);
    case R::Capabilities:
        return CapabilityAdvice(r.pid, r.capabilities, r.userUid);
    case R::Undumpable:
        return UndumpableAdvice(r.pid);
    case R::OtherNamespace:
        return OtherNamespaceAdvice(r.pid, r.id, r.userUid);
    case R::SystemError:
        break;
    }
    return PermissionAdvice(r.error, r.pid);
}

// The advice on standard error, one line each.
inline void WriteAdvice(const mdlvr::RefusedProcess& r) {
    std::fprintf(stderr, "%s\n", Advice(r).c_str());
}

} // namespace velmor::notices

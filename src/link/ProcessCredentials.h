#pragma once
// Who a Linux process is and what it may do, as its /proc/PID/status tells it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace mdlvr {

struct ProcessCredentials {
    std::array<uid_t, 4> uids{}; // real, effective, saved, file system
    std::array<gid_t, 4> gids{};
    std::uint64_t capEffective = 0;
    std::uint64_t capPermitted = 0;
};

// The Uid, Gid, CapEff and CapPrm lines of a status file's text; nullopt when one is missing
// or malformed.
std::optional<ProcessCredentials> ParseProcessStatus(std::string_view status);

// Where a process's user namespace stands from this program's own. Ids and capabilities in
// /proc/PID/status are those this program's namespace sees; what they allow depends on it.
struct UserNamespace {
    enum Kind {
        Same,    // this program's own
        Below,   // nested under it; `owner` made the namespace right under this program's
        Outside, // not under it (a sibling or an ancestor)
    } kind = Same;
    uid_t owner = 0;
    bool operator==(const UserNamespace&) const = default;
};
// nullopt (errno set) when the process's namespace cannot be looked at.
std::optional<UserNamespace> ReadUserNamespace(pid_t pid);

// The whole of a small /proc file, and the owner the file has while it is read; nullopt
// (errno set) when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, struct stat* owner = nullptr);

// The process's credentials; with `owner`, also who owns its status file: a process that is
// not dumpable has its /proc files owned by root rather than by its effective user and group.
// nullopt with errno set (EIO: a status file that does not parse).
std::optional<ProcessCredentials> ReadProcessCredentials(pid_t pid, struct stat* owner = nullptr);

} // namespace mdlvr

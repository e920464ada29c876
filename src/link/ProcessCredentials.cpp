/*
 * Reads what /proc tells of a process's ids, capabilities and user namespace. A status file is
 * read whole, its owner is taken from the same descriptor, and the text is then parsed into
 * credentials. The namespace is looked up separately, by comparing the device and inode of
 * namespace files and climbing from parent to parent. Failures come back as nullopt, and the
 * functions that touch the system leave the reason in errno.
 */
#include "ProcessCredentials.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <type_traits>
#include <unistd.h>

namespace mdlvr {

std::optional<ProcessCredentials> ParseProcessStatus(std::string_view status) {
    ProcessCredentials c;
    bool uids = false, gids = false, eff = false, prm = false;
    // Fills every element of `out` or fails. from_chars skips no blanks itself, so they are
    // stripped before each number. "\t1000\t1000\t1000\t1000" gives four ids; with only three, the
    // fourth pass finds no digits and returns false.
    auto numbers = [](std::string_view rest, auto& out) {
        for (auto& value : out) {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            unsigned long long v = 0;
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
            // Ids are parsed wider than they are stored, so 4294967296 is rejected here instead of
            // being cut to 0, which is root's id.
            if (error != std::errc() || end == rest.data() || v > 0xFFFFFFFFull)
                return false;
            value = static_cast<std::remove_reference_t<decltype(value)>>(v);
            rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        }
        return rest.empty() || rest.front() == ' ' || rest.front() == '\t';
    };
    // Hexadecimal without a 0x prefix: "\t0000000000000003" gives 3, bits 0 and 1. A value beyond
    // 64 bits or a trailing character other than a blank fails.
    auto mask = [](std::string_view rest, std::uint64_t& out) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), out, 16);
        return error == std::errc() && end != rest.data() &&
               (end == rest.data() + rest.size() || *end == ' ' || *end == '\t');
    };
    while (!status.empty()) {
        const std::size_t eol = status.find('\n');
        const std::string_view line = status.substr(0, eol);
        // A last line without a newline takes all that is left; npos + 1 would wrap to 0 and the
        // loop would never end.
        status.remove_prefix(eol == std::string_view::npos ? status.size() : eol + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, colon), rest = line.substr(colon + 1);
        if (key == "Uid")
            uids = numbers(rest, c.uids);
        else if (key == "Gid")
            gids = numbers(rest, c.gids);
        else if (key == "CapEff")
            eff = mask(rest, c.capEffective);
        else if (key == "CapPrm")
            prm = mask(rest, c.capPermitted);
    }
    // A missing line must not pass: the fields start at 0, and uid 0 would read as root.
    if (!(uids && gids && eff && prm))
        return std::nullopt;
    return c;
}

std::optional<std::string> ReadSmallFile(const std::string& path, struct stat* owner) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t n;
    // A /proc file gives all it has up to the size asked for: a shorter piece is its end.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (n < static_cast<ssize_t>(sizeof buffer)) {
            n = 0;
            break;
        }
    }
    // Kept before fstat and close, either of which may change errno. `owner` is filled only after
    // a complete read.
    int error = errno;
    if (n == 0 && owner && ::fstat(fd, owner) != 0) {
        n = -1;
        error = errno;
    }
    ::close(fd);
    if (n < 0) {
        errno = error;
        return std::nullopt;
    }
    return text;
}

std::optional<UserNamespace> ReadUserNamespace(pid_t pid) {
    // This program's own namespace does not change (it never enters another).
    static const struct stat own = [] {
        struct stat s {};
        if (::stat("/proc/self/ns/user", &s) != 0)
            s.st_ino = 0;
        return s;
    }();
    // Inode 0 marks a failed look at the own namespace. The static is set once, so every later
    // call fails as well.
    if (own.st_ino == 0) {
        errno = EIO;
        return std::nullopt;
    }
    const std::string path = "/proc/" + std::to_string(pid) + "/ns/user";
    auto isOwn = [](const struct stat& s) {
        return s.st_dev == own.st_dev && s.st_ino == own.st_ino;
    };
    // Most games share this program's namespace: one look at the link, no descriptor.
    struct stat first {};
    if (::stat(path.c_str(), &first) != 0)
        return std::nullopt;
    if (isOwn(first))
        return UserNamespace{};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Compared again on the open descriptor, since the process may have changed namespace between
    // the stat and the open.
    auto same = [&](int ns) {
        struct stat s {};
        return ::fstat(ns, &s) == 0 && isOwn(s);
    };
    std::optional<UserNamespace> where;
    if (same(fd))
        where = UserNamespace{};
    // Up the chain to the namespace right under this program's; the kernel nests at most 32.
    for (int depth = 0; !where && depth < 40; ++depth) {
        const int parent = ::ioctl(fd, NS_GET_PARENT);
        if (parent < 0) {
            // EPERM: the parent lies outside this program's namespace (or there is none).
            if (errno == EPERM)
                where = UserNamespace{UserNamespace::Outside, 0};
            break;
        }
        if (same(parent)) {
            uid_t owner = 0;
            // Asked of `fd`, not `parent`: for a process in C, nested in B, nested in ours, the
            // first pass moves `fd` to B, the second finds ours as parent and reports B's owner.
            if (::ioctl(fd, NS_GET_OWNER_UID, &owner) == 0)
                where = UserNamespace{UserNamespace::Below, owner};
            ::close(parent);
            break;
        }
        ::close(fd);
        // The parent's descriptor takes the place of the closed child's, so one close after the
        // loop is enough.
        fd = parent;
    }
    const int error = errno;
    ::close(fd);
    if (!where)
        errno = error != 0 ? error : EIO;
    return where;
}

std::optional<ProcessCredentials> ReadProcessCredentials(pid_t pid, struct stat* owner) {
    const std::optional<std::string> status =
        ReadSmallFile("/proc/" + std::to_string(pid) + "/status", owner);
    if (!status)
        return std::nullopt;
    std::optional<ProcessCredentials> c = ParseProcessStatus(*status);
    if (!c)
        errno = EIO;
    return c;
}

} // namespace mdlvr

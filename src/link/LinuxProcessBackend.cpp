#include "LinuxProcessBackend.h"

#include "MemoryLayout.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace mdlvr {

namespace {

int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Causes of refusal that are no errno, for reporting each once.
constexpr int OtherUserCause = -1;
constexpr int OtherGroupCause = -2;
constexpr int CapabilityCause = -3;
constexpr int UndumpableCause = -4;

// A pidfd becomes readable once its process has ended.
bool Ended(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

template <typename Reply> struct Freer {
    void operator()(Reply* r) const { std::free(r); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, Freer<Reply>>;

std::string Found(std::uint32_t pid) {
    return "Velmor: found the game window (pid " + std::to_string(pid) + ")";
}

// The whole of a small /proc file, and the owner the file has while it is read; nullopt
// (errno set) when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, struct stat* owner = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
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

// True when every byte of [first, last] lies in mappings the process may write, by its
// /proc/PID/maps. The file is sorted by address and read in small pieces only as far as the
// range: the kernel writes each piece's lines as they are asked for, and a whole page of them
// (names of libraries included) costs several times the write it guards.
bool RangeWritable(pid_t pid, std::uint64_t first, std::uint64_t last) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/maps").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::uint64_t next = first; // the first byte not yet found writable
    char buffer[256];
    std::string pending;
    bool done = false;
    ssize_t n;
    while (!done && next <= last && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t eol;
        while (!done && next <= last && (eol = pending.find('\n')) != std::string::npos) {
            unsigned long long start = 0, end = 0;
            char perms[5] = {};
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (std::sscanf(line.c_str(), "%llx-%llx %4s", &start, &end, perms) != 3 || start > next) {
                done = true; // unreadable, or a gap before the rest of the range
            } else if (end > next) {
                if (perms[1] != 'w')
                    done = true;
                else
                    next = end;
            }
        }
    }
    ::close(fd);
    return next > last;
}

} // namespace

std::optional<ProcessCredentials> ParseProcessStatus(std::string_view status) {
    ProcessCredentials c;
    bool uids = false, gids = false, eff = false, prm = false;
    auto numbers = [](std::string_view rest, auto& out) {
        for (auto& value : out) {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            unsigned long long v = 0;
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
            if (error != std::errc() || end == rest.data() || v > 0xFFFFFFFFull)
                return false;
            value = static_cast<std::remove_reference_t<decltype(value)>>(v);
            rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        }
        return rest.empty() || rest.front() == ' ' || rest.front() == '\t';
    };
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
    if (!(uids && gids && eff && prm))
        return std::nullopt;
    return c;
}

OwnerVerdict CheckOwner(const ProcessCredentials& process, LinkUser user) {
    for (uid_t id : process.uids)
        if (id != user.uid)
            return {OwnerVerdict::OtherUser, id};
    for (gid_t id : process.gids)
        if (id != user.gid)
            return {OwnerVerdict::OtherGroup, id};
    // Root holds every capability; any other user none.
    if (user.uid != 0 && (process.capPermitted != 0 || process.capEffective != 0))
        return {OwnerVerdict::Capabilities, 0};
    return {};
}

std::string PermissionAdvice(int error, std::uint32_t pid) {
    if (error == EPERM || error == EACCES)
        return Found(pid) + " but may not access its memory (" + std::strerror(error) +
               "). Start the game through Velmor: velmor --run -- <game command>; or run "
               "Velmor as the same user as the game with kernel.yama.ptrace_scope=0; or run it "
               "with sudo";
    if (error == EFAULT)
        return Found(pid) + " but that process has no game memory at the game's addresses; it "
                            "is not attached";
    return Found(pid) + " but could not open the process: " + std::strerror(error);
}

std::string OtherUserAdvice(std::uint32_t pid, uid_t owner, uid_t user) {
    return Found(pid) + ", but its process runs as user " + std::to_string(owner) +
           "; Velmor edits only the games of the user who started it (user " +
           std::to_string(user) + ")";
}

std::string OtherGroupAdvice(std::uint32_t pid, gid_t group, gid_t userGroup) {
    return Found(pid) + ", but its process holds the rights of group " + std::to_string(group) +
           " (a set-group-id program); Velmor edits only processes with the rights of the user "
           "who started it (group " + std::to_string(userGroup) + "); it is not attached";
}

std::string CapabilityAdvice(std::uint32_t pid, std::uint64_t capabilities, uid_t user) {
    char mask[32];
    std::snprintf(mask, sizeof mask, "%016llx", static_cast<unsigned long long>(capabilities));
    return Found(pid) + ", but its process holds capabilities (" + mask + ") that user " +
           std::to_string(user) + " does not have (a file capability); it is not attached";
}

std::string UndumpableAdvice(std::uint32_t pid) {
    return Found(pid) + ", but its process is not dumpable (it started as a set-user-id or "
                        "set-group-id program, or asked not to be inspected); it is not attached";
}

uid_t InvokingUser() {
    if (::geteuid() != 0)
        return ::getuid();
    for (const char* name : {"SUDO_UID", "PKEXEC_UID"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long uid = std::strtoul(value, &end, 10);
        // A value that is no user id names nobody, rather than letting root's own processes in.
        return errno == 0 && *end == '\0' && uid < 0xFFFFFFFFul ? static_cast<uid_t>(uid)
                                                                : static_cast<uid_t>(-1);
    }
    return 0;
}

LinkUser InvokingLinkUser() {
    const uid_t uid = InvokingUser();
    if (::geteuid() != 0)
        return {uid, ::getgid()};
    if (uid == 0)
        return {0, 0};
    // The user database's group; a user it does not know has no group of anyone's.
    const passwd* entry = uid == static_cast<uid_t>(-1) ? nullptr : ::getpwuid(uid);
    return {uid, entry ? entry->pw_gid : static_cast<gid_t>(-1)};
}

struct LinuxProcessBackend::X11 {
    std::string display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, netWmName = 0, utf8String = 0, netWmPid = 0;
    bool hasResource = false;

    ~X11() {
        if (connection)
            xcb_disconnect(connection);
    }

    bool connect() {
        if (connection && !xcb_connection_has_error(connection))
            return true;
        if (connection)
            xcb_disconnect(connection);
        int screenNumber = 0;
        connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
        if (xcb_connection_has_error(connection))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            // No such screen: no root window to look under; ask afresh next time.
            xcb_disconnect(connection);
            connection = nullptr;
            return false;
        }
        root = it.data->root;
        // The extension query travels with the atoms: one round trip for all of them.
        xcb_prefetch_extension_data(connection, &xcb_res_id);
        const char* names[] = {"_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID"};
        xcb_intern_atom_cookie_t cookies[4];
        for (int i = 0; i < 4; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])),
                                         names[i]);
        xcb_atom_t* atoms[] = {&clientList, &netWmName, &utf8String, &netWmPid};
        for (int i = 0; i < 4; ++i) {
            ReplyPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(connection, cookies[i], nullptr));
            *atoms[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection, &xcb_res_id);
        hasResource = res && res->present;
        return true;
    }

    // The windows the last lookup was told of: the next lookup asks about them in the same
    // round trip as the fresh list, and uses those answers only if the list is still the same.
    std::vector<xcb_window_t> lastWindows;

    // Top-level windows: the window manager's client list when there is one, else the root's
    // children. Both are asked for at once.
    struct ListCookies {
        xcb_get_property_cookie_t clientList;
        xcb_query_tree_cookie_t tree;
    };
    ListCookies askList() {
        return {xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096),
                xcb_query_tree(connection, root)};
    }
    std::vector<xcb_window_t> readList(ListCookies c) {
        ReplyPtr<xcb_get_property_reply_t> list(xcb_get_property_reply(connection, c.clientList, nullptr));
        ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, c.tree, nullptr));
        std::vector<xcb_window_t> windows;
        if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
            auto* w = static_cast<xcb_window_t*>(xcb_get_property_value(list.get()));
            windows.assign(w, w + xcb_get_property_value_length(list.get()) / 4);
        }
        if (windows.empty() && tree) {
            xcb_window_t* c = xcb_query_tree_children(tree.get());
            windows.assign(c, c + xcb_query_tree_children_length(tree.get()));
        }
        return windows;
    }

    // The pid of the client that created the window, as the server knows it; 0 when the
    // server cannot tell (a client on another machine).
    std::uint32_t serverPid(xcb_res_query_client_ids_cookie_t cookie) {
        ReplyPtr<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(connection, cookie, nullptr));
        if (!reply)
            return 0;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
             xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1)
                return *xcb_res_client_id_value_value(it.data);
        }
        return 0;
    }

    // A window's titles and owner, asked for; every request goes out before any reply is read.
    struct WindowCookies {
        xcb_get_property_cookie_t netName, name, pid;
        xcb_res_query_client_ids_cookie_t owner;
    };
    std::vector<WindowCookies> askWindows(const std::vector<xcb_window_t>& windows) {
        std::vector<WindowCookies> cookies;
        cookies.reserve(windows.size());
        for (xcb_window_t w : windows) {
            WindowCookies c{xcb_get_property(connection, 0, w, netWmName, utf8String, 0, 64),
                            xcb_get_property(connection, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
                            {}, {}};
            if (hasResource) {
                const xcb_res_client_id_spec_t creatorPidRequest{
                    w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
                c.owner = xcb_res_query_client_ids(connection, 1, &creatorPidRequest);
            } else {
                c.pid = xcb_get_property(connection, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1);
            }
            cookies.push_back(c);
        }
        return cookies;
    }
    // Answers that will not be used still leave the connection.
    void dropWindows(const std::vector<WindowCookies>& cookies) {
        for (const WindowCookies& c : cookies) {
            xcb_discard_reply(connection, c.netName.sequence);
            xcb_discard_reply(connection, c.name.sequence);
            xcb_discard_reply(connection, hasResource ? c.owner.sequence : c.pid.sequence);
        }
    }
    std::vector<std::uint32_t> readWindows(const std::vector<WindowCookies>& cookies,
                                           std::string_view title) {
        auto matches = [&](const ReplyPtr<xcb_get_property_reply_t>& r) {
            if (!r || r->format != 8)
                return false;
            std::string_view value(static_cast<const char*>(xcb_get_property_value(r.get())),
                                   static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
            return value == title;
        };
        std::vector<std::uint32_t> found;
        for (const WindowCookies& c : cookies) {
            ReplyPtr<xcb_get_property_reply_t> netName(xcb_get_property_reply(connection, c.netName, nullptr));
            ReplyPtr<xcb_get_property_reply_t> name(xcb_get_property_reply(connection, c.name, nullptr));
            const bool match = matches(netName) || matches(name);
            std::uint32_t owner = 0;
            if (hasResource) {
                // Every reply is taken off the connection, used or not.
                owner = serverPid(c.owner);
            } else {
                ReplyPtr<xcb_get_property_reply_t> pid(xcb_get_property_reply(connection, c.pid, nullptr));
                if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
                    owner = *static_cast<std::uint32_t*>(xcb_get_property_value(pid.get()));
            }
            if (match && owner != 0)
                found.push_back(owner);
        }
        return found;
    }

    // The owners of every top-level window titled exactly `title`, in the order the windows
    // are listed; a window whose owner cannot be told gives none. Every answer is the
    // server's of this lookup. When the windows are those of the last lookup (a hold asks ten
    // times a second, and the desktop rarely changes in between), one round trip does: the
    // questions about them travel with the question for the list. Otherwise a second round
    // trip asks about the windows the list names.
    std::vector<std::uint32_t> find(std::string_view title) {
        if (!connect())
            return {};
        const ListCookies list = askList();
        std::vector<WindowCookies> guessed = askWindows(lastWindows);
        std::vector<xcb_window_t> windows = readList(list);
        if (windows != lastWindows) {
            dropWindows(guessed);
            guessed = askWindows(windows);
            lastWindows = std::move(windows);
        }
        return readWindows(guessed, title);
    }
};

LinuxProcessBackend::LinuxProcessBackend()
    : LinuxProcessBackend([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }) {}

LinuxProcessBackend::LinuxProcessBackend(Diagnostics diagnostics, std::string display)
    : LinuxProcessBackend(std::move(diagnostics), std::move(display), InvokingLinkUser()) {}

LinuxProcessBackend::LinuxProcessBackend(Diagnostics diagnostics, std::string display, LinkUser user)
    : x_(std::make_unique<X11>()), diagnostics_(std::move(diagnostics)), user_(user) {
    x_->display = std::move(display);
}

LinuxProcessBackend::~LinuxProcessBackend() {
    while (!open_.empty())
        CloseProcess(open_.begin()->first);
}

namespace {

// The process's credentials; with `owner`, also who owns its status file: a process that is
// not dumpable has its /proc files owned by root rather than by its effective user and group.
std::optional<ProcessCredentials> ReadCredentials(pid_t pid, struct stat* owner = nullptr) {
    const std::optional<std::string> status =
        ReadSmallFile("/proc/" + std::to_string(pid) + "/status", owner);
    if (!status)
        return std::nullopt;
    std::optional<ProcessCredentials> c = ParseProcessStatus(*status);
    if (!c)
        errno = EIO;
    return c;
}

} // namespace

std::uint32_t LinuxProcessBackend::FindWindowProcess(std::string_view title) {
    const std::vector<std::uint32_t> owners = x_->find(title);
    // Another user's window listed first must not hide the user's own game.
    for (std::uint32_t pid : owners) {
        const std::optional<ProcessCredentials> c = ReadCredentials(static_cast<pid_t>(pid));
        if (c && CheckOwner(*c, user_).kind != OwnerVerdict::OtherUser)
            return pid;
    }
    return owners.empty() ? 0 : owners.front();
}

void LinuxProcessBackend::report(int cause, const std::string& line) {
    if (diagnostics_ && reported_.insert(cause).second)
        diagnostics_(line);
}

ProcessHandle LinuxProcessBackend::OpenProcess(std::uint32_t pid) {
    refusal_ = OpenRefusal::None;
    if (pid == 0 || pid > 0x7FFFFFFF)
        return 0;
    const pid_t p = static_cast<pid_t>(pid);
    const int pidfd = PidfdOpen(p);
    if (pidfd < 0)
        return 0;
    int mem = -1;
    // A process that ended meanwhile is no refusal: nothing is said about it.
    auto refuse = [&](OpenRefusal why, int cause, const std::string& line) -> ProcessHandle {
        if (!Ended(pidfd)) {
            refusal_ = why;
            report(cause, line);
        }
        if (mem >= 0)
            ::close(mem);
        ::close(pidfd);
        return 0;
    };
    // Whose rights the process holds, read while the pidfd holds the pid. Nothing is said when
    // it passes; else the refusal is made and false returned.
    auto judge = [&]() -> bool {
        struct stat entry {};
        const std::optional<ProcessCredentials> c = ReadCredentials(p, &entry);
        const int error = errno;
        if (!c) {
            refuse(error == ENOENT || error == ESRCH ? OpenRefusal::None : OpenRefusal::AccessDenied,
                   error, PermissionAdvice(error, pid));
            return false;
        }
        switch (const OwnerVerdict v = CheckOwner(*c, user_); v.kind) {
        case OwnerVerdict::OtherUser:
            refuse(OpenRefusal::OtherUser, OtherUserCause,
                   OtherUserAdvice(pid, static_cast<uid_t>(v.id), user_.uid));
            return false;
        case OwnerVerdict::OtherGroup:
            refuse(OpenRefusal::OtherUser, OtherGroupCause,
                   OtherGroupAdvice(pid, static_cast<gid_t>(v.id), user_.gid));
            return false;
        case OwnerVerdict::Capabilities:
            refuse(OpenRefusal::AccessDenied, CapabilityCause,
                   CapabilityAdvice(pid, c->capPermitted | c->capEffective, user_.uid));
            return false;
        case OwnerVerdict::Allowed:
            break;
        }
        if (entry.st_uid != c->uids[1] || entry.st_gid != c->gids[1]) {
            refuse(OpenRefusal::AccessDenied, UndumpableCause, UndumpableAdvice(pid));
            return false;
        }
        return true;
    };
    if (!judge())
        return 0;
    // The memory file is bound to the image the process runs now. An exec that replaced it
    // before the open has also replaced the credentials (the kernel switches both under one
    // lock), so judging again afterwards refuses a set-user-id program that slipped in.
    mem = ::open(("/proc/" + std::to_string(p) + "/mem").c_str(), O_RDWR | O_CLOEXEC);
    if (mem < 0) {
        const int error = errno;
        return refuse(error == ENOENT || error == ESRCH ? OpenRefusal::None : OpenRefusal::AccessDenied,
                      error, PermissionAdvice(error, pid));
    }
    if (!judge())
        return 0;
    // The game's party block must be readable: a process without memory where the game keeps
    // it is not the game and is not attached.
    std::uint8_t probe[layout::PartyRegion.last - layout::PartyRegion.first + 1];
    const ssize_t got = ::pread(mem, probe, sizeof probe, layout::PartyBlock);
    const int error = got < 0 ? errno : EFAULT;
    if (got != static_cast<ssize_t>(sizeof probe)) {
        const bool denied = error == EPERM || error == EACCES;
        return refuse(denied ? OpenRefusal::AccessDenied : OpenRefusal::NotTheGame,
                      denied ? error : EFAULT, PermissionAdvice(denied ? error : EFAULT, pid));
    }
    if (Ended(pidfd))
        return refuse(OpenRefusal::None, ESRCH, {});
    const ProcessHandle h = next_++;
    open_[h] = Process{pidfd, mem, p, {}};
    return h;
}

bool LinuxProcessBackend::ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer,
                                     std::size_t n) {
    const auto it = open_.find(h);
    if (it == open_.end() || n == 0 || Ended(it->second.pidfd))
        return false;
    const ssize_t got = ::pread(it->second.mem, buffer, n, address);
    // A process that ended during the read gave bytes of no game.
    return got == static_cast<ssize_t>(n) && !Ended(it->second.pidfd);
}

// The memory file writes even where the game protects its pages; the game's protections are
// kept by asking its mappings first. Asking before every field made a hold tick's writes cost
// several times what they did with process_vm_writev, so a region found writable is taken as
// writable for the rest of this handle's life, which is one operation: every operation
// attaches afresh (as the Win32 link does with the pages' protection).
bool LinuxProcessBackend::writable(Process& p, std::uint32_t address, std::size_t n) {
    const auto& regions = layout::Regions;
    for (std::size_t r = 0; r < std::size(regions); ++r) {
        if (address < regions[r].first || address > regions[r].last ||
            n - 1 > regions[r].last - address)
            continue;
        if (!p.regionWritable[r])
            p.regionWritable[r] = RangeWritable(p.pid, regions[r].first, regions[r].last);
        // A region the game protects in part still takes writes to its writable pages.
        return p.regionWritable[r] || RangeWritable(p.pid, address, address + n - 1);
    }
    return RangeWritable(p.pid, address, std::uint64_t{address} + n - 1);
}

bool LinuxProcessBackend::WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                                      std::size_t n) {
    const auto it = open_.find(h);
    if (it == open_.end() || n == 0 || Ended(it->second.pidfd) || !writable(it->second, address, n))
        return false;
    if (beforeWrite_)
        beforeWrite_();
    const ssize_t put = ::pwrite(it->second.mem, buffer, n, address);
    if (afterWrite_)
        afterWrite_();
    // A process that ended meanwhile took the bytes with it: the write did not reach the game.
    return put == static_cast<ssize_t>(n) && !Ended(it->second.pidfd);
}

void LinuxProcessBackend::CloseProcess(ProcessHandle h) {
    const auto it = open_.find(h);
    if (it == open_.end())
        return;
    ::close(it->second.mem);
    ::close(it->second.pidfd);
    open_.erase(it);
}

} // namespace mdlvr

#include "LinuxProcessBackend.h"

#include "MemoryLayout.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace mdlvr {

namespace {

int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

struct ProcessEntry {
    int pidfd;
    pid_t pid;
};

// The handle stores the pidfd and the pid side by side in one integer.
ProcessHandle MakeHandle(int pidfd, pid_t pid) {
    return (static_cast<ProcessHandle>(static_cast<std::uint32_t>(pid)) << 32) |
           static_cast<std::uint32_t>(pidfd + 1);
}
ProcessEntry Unpack(ProcessHandle h) {
    return {static_cast<int>(h & 0xFFFFFFFFu) - 1, static_cast<pid_t>(h >> 32)};
}

// A pidfd becomes readable once its process has ended.
bool Ended(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

template <typename Reply> struct Freer {
    void operator()(Reply* r) const { std::free(r); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, Freer<Reply>>;

} // namespace

std::string PermissionAdvice(int error, std::uint32_t pid) {
    if (error == EPERM || error == EACCES)
        return "Velmor: found the game window (pid " + std::to_string(pid) +
               ") but may not access its memory (" + std::strerror(error) +
               "). Run Velmor as the same user as the game with ptrace allowed "
               "(kernel.yama.ptrace_scope=0), or run it with sudo, or give it the capability "
               "once with: sudo setcap cap_sys_ptrace+ep <path to velmor>";
    return "Velmor: found the game window (pid " + std::to_string(pid) +
           ") but could not open the process: " + std::strerror(error);
}

struct LinuxProcessBackend::X11 {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, netWmName = 0, utf8String = 0, netWmPid = 0;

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
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return false;
        root = it.data->root;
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
        return true;
    }

    // Top-level windows: the window manager's client list when there is one, else the root's
    // children. Both are asked for in one round trip.
    std::vector<xcb_window_t> candidates() {
        auto listCookie = xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096);
        auto treeCookie = xcb_query_tree(connection, root);
        ReplyPtr<xcb_get_property_reply_t> list(xcb_get_property_reply(connection, listCookie, nullptr));
        ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, treeCookie, nullptr));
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

    std::uint32_t find(std::string_view title) {
        if (!connect())
            return 0;
        const std::vector<xcb_window_t> windows = candidates();
        // Every property request goes out before any reply is read.
        struct Cookies {
            xcb_get_property_cookie_t netName, name, pid;
        };
        std::vector<Cookies> cookies;
        cookies.reserve(windows.size());
        for (xcb_window_t w : windows)
            cookies.push_back({xcb_get_property(connection, 0, w, netWmName, utf8String, 0, 64),
                               xcb_get_property(connection, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
                               xcb_get_property(connection, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1)});
        std::uint32_t found = 0;
        auto matches = [&](const ReplyPtr<xcb_get_property_reply_t>& r) {
            if (!r || r->format != 8)
                return false;
            std::string_view value(static_cast<const char*>(xcb_get_property_value(r.get())),
                                   static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
            return value == title;
        };
        for (const Cookies& c : cookies) {
            ReplyPtr<xcb_get_property_reply_t> netName(xcb_get_property_reply(connection, c.netName, nullptr));
            ReplyPtr<xcb_get_property_reply_t> name(xcb_get_property_reply(connection, c.name, nullptr));
            ReplyPtr<xcb_get_property_reply_t> pid(xcb_get_property_reply(connection, c.pid, nullptr));
            if (found != 0 || !(matches(netName) || matches(name)))
                continue;
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
                found = *static_cast<std::uint32_t*>(xcb_get_property_value(pid.get()));
        }
        return found;
    }
};

LinuxProcessBackend::LinuxProcessBackend()
    : LinuxProcessBackend([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }) {}

LinuxProcessBackend::LinuxProcessBackend(Diagnostics diagnostics)
    : x_(std::make_unique<X11>()), diagnostics_(std::move(diagnostics)) {}

LinuxProcessBackend::~LinuxProcessBackend() = default;

std::uint32_t LinuxProcessBackend::FindWindowProcess(std::string_view title) {
    return x_->find(title);
}

void LinuxProcessBackend::report(int error, std::uint32_t pid) {
    if (diagnostics_ && reported_.insert(error).second)
        diagnostics_(PermissionAdvice(error, pid));
}

ProcessHandle LinuxProcessBackend::OpenProcess(std::uint32_t pid) {
    if (pid == 0 || pid > 0x7FFFFFFF)
        return 0;
    const int pidfd = PidfdOpen(static_cast<pid_t>(pid));
    if (pidfd < 0)
        return 0;
    // One probing read tells whether this process's memory may be accessed at all. EFAULT
    // only says the byte is not mapped, which the reads themselves will report.
    std::uint8_t probe = 0;
    iovec local{&probe, 1};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(layout::PartyBlock)), 1};
    if (::process_vm_readv(static_cast<pid_t>(pid), &local, 1, &remote, 1, 0) < 0 &&
        errno != EFAULT) {
        const int error = errno;
        ::close(pidfd);
        if (error != ESRCH)
            report(error, pid);
        return 0;
    }
    ++openHandles_;
    return MakeHandle(pidfd, static_cast<pid_t>(pid));
}

bool LinuxProcessBackend::ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer,
                                     std::size_t n) {
    const ProcessEntry e = Unpack(h);
    if (h == 0 || Ended(e.pidfd))
        return false;
    iovec local{buffer, n};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), n};
    const ssize_t got = ::process_vm_readv(e.pid, &local, 1, &remote, 1, 0);
    // The pid could have been reused between the check and the read: ask again afterwards.
    return got == static_cast<ssize_t>(n) && !Ended(e.pidfd);
}

bool LinuxProcessBackend::WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                                      std::size_t n) {
    const ProcessEntry e = Unpack(h);
    if (h == 0 || Ended(e.pidfd))
        return false;
    iovec local{const_cast<void*>(buffer), n};
    iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), n};
    return ::process_vm_writev(e.pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(n);
}

void LinuxProcessBackend::CloseProcess(ProcessHandle h) {
    if (h == 0)
        return;
    ::close(Unpack(h).pidfd);
    --openHandles_;
}

} // namespace mdlvr

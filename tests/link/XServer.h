#pragma once
// An X server of the test's own (Xvfb on a display it picks itself), and X clients forked from
// the test that each make one top-level window with the title and pid properties the test asks
// for. Nothing here touches the display the other tests use.

#include "link/XcbConnection.h"

#include <QByteArray>
#include <QList>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace velmor::test {

class XServer {
public:
    explicit XServer(QList<QByteArray> extraArgs = {}) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string fd = std::to_string(fds[1]);
            std::vector<const char*> argv{"Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                                          "640x480x24", "-nolisten", "tcp",
                                          // no reset when the last client leaves: a client
                                          // connecting meanwhile would be turned away
                                          "-noreset"};
            for (const QByteArray& a : extraArgs)
                argv.push_back(a.constData());
            argv.push_back(nullptr);
            if (std::FILE* quiet = std::freopen("/dev/null", "w", stderr); !quiet)
                ::_exit(126);
            ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buffer[32] = {};
        std::size_t got = 0;
        ssize_t n;
        while (got < sizeof buffer - 1 && (n = ::read(fds[0], buffer + got, 1)) == 1 &&
               buffer[got] != '\n')
            ++got;
        ::close(fds[0]);
        if (got > 0)
            display_ = std::string(":").append(buffer, got);
    }
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const mdlvr::XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// What a window says about itself.
struct TestWindow {
    QByteArray netWmName; // none when null
    QByteArray wmName;    // none when null
    enum Pid { NoPid, OwnPid, OtherPid } pid = OwnPid;
    std::uint32_t otherPid = 0; // _NET_WM_PID for OtherPid
    int uid = -1;               // the user its client runs as (-1: the test's own)
    // The client maps the game's three regions, with this money, as the game does (0: none).
    std::uint16_t gameMoney = 0;
};

// A forked X client with one window; ends with the object (or the test).
class WindowClient {
public:
    WindowClient(const std::string& display, const TestWindow& described) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (described.uid >= 0 && (::setgid(static_cast<gid_t>(described.uid)) != 0 ||
                                       ::setuid(static_cast<uid_t>(described.uid)) != 0))
                ::_exit(4);
            // A change of user leaves a process not dumpable; a game started by its user is.
            if (described.uid >= 0)
                ::prctl(PR_SET_DUMPABLE, 1);
            if (described.gameMoney != 0) {
                void* const base = reinterpret_cast<void*>(std::uintptr_t{0x756000});
                if (::mmap(base, 0x29000, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) != base)
                    ::_exit(6);
                std::memcpy(static_cast<char*>(base) + 0x882, &described.gameMoney, 2); // Money
            }
            xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
            if (xcb_connection_has_error(c))
                ::_exit(3);
            xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            const xcb_window_t w = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 80, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            if (!described.netWmName.isNull())
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_NAME"),
                                    Atom(c, "UTF8_STRING"), 8,
                                    static_cast<std::uint32_t>(described.netWmName.size()),
                                    described.netWmName.constData());
            if (!described.wmName.isNull())
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                    8, static_cast<std::uint32_t>(described.wmName.size()),
                                    described.wmName.constData());
            if (described.pid != TestWindow::NoPid) {
                const std::uint32_t pid = described.pid == TestWindow::OwnPid
                                              ? static_cast<std::uint32_t>(::getpid())
                                              : described.otherPid;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_PID"),
                                    XCB_ATOM_CARDINAL, 32, 1, &pid);
            }
            xcb_map_window(c, w);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a sync
            if (::write(fds[1], &w, sizeof w) != sizeof w)
                ::_exit(5);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        if (pid_ > 0 && ::read(fds[0], &window_, sizeof window_) != sizeof window_) {
            window_ = 0;
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) {
                why_ = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                         : "signal " + std::to_string(WTERMSIG(status));
                pid_ = -1;
            }
        }
        ::close(fds[0]);
    }
    ~WindowClient() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WindowClient(const WindowClient&) = delete;
    WindowClient& operator=(const WindowClient&) = delete;

    bool ok() const { return window_ != 0; }
    // How the client ended when it could not make its window.
    const std::string& why() const { return why_; }
    std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }
    xcb_window_t window() const { return window_; }

private:
    pid_t pid_ = -1;
    xcb_window_t window_ = 0;
    std::string why_;
};

} // namespace velmor::test

#include "WindowHandover.h"

#include "link/InvokingUser.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mdlvr {

namespace {

// The descriptor a variable names: -1 when it is not set, -2 when it names none.
int NamedDescriptor(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value)
        return -1;
    int fd = -1;
    const char* end = value + std::strlen(value);
    const auto [stop, error] = std::from_chars(value, end, fd);
    if (error != std::errc() || stop != end || stop == value || fd < 0 || ::fcntl(fd, F_GETFD) < 0)
        return -2;
    return fd;
}

bool Inheritable(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && ::fcntl(fd, F_SETFD, on ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC) == 0;
}

// The pid a pidfd stands for, from its descriptor's information; 0 when it is no pidfd.
pid_t PidfdPid(int fd) {
    char link[64] = {};
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::readlink(self.c_str(), link, sizeof link - 1) <= 0 ||
        std::strcmp(link, "anon_inode:[pidfd]") != 0)
        return 0;
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("Pid:", 0) == 0) {
            const long pid = std::strtol(line.c_str() + 4, nullptr, 10);
            return pid > 0 ? static_cast<pid_t>(pid) : 0;
        }
    }
    return 0;
}

constexpr char StartVelmor[] = "; start Velmor with the velmor command";

} // namespace

bool HandOver(int linkSocket, int gamePidfd, std::string& error) {
    const std::pair<const char*, int> given[] = {{LinkSocketVariable, linkSocket},
                                                 {GamePidfdVariable, gamePidfd}};
    for (const auto& [variable, fd] : given) {
        if (fd < 0) {
            ::unsetenv(variable);
            continue;
        }
        if (!Inheritable(fd, true) || ::setenv(variable, std::to_string(fd).c_str(), 1) != 0) {
            error = std::string("velmor: cannot hand the window its descriptors: ") +
                    std::strerror(errno);
            return false;
        }
    }
    return true;
}

Handover TakeHandover() {
    Handover h;
    const int socket = NamedDescriptor(LinkSocketVariable);
    const int pidfd = NamedDescriptor(GamePidfdVariable);
    ::unsetenv(LinkSocketVariable);
    ::unsetenv(GamePidfdVariable);
    if (socket != -1) {
        int type = 0, domain = 0;
        socklen_t length = sizeof type;
        const bool isLink =
            socket >= 0 && ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) == 0 &&
            type == SOCK_SEQPACKET &&
            ::getsockopt(socket, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 && domain == AF_UNIX;
        if (!isLink || !Inheritable(socket, false)) {
            h.error = std::string("velmor: ") + LinkSocketVariable + " names no link socket" +
                      StartVelmor;
            return h;
        }
        h.linkSocket = socket;
    }
    if (pidfd != -1) {
        // Only a child of this process: the one its ending may be collected of.
        const pid_t pid = pidfd >= 0 ? PidfdPid(pidfd) : 0;
        siginfo_t info{};
        if (pid <= 0 ||
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            !Inheritable(pidfd, false)) {
            h.error = std::string("velmor: ") + GamePidfdVariable +
                      " names no game started by Velmor" + StartVelmor;
            return h;
        }
        h.game.pid = pid;
        h.game.pidfd = pidfd;
        // The launcher started it a moment ago, right before it became this program.
        h.game.startedAt = std::chrono::steady_clock::now();
    }
    // The window's program never runs as root for another user: under sudo or pkexec the
    // launcher runs it as that user.
    if (::geteuid() == 0 && InvokingUser() != 0) {
        h.error = "velmor: the window does not run as root for another user" +
                  std::string(StartVelmor) + " (under sudo it runs the window as you)";
        return h;
    }
    return h;
}

} // namespace mdlvr

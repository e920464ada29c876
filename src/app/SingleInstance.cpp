#include "SingleInstance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "RuntimeDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace mdlvr {

namespace {
#ifndef _WIN32
constexpr char LockName[] = "/velmor.lock";
constexpr char SocketName[] = "/velmor-window.socket";
constexpr char Request[] = "raise\n";
constexpr char Reply[] = "raised\n";
// How long a second start waits for the running window's answer, and the window for a request.
constexpr int AnswerWaitMs = 3000;
constexpr int RequestWaitMs = 200;

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int OpenLockFile(int flags) {
    const std::string folder = InstanceFolder();
    if (folder.empty())
        return -1;
    return ::open((folder + LockName).c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}
#else
// Local\: the login session's own namespace, so another user's Velmor is no obstacle.
const wchar_t* const MutexName = L"Local\\Velmor-one-per-user";
// "Velmor修改器", the window's title.
const wchar_t* const WindowTitle = L"Velmor\u4fee\u6539\u5668";
#endif
} // namespace

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = Invalid;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        this->~InstanceLock();
        handle_ = other.handle_;
        other.handle_ = Invalid;
    }
    return *this;
}

#ifndef _WIN32

std::string InstanceFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    // The folder GiveRuntimeDir hands Qt later, so a launcher and its window program agree.
    const uid_t uid = ::geteuid();
    const passwd* user = ::getpwuid(uid);
    const char* temp = std::getenv("TMPDIR");
    return RuntimeDirFor(uid, user ? user->pw_name : "", "/run/user",
                         temp && *temp ? temp : "/tmp");
}

InstanceLock::~InstanceLock() {
    if (handle_ != Invalid)
        ::close(handle_); // the lock goes with the last descriptor of the open file
    handle_ = Invalid;
}

InstanceLock TakeInstanceLock() {
    InstanceLock lock;
    const int fd = OpenLockFile(O_RDWR | O_CREAT);
    if (fd < 0) {
        // No folder of the user's own to keep a lock in: one instance cannot be told, and
        // Velmor is not kept from starting for it.
        lock.handle_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return lock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return lock;
    }
    lock.handle_ = fd;
    return lock;
}

bool VelmorRuns() {
    const int fd = OpenLockFile(O_RDONLY);
    if (fd < 0)
        return false; // never made: no Velmor ever ran here
    const bool taken = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return taken;
}

bool RaiseRunningVelmor() {
    sockaddr_un address;
    if (!SocketAddress(InstanceFolder() + SocketName, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool raised = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, Request, sizeof Request - 1, MSG_NOSIGNAL) == sizeof Request - 1) {
        pollfd p{fd, POLLIN, 0};
        char answer[sizeof Reply] = {};
        if (::poll(&p, 1, AnswerWaitMs) == 1) {
            const ssize_t got = ::recv(fd, answer, sizeof answer - 1, 0);
            raised = got == sizeof Reply - 1 && std::memcmp(answer, Reply, sizeof Reply - 1) == 0;
        }
    }
    ::close(fd);
    return raised;
}

RaiseListener::~RaiseListener() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

bool RaiseListener::Listen() {
    const std::string folder = InstanceFolder();
    sockaddr_un address;
    if (folder.empty() || !SocketAddress(folder + SocketName, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Only the lock's holder gets here: a socket file there is a dead Velmor's.
    ::unlink(address.sun_path);
    const mode_t before = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(before);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = address.sun_path;
    return true;
}

bool RaiseListener::Answer() {
    bool raise = false;
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return raise; // none waits any more
        pollfd p{client, POLLIN, 0};
        char request[sizeof Request] = {};
        if (::poll(&p, 1, RequestWaitMs) == 1 &&
            ::recv(client, request, sizeof request - 1, MSG_DONTWAIT) == sizeof Request - 1 &&
            std::memcmp(request, Request, sizeof Request - 1) == 0) {
            raise = true;
            ::send(client, Reply, sizeof Reply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ::close(client);
    }
}

#else

InstanceLock::~InstanceLock() {
    if (handle_ != Invalid)
        ::CloseHandle(handle_);
    handle_ = Invalid;
}

InstanceLock TakeInstanceLock() {
    InstanceLock lock;
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName);
    if (mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return lock;
    }
    // No mutex to be had at all: Velmor is not kept from starting for it.
    lock.handle_ = mutex ? mutex : ::CreateMutexW(nullptr, FALSE, nullptr);
    return lock;
}

bool VelmorRuns() {
    HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, MutexName);
    if (!mutex)
        return false;
    ::CloseHandle(mutex);
    return true;
}

bool RaiseRunningVelmor() {
    HWND window = ::FindWindowW(nullptr, WindowTitle);
    if (!window)
        return false;
    if (::IsIconic(window))
        ::ShowWindow(window, SW_RESTORE);
    ::SetForegroundWindow(window);
    return true;
}

#endif

std::string AlreadyRunsRaised(bool raised) {
    return raised ? "velmor: Velmor already runs; its window was brought to the front."
                  : "velmor: Velmor already runs (its window did not answer); this start ends.";
}

std::string AlreadyRunsNoGameStarted() {
    return "velmor: Velmor already runs; --run started nothing. Close that Velmor first to "
           "start the game through Velmor, or edit the game with the Velmor that runs.";
}

} // namespace mdlvr

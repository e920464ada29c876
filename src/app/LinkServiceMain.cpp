// velmor-link-service: the only part of Velmor that keeps root under sudo or pkexec. Started
// by the velmor launcher right after it split off its window (see PrivilegeSplit.h), with the
// socket to that window and the user it runs as; it has no Qt in it, makes no X connection and
// reads no file the user names. It answers the window's link requests on that user's game and
// ends when the window's end closes, with the window's exit status.
//
//   velmor-link-service --socket FD --uid UID --gid GID [--window PID]

#include "link/LinkService.h"
#include "link/LinuxProcessBackend.h"
#include "window/ProcessAdvice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Number(const char* text, unsigned long& out) {
    char* end = nullptr;
    out = std::strtoul(text, &end, 10);
    return *text != '\0' && *end == '\0' && out < 0xFFFFFFFFul;
}

int Usage() {
    std::fputs("velmor-link-service: started by velmor under sudo or pkexec, not by hand\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    unsigned long socket = 0, uid = 0, gid = 0, window = 0;
    bool haveSocket = false, haveUid = false, haveGid = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        bool ok = true;
        if (name == "--socket")
            ok = haveSocket = Number(value, socket);
        else if (name == "--uid")
            ok = haveUid = Number(value, uid);
        else if (name == "--gid")
            ok = haveGid = Number(value, gid);
        else if (name == "--window")
            ok = Number(value, window);
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    int type = 0;
    socklen_t length = sizeof type;
    if (argc % 2 != 1 || !haveSocket || !haveUid || !haveGid || socket > 1024 ||
        ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
        type != SOCK_SEQPACKET)
        return Usage();

    {
        mdlvr::LinuxProcessBackend backend(
            velmor::notices::WriteAdvice, {},
            mdlvr::LinkUser{static_cast<uid_t>(uid), static_cast<gid_t>(gid)});
        mdlvr::ServeLink(static_cast<int>(socket), backend);
    }
    ::close(static_cast<int>(socket));
    if (window == 0)
        return 0;
    // The window is this process's child: its status is Velmor's.
    int status = 0;
    if (::waitpid(static_cast<pid_t>(window), &status, 0) != static_cast<pid_t>(window))
        return 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/*
 * Turns one root process into two by fork. SplitPrivileges first does the work whose failure it
 * can still report through LinkSplit::error: finding the user, opening the service program, making
 * the socket pair and building the window's environment. After the fork the child runs DropTo and
 * returns to the caller with its socket end, while the parent replaces itself with the service
 * program. From then on a failure on either side ends that process with _exit instead of
 * returning.
 */
#include "PrivilegeSplit.h"

#include "CheckedFile.h"
#include "link/InvokingUser.h"
#include "link/ProcessCredentials.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VELMOR_LINK_SERVICE_FROM_PROGRAM
#error                                                                                             \
    "VELMOR_LINK_SERVICE_FROM_PROGRAM must give the link service's path from the program's folder"
#endif

extern char** environ;

namespace mdlvr {

namespace {

constexpr char DefaultPath[] = "/usr/local/bin:/usr/bin:/bin";

// The first entry with that name wins. The character after the name must be '=', so "DISPLAYX=1"
// does not answer for DISPLAY. A missing variable and an empty one both give an empty string.
std::string Value(const std::vector<std::string>& env, std::string_view name) {
    for (const std::string& entry : env)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    return {};
}

// Drops to the user for good and checks that nothing of root is left; false when any step
// failed or could be undone.
bool DropTo(const TargetUser& user) {
    // 64 is only a first guess. With 70 groups the first call fails and sets count to 70, and the
    // second call then has room for them all.
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0)
            return false;
    }
    // On success count is the number of groups found. Without this cut the unused zeros would go
    // to setgroups as group 0, which is root's.
    groups.resize(static_cast<std::size_t>(count));
    // The uid goes last, since changing the groups and gid needs the privilege that setresuid
    // gives up. Real, effective and saved ids are all set, so no saved root id remains to switch
    // back to.
    if (::setgroups(groups.size(), groups.data()) != 0 ||
        ::setresgid(user.gid, user.gid, user.gid) != 0 ||
        ::setresuid(user.uid, user.uid, user.uid) != 0)
        return false;
    uid_t r, e, s;
    gid_t gr, ge, gs;
    if (::getresuid(&r, &e, &s) != 0 || r != user.uid || e != user.uid || s != user.uid ||
        ::getresgid(&gr, &ge, &gs) != 0 || gr != user.gid || ge != user.gid || gs != user.gid)
        return false;
    // Irreversible: root's ids cannot be taken back, and no capability is left.
    if (user.uid != 0 && (::setresuid(0, 0, 0) == 0 || ::setegid(0) == 0))
        return false;
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return false;
    std::string text;
    char buffer[1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, status)) > 0)
        text.append(buffer, n);
    std::fclose(status);
    // A status text that cannot be parsed counts as a failed drop, just as a capability left in
    // either set does.
    const std::optional<ProcessCredentials> c = ParseProcessStatus(text);
    return c && c->capEffective == 0 && c->capPermitted == 0;
}

} // namespace

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> env;
    // environ itself can be null, as it is after clearenv in glibc, hence the test of e before *e.
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    return env;
}

std::vector<std::string> UserEnvironment(const TargetUser& user,
                                         const std::vector<std::string>& current,
                                         const std::string& display,
                                         const std::string& runtimeDir) {
    std::vector<std::string> env{"HOME=" + user.home, "USER=" + user.name, "LOGNAME=" + user.name,
                                 std::string("PATH=") + DefaultPath};
    const std::string shown = display.empty() ? Value(current, "DISPLAY") : display;
    if (!shown.empty())
        env.push_back("DISPLAY=" + shown);
    if (const std::string xauthority = Value(current, "XAUTHORITY"); !xauthority.empty())
        env.push_back("XAUTHORITY=" + xauthority);
    for (const std::string& entry : current) {
        const std::size_t eq = entry.find('=');
        // An entry without '=' has no name to compare and is left out.
        if (eq == std::string::npos)
            continue;
        const std::string_view name(entry.data(), eq);
        if (name == "LANG" || name == "LANGUAGE" || name.substr(0, 3) == "LC_")
            env.push_back(entry);
    }
    if (!runtimeDir.empty())
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    return env;
}

int OpenLinkServiceProgram(std::string& error) {
    const OwnProgram self = ThisProgram();
    if (self.path.empty()) {
        error = "velmor: cannot tell where the velmor program is (/proc/self/exe)";
        return -1;
    }
    std::string why;
    const int fd = OpenCheckedFile(BesideProgram(self.path, VELMOR_LINK_SERVICE_FROM_PROGRAM),
                                   self.owner, why);
    if (fd < 0)
        error = "velmor: refusing to run the link service as root: " + why + "; reinstall Velmor";
    return fd;
}

LinkSplit SplitPrivileges(const std::string& display) {
    // Returned unchanged, with linkSocket -1 and an empty error, this means that no split was
    // needed and the caller may go on.
    LinkSplit split;
    if (::geteuid() != 0)
        return split;
    const uid_t uid = InvokingUser();
    if (uid == 0)
        return split; // a real root session: root's own processes, as root always could
    // InvokingUser's -1 is not a uid to look up. The entry lies in storage that getpwuid may
    // reuse, so its strings are copied into TargetUser below.
    const passwd* entry = uid == static_cast<uid_t>(-1) ? nullptr : ::getpwuid(uid);
    if (!entry) {
        split.error = "velmor: SUDO_UID or PKEXEC_UID names no user of this system; Velmor "
                      "runs its window only as the user who asked for root";
        return split;
    }
    const TargetUser user{entry->pw_uid, entry->pw_gid, entry->pw_name, entry->pw_dir};
    const int service = OpenLinkServiceProgram(split.error);
    if (service < 0)
        return split;
    int ends[2];
    // The service's main accepts only a SOCK_SEQPACKET socket, so the type must match there. Both
    // ends start close-on-exec, and the parent clears that for its own end just before it executes
    // the service.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        split.error =
            std::string("velmor: cannot make the link service's socket: ") + std::strerror(errno);
        ::close(service);
        return split;
    }
    const std::vector<std::string> current = CurrentEnvironment();
    std::string runtimeDir = "/run/user/" + std::to_string(user.uid);
    struct stat runtime {};
    // A folder that is missing or belongs to someone else clears the path, and UserEnvironment
    // then leaves XDG_RUNTIME_DIR out.
    if (::stat(runtimeDir.c_str(), &runtime) != 0 || !S_ISDIR(runtime.st_mode) ||
        runtime.st_uid != user.uid)
        runtimeDir.clear();
    const std::vector<std::string> windowEnv = UserEnvironment(user, current, display, runtimeDir);

    std::fprintf(stderr,
                 "velmor: the window runs as user %s (uid %u); only the game link runs as root, "
                 "in velmor-link-service\n",
                 user.name.c_str(), static_cast<unsigned>(user.uid));
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t root = ::getpid();
    const pid_t window = ::fork();
    if (window < 0) {
        split.error = std::string("velmor: cannot start the window: ") + std::strerror(errno);
        ::close(ends[0]);
        ::close(ends[1]);
        ::close(service);
        return split;
    }
    // Each side closes the end it does not use. A copy left open here would keep this process from
    // seeing the service's end close.
    if (window == 0) {
        ::close(ends[0]);
        ::close(service);
        if (!DropTo(user)) {
            std::fprintf(stderr,
                         "velmor: could not drop root's rights for the window; not starting\n");
            ::_exit(1);
        }
        // The window goes when the service goes (set after the drop, which clears it).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come. The parent's
        // pid, noted before the fork, no longer matches in that case.
        if (::getppid() != root)
            ::_exit(1);
        ::clearenv();
        // windowEnv owns its strings, so clearenv does not affect them. The cut is at the first
        // '=', which keeps any later '=' in the value.
        for (const std::string& e : windowEnv) {
            const std::size_t eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        split.linkSocket = ends[1];
        return split;
    }
    // Root: the link service, a program of its own with nothing but the link in it.
    ::close(ends[1]);
    // The service gets this descriptor by number, so it must stay open across the exec. The name
    // and four option pairs make 9 arguments, and the service's main requires an odd count.
    const int flags = ::fcntl(ends[0], F_GETFD);
    ::fcntl(ends[0], F_SETFD, flags & ~FD_CLOEXEC);
    // Neither display nor authority file: the service has no X connection to make.
    const std::vector<std::string> args{
        "velmor-link-service",    "--socket", std::to_string(ends[0]),  "--uid",
        std::to_string(user.uid), "--gid",    std::to_string(user.gid), "--window",
        std::to_string(window)};
    ExecuteChecked(service, args, {std::string("PATH=") + DefaultPath});
    // Reached only when the exec failed. The child is already running with no service to answer
    // it, so it is killed and reaped, and _exit keeps this root process from returning to the
    // caller.
    std::fprintf(stderr, "velmor: cannot start the link service: %s\n", std::strerror(errno));
    ::kill(window, SIGKILL);
    ::waitpid(window, nullptr, 0);
    ::_exit(1);
}

} // namespace mdlvr

/*
 * Tries two candidate folders in order and puts the first that passes the ownership check into the
 * environment, where InstanceFolder looks before it works out the same choice itself.
 */
#include "RuntimeDir.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mdlvr {

namespace {

// The folder is the user's own and no one else's: as Qt checks it.
bool OwnPrivateFolder(const std::string& path, uid_t uid) {
    // lstat does not follow a symbolic link, so a link fails S_ISDIR. The mask covers the special
    // bits too: 01700 is refused just as 0755 is.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 07777) == 0700;
}

} // namespace

std::string RuntimeDirFor(uid_t uid, const std::string& userName, const std::string& runUser,
                          const std::string& temp) {
    const std::string session = runUser + "/" + std::to_string(uid);
    if (OwnPrivateFolder(session, uid))
        return session;
    if (userName.empty())
        return {};
    const std::string own = temp + "/runtime-" + userName;
    ::mkdir(own.c_str(), 0700); // fails harmlessly when it is there already
    // The check decides, not mkdir's result: a folder another user made first under that name
    // gives an empty string.
    return OwnPrivateFolder(own, uid) ? own : std::string();
}

void GiveRuntimeDir() {
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    const uid_t uid = ::geteuid();
    const passwd* user = ::getpwuid(uid);
    const char* temp = std::getenv("TMPDIR");
    const std::string dir =
        RuntimeDirFor(uid, user ? user->pw_name : "", "/run/user", temp && *temp ? temp : "/tmp");
    if (!dir.empty())
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
}

} // namespace mdlvr

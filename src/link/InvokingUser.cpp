#include "InvokingUser.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <pwd.h>
#include <unistd.h>

namespace mdlvr {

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

} // namespace mdlvr

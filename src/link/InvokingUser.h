#pragma once
// The user Velmor works for, whose games alone it edits.

#include <sys/types.h>

namespace mdlvr {

// The user whose games are edited: their user and group id. Root (uid 0) holds every
// capability; any other user none.
struct LinkUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user Velmor works for: its real user, or the user who asked for root through sudo or
// pkexec (SUDO_UID, PKEXEC_UID) when it runs as root.
uid_t InvokingUser();
// That user with their group: Velmor's own real group, the user's primary group from the user
// database under sudo or pkexec, root's for root alone.
LinkUser InvokingLinkUser();

} // namespace mdlvr

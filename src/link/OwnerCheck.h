#pragma once
// Whether a process's credentials let it be edited for the user: the judgement, apart from how
// the credentials are read.

#include "InvokingUser.h"
#include "ProcessCredentials.h"

namespace mdlvr {

// Why a process's credentials keep it from being edited for the user.
struct OwnerVerdict {
    enum Kind { Allowed, OtherUser, OtherGroup, Capabilities } kind = Allowed;
    unsigned id = 0; // the foreign uid or gid
    bool operator==(const OwnerVerdict&) const = default;
};
// A process holding another user's or group's rights in any of its ids (a set-user-id or
// set-group-id program) is named by the first id that is not the user's; one with a capability
// the user lacks (a file capability) is refused too: the kernel would not let the user trace it.
OwnerVerdict CheckOwner(const ProcessCredentials& process, LinkUser user);

} // namespace mdlvr

#pragma once
// Whether a process's credentials let it be edited for the user: the judgement, apart from how
// the credentials are read.

#include "InvokingUser.h"
#include "ProcessCredentials.h"

namespace mdlvr {

// Why a process's credentials keep it from being edited for the user.
struct OwnerVerdict {
    enum Kind { Allowed, OtherUser, OtherGroup, Capabilities, OtherNamespace } kind = Allowed;
    // The foreign uid or gid; for OtherNamespace the owner of the namespace, or OutsideOwner.
    unsigned id = 0;
    static constexpr unsigned OutsideOwner = 0xFFFFFFFFu;
    bool operator==(const OwnerVerdict&) const = default;
};
// Judged as the user's kernel would judge the user tracing it. In the user's own namespace: a
// process holding another user's or group's rights in any of its ids (a set-user-id or
// set-group-id program) is named by the first id that is not the user's; one with a capability
// the user lacks (a file capability) is refused too. A process in a namespace under it is the
// user's only when the user made that namespace (she holds every capability there, so its ids
// and capabilities, which count inside it only, do not matter: a game run as mapped root in a
// namespace of her own is hers); in a namespace someone else made, or outside hers, it is not,
// even with her uid.
OwnerVerdict CheckOwner(const ProcessCredentials& process, LinkUser user, UserNamespace where = {});

} // namespace mdlvr

#include "OwnerCheck.h"

namespace mdlvr {

OwnerVerdict CheckOwner(const ProcessCredentials& process, LinkUser user, UserNamespace where) {
    switch (where.kind) {
    case UserNamespace::Outside:
        return {OwnerVerdict::OtherNamespace, OwnerVerdict::OutsideOwner};
    case UserNamespace::Below:
        if (where.owner == user.uid)
            return {};
        return {OwnerVerdict::OtherNamespace, where.owner};
    case UserNamespace::Same:
        break;
    }
    for (uid_t id : process.uids)
        if (id != user.uid)
            return {OwnerVerdict::OtherUser, id};
    for (gid_t id : process.gids)
        if (id != user.gid)
            return {OwnerVerdict::OtherGroup, id};
    // Root holds every capability; any other user none.
    if (user.uid != 0 && (process.capPermitted != 0 || process.capEffective != 0))
        return {OwnerVerdict::Capabilities, 0};
    return {};
}

} // namespace mdlvr

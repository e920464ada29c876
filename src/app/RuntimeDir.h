#pragma once
// Linux: the runtime folder Qt wants (XDG_RUNTIME_DIR), given before Qt starts when the
// environment has none, as under sudo or in a bare X session. Without it Qt makes one itself
// and says so on standard error at every start.

#include <string>
#include <sys/types.h>

namespace mdlvr {

// The folder for the effective user: the login session's /run/user/UID when it exists and is
// that user's own (mode 0700), else Qt's own choice, TMPDIR's (or /tmp's) runtime-USER, made
// when missing and used only when it is that user's own. Empty when neither is.
std::string RuntimeDirFor(uid_t uid, const std::string& userName, const std::string& runUser,
                          const std::string& temp);

// Sets XDG_RUNTIME_DIR to RuntimeDirFor the effective user, only when it is not set at all: a
// folder the environment names is left alone, and another user's folder is never taken.
void GiveRuntimeDir();

} // namespace mdlvr

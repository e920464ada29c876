#pragma once
// Linux, started as root through sudo or pkexec: no Qt code may run as root, since Qt and the
// libraries it loads take plugins, themes and modules from paths any desktop client or option
// can name. Before anything of Qt is called, Velmor splits in two over a socket pair: the
// window goes on in a child that drops to the user for good, in a clean environment; the
// parent executes the small link service (velmor-link-service, no Qt in it), which alone keeps
// root and answers the window's five link operations on the user's game.

#include "link/ProcessBackend.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mdlvr {

// The user the window runs as.
struct TargetUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
};

// The window's environment as that user, from the one Velmor was started with ("NAME=value"
// entries): HOME, USER, LOGNAME, a default PATH, DISPLAY (the display given on the command
// line, else the one DISPLAY names), XAUTHORITY when set, LANG and LC_*, and XDG_RUNTIME_DIR
// when runtimeDir (the user's own) is not empty. Nothing else.
std::vector<std::string> UserEnvironment(const TargetUser& user,
                                         const std::vector<std::string>& current,
                                         const std::string& display, const std::string& runtimeDir);

struct LinkSplit {
    int linkSocket = -1; // the window's end of the link service, once split
    std::string error;   // why Velmor cannot start: one line for standard error
    // The game link's backend: the service's when split, else the platform's own.
    std::unique_ptr<ProcessBackend> backend(const std::string& display) const;
};

// Effective root with SUDO_UID or PKEXEC_UID naming a user: splits. The root side never
// returns (it becomes the link service, which ends when the window's end closes and exits with
// the window's status); the window's side returns as the user with linkSocket set. Otherwise
// (an ordinary user, or a real root session) returns at once with nothing done.
LinkSplit SplitPrivileges(const std::string& display);

// The link service program, beside this program's own file (never looked up in PATH or the
// environment); it must be a regular file that only root or this program's owner may change.
// Gives an O_PATH descriptor of it, or -1 and the reason.
int OpenLinkServiceProgram(std::string& error);

} // namespace mdlvr

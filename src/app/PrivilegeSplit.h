#pragma once
// Linux, the launcher started as root through sudo or pkexec: no Qt code may run as root, since
// Qt and the libraries it loads take plugins, themes and modules from paths any desktop client
// or option can name. The launcher (no Qt in it) splits in two over a socket pair: its child
// drops to the user for good, in a clean environment, and goes on to execute the window
// program; the parent executes the small link service (velmor-link-service, no Qt in it),
// which alone keeps root and answers the window's link operations on the user's game. The
// service never connects to the X server and reads no file the user names: the window finds
// the game's window on the user's own display and names its process, and the service judges
// that process by its own checks alone.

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

// The environment this process runs with, as "NAME=value" entries.
std::vector<std::string> CurrentEnvironment();

struct LinkSplit {
    int linkSocket = -1; // the window's end of the link service, once split
    std::string error;   // why Velmor cannot start: one line for standard error
};

// Effective root with SUDO_UID or PKEXEC_UID naming a user: splits. The root side never
// returns (it becomes the link service, which ends when the window's end closes and exits with
// the window's status); the window's side returns as the user with linkSocket set. Otherwise
// (an ordinary user, or a real root session) returns at once with nothing done.
LinkSplit SplitPrivileges(const std::string& display);

// The link service program, beside this program's own file (never looked up in PATH or the
// environment), opened by the checked walk of CheckedFile.h for this program's owner. Gives an
// O_PATH descriptor of it, or -1 and the reason.
int OpenLinkServiceProgram(std::string& error);

} // namespace mdlvr

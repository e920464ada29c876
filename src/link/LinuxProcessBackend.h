#pragma once
// Linux: the game's window is found on the X server (a native game and a Windows game under
// Wine alike) and its owner's pid asked of the server itself (X-Resource), which knows it in
// its own pid namespace whatever namespace the game lives in; the pid a window writes about
// itself (_NET_WM_PID) is used only on a server without that extension.
//
// Only a process the user could inspect with their own rights is opened: every uid and gid the
// user's, no capability the user lacks, and dumpable. Its memory is then reached through
// /proc/PID/mem opened right after those checks: that file stays bound to the memory image it
// was opened on, so a process that executes another program afterwards (a set-user-id one, say)
// never receives a byte meant for the checked one. A pidfd tells a process that ended.

#include "ProcessBackend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace mdlvr {

// Who a process is and what it may do, from its /proc/PID/status.
struct ProcessCredentials {
    std::array<uid_t, 4> uids{}; // real, effective, saved, file system
    std::array<gid_t, 4> gids{};
    std::uint64_t capEffective = 0;
    std::uint64_t capPermitted = 0;
};

// The Uid, Gid, CapEff and CapPrm lines of a status file's text; nullopt when one is missing
// or malformed.
std::optional<ProcessCredentials> ParseProcessStatus(std::string_view status);

// The user whose games are edited: their user and group id. Root (uid 0) holds every
// capability; any other user none.
struct LinkUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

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

class LinuxProcessBackend final : public ProcessBackend {
public:
    // Receives one line for each distinct reason the game could not be opened.
    using Diagnostics = std::function<void(const std::string&)>;

    // Lines go to standard error; the display is the one DISPLAY names.
    LinuxProcessBackend();
    // display: the X display to look on, e.g. ":1"; empty for the one DISPLAY names. The user is
    // the invoking one (InvokingLinkUser).
    explicit LinuxProcessBackend(Diagnostics diagnostics, std::string display = {});
    // The same for a given user (the root link service is told whom it serves).
    LinuxProcessBackend(Diagnostics diagnostics, std::string display, LinkUser user);
    ~LinuxProcessBackend() override;

    // Of several windows titled so, the first whose process is the user's; else the first.
    std::uint32_t FindWindowProcess(std::string_view title) override;
    ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) override;
    bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    void CloseProcess(ProcessHandle h) override;
    OpenRefusal LastOpenRefusal() const override { return refusal_; }

    // Number of open processes; the link keeps at most one.
    int openHandles() const { return static_cast<int>(open_.size()); }

    // Test seams: called right before and right after the bytes of a write are handed to the
    // kernel, so a test can make the game execute another program or end exactly there.
    void setWriteHooks(std::function<void()> before, std::function<void()> after) {
        beforeWrite_ = std::move(before);
        afterWrite_ = std::move(after);
    }

private:
    struct X11;
    struct Process {
        int pidfd = -1;
        int mem = -1; // /proc/PID/mem, opened after the checks
        pid_t pid = 0;
        std::array<bool, 3> regionWritable{}; // found writable through this handle
    };
    std::unique_ptr<X11> x_;
    Diagnostics diagnostics_;
    LinkUser user_;
    std::set<int> reported_;
    std::map<ProcessHandle, Process> open_;
    ProcessHandle next_ = 1;
    OpenRefusal refusal_ = OpenRefusal::None;
    std::function<void()> beforeWrite_, afterWrite_;
    void report(int cause, const std::string& line);
    bool writable(Process& p, std::uint32_t address, std::size_t n);
};

// The text written once when the game's memory cannot be opened for the given errno.
std::string PermissionAdvice(int error, std::uint32_t pid);
// The text written once when the game's window belongs to a process of another user.
std::string OtherUserAdvice(std::uint32_t pid, uid_t owner, uid_t user);
// The texts for a process with another group's rights, with capabilities, or not dumpable.
std::string OtherGroupAdvice(std::uint32_t pid, gid_t group, gid_t userGroup);
std::string CapabilityAdvice(std::uint32_t pid, std::uint64_t capabilities, uid_t user);
std::string UndumpableAdvice(std::uint32_t pid);

// The user Velmor works for: its real user, or the user who asked for root through sudo or
// pkexec (SUDO_UID, PKEXEC_UID) when it runs as root.
uid_t InvokingUser();
// That user with their group: Velmor's own real group, the user's primary group from the user
// database under sudo or pkexec, root's for root alone.
LinkUser InvokingLinkUser();

} // namespace mdlvr

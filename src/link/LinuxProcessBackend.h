#pragma once
// Linux: the game's window is found on the X server (X11WindowLookup); only a process the user
// could inspect with their own rights is opened (the owner checks of OwnerCheck, on the
// credentials /proc tells), and its memory reached through ProcessMemory, bound to the image
// that was checked. A pidfd tells a process that ended where the memory file cannot: before
// the first access, and after the last write of a batch.

#include "InvokingUser.h"
#include "ProcessBackend.h"
#include "ProcessMemory.h"
#include "RefusedProcess.h"
#include "X11WindowLookup.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace mdlvr {

class LinuxProcessBackend final : public ProcessBackend {
public:
    // Told once for each distinct reason the game could not be opened.
    using Diagnostics = RefusalDiagnostics;

    // Nothing is told; the display is the one DISPLAY names.
    LinuxProcessBackend();
    // display: the X display to look on, e.g. ":1"; empty for the one DISPLAY names. The user is
    // the invoking one (InvokingLinkUser).
    explicit LinuxProcessBackend(Diagnostics diagnostics, std::string display = {});
    // The same for a given user (the root link service is told whom it serves).
    LinuxProcessBackend(Diagnostics diagnostics, std::string display, LinkUser user);
    ~LinuxProcessBackend() override;

    // The owners of the windows titled so, as the X server lists them.
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override;
    ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) override;
    bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    // The protection judged once for the batch, each mapping it touches asked about once.
    std::size_t WriteMemoryMany(ProcessHandle h, std::span<const MemoryWrite> writes,
                                std::span<bool> written) override;
    void CloseProcess(ProcessHandle h) override;
    OpenRefusal LastOpenRefusal() const override { return refusal_; }
    // Tells the diagnostics why that pid was refused at its last open (once per cause).
    void ExplainRefusal(std::uint32_t pid) override;

    // Number of open processes; the link keeps at most one.
    int openHandles() const { return static_cast<int>(open_.size()); }

    // Test seams: called right before and right after the bytes of a write are handed to the
    // kernel, so a test can make the game execute another program or end exactly there.
    void setWriteHooks(std::function<void()> before, std::function<void()> after) {
        beforeWrite_ = std::move(before);
        afterWrite_ = std::move(after);
    }

private:
    struct Process {
        int pidfd = -1;
        ProcessMemory memory;
        pid_t pid = 0;
    };
    X11WindowLookup windows_;
    Diagnostics diagnostics_;
    LinkUser user_;
    std::set<int> reported_;
    // Why the processes opened since the last lookup were refused, until the link asks.
    struct Pending {
        int cause;
        RefusedProcess what;
    };
    std::map<std::uint32_t, Pending> pending_;
    std::map<ProcessHandle, Process> open_;
    ProcessHandle next_ = 1;
    OpenRefusal refusal_ = OpenRefusal::None;
    std::function<void()> beforeWrite_, afterWrite_;
    void report(int cause, RefusedProcess what);
};

} // namespace mdlvr

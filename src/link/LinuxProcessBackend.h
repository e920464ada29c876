#pragma once
// Linux: the game's window is found on the X server (a native game and a Windows game under
// Wine alike), its pid taken from _NET_WM_PID, and its memory reached with process_vm_readv /
// process_vm_writev. The handle is a pidfd, so a game that ended is never mistaken for a new
// process that happens to get the same pid.

#include "ProcessBackend.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace mdlvr {

class LinuxProcessBackend final : public ProcessBackend {
public:
    // Receives one line for each distinct reason the game could not be opened.
    using Diagnostics = std::function<void(const std::string&)>;

    LinuxProcessBackend();
    explicit LinuxProcessBackend(Diagnostics diagnostics);
    ~LinuxProcessBackend() override;

    std::uint32_t FindWindowProcess(std::string_view title) override;
    ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) override;
    bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    void CloseProcess(ProcessHandle h) override;

    // Number of open pidfds; the link keeps at most one.
    int openHandles() const { return openHandles_; }

private:
    struct X11;
    std::unique_ptr<X11> x_;
    Diagnostics diagnostics_;
    std::set<int> reported_;
    int openHandles_ = 0;
    void report(int error, std::uint32_t pid);
};

// The text written once when the game's memory cannot be opened for the given errno.
std::string PermissionAdvice(int error, std::uint32_t pid);

} // namespace mdlvr

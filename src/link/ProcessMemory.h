#pragma once
// The memory of a Linux process whose owner checks passed. It is reached through
// /proc/PID/mem, opened right after those checks: that file stays bound to the memory image it
// was opened on, so a process that executes another program afterwards (a set-user-id one, say)
// or ends never gives or receives a byte through it again. The memory file forces its way past
// the game's page protections, so the protection is judged here at every access, from the
// process's /proc/PID/maps as it stands then (opened with the memory file and bound the same
// way; asked of the kernel for the mapping at an address where it answers that, else read as
// text): a read needs readable pages, a write writable ones, as the kernel's own
// process-memory calls require.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace mdlvr {

class ProcessMemory {
public:
    ProcessMemory() = default;
    ~ProcessMemory() { close(); }
    ProcessMemory(ProcessMemory&& other) noexcept;
    // Test seam: judge from the maps file's text, as on a kernel without its query.
    void readMapsAsText() { queryable_ = false; }
    ProcessMemory& operator=(ProcessMemory&& other) noexcept;
    ProcessMemory(const ProcessMemory&) = delete;
    ProcessMemory& operator=(const ProcessMemory&) = delete;

    // Opens the memory of process pid; false (errno set) when it cannot be opened.
    bool open(pid_t pid);
    void close();
    bool isOpen() const { return mem_ >= 0; }

    // All n bytes, or false: a page that is not mapped or not readable (writable), an image
    // that is no longer the one opened.
    bool read(std::uint64_t address, void* buffer, std::size_t n);
    bool write(std::uint64_t address, const void* buffer, std::size_t n);
    // True when every byte of the range is mapped, whatever its protection.
    bool mapped(std::uint64_t address, std::size_t n);
    // Why the last read or write failed: EFAULT for a page it may not touch, ESRCH when the
    // image opened is gone.
    int error() const { return error_; }

private:
    enum class Need { Mapped, Readable, Writable };
    bool allows(std::uint64_t address, std::size_t n, Need need);
    int mem_ = -1;
    int maps_ = -1;
    int error_ = 0;
    bool queryable_ = true; // the kernel answers the maps file's query
};

} // namespace mdlvr

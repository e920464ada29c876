#pragma once
// The memory of a Linux process whose owner checks passed. It is reached through
// /proc/PID/mem, opened right after those checks: that file stays bound to the memory image it
// was opened on, so a process that executes another program afterwards (a set-user-id one, say)
// or ends never gives or receives a byte through it again. The memory file forces its way past
// the game's page protections, so the protection is judged here at every access, from the
// process's /proc/PID/maps as it stands then (opened with the memory file and bound the same
// way; asked of the kernel for the mapping at an address where it answers that, else read as
// text): a read needs readable pages, a write writable ones, as the kernel's own
// process-memory calls require. Several accesses made as one operation (an attach's checks, a
// hold tick's writes) are judged against the maps as they stand when the operation starts.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <vector>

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

    // While one lives, the accesses through this memory are one operation: each mapping they
    // touch is asked about once, when the first of them reaches it, and the answer holds until
    // the operation ends. Outside an operation every access asks afresh, so a handle kept and
    // used later is judged again.
    class Operation {
    public:
        explicit Operation(ProcessMemory& memory);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        ProcessMemory& memory_;
    };
    // Test seam: how many times the maps file was asked (a query, or a read of its text).
    int mapsLookups() const { return lookups_; }

private:
    enum class Need { Mapped, Readable, Writable };
    struct Mapping {
        std::uint64_t start = 0, end = 0; // [start, end)
        bool readable = false, writable = false;
    };
    enum class Found { Yes, No, Gone };
    bool allows(std::uint64_t address, std::size_t n, Need need);
    // The mapping that covers address, from this operation's answers or the maps file.
    Found find(std::uint64_t address, Mapping& out);
    Found query(std::uint64_t address, Mapping& out);
    Found readText(std::uint64_t address, Mapping& out);
    void remember(const Mapping& m, bool found);
    int mem_ = -1;
    int maps_ = -1;
    int error_ = 0;
    int lookups_ = 0;
    bool queryable_ = true; // the kernel answers the maps file's query
    bool inOperation_ = false;
    std::vector<Mapping> known_; // the current operation's answers
};

} // namespace mdlvr

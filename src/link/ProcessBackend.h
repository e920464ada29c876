#pragma once
// The one platform-specific seam of the game link: find the owners of the top-level windows
// with a title, open one of those processes, read and write its memory, close it again.

#include "ProcessStart.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mdlvr {

// An open process: a Win32 handle, a Linux pidfd, or a fake's token. 0 means none.
using ProcessHandle = std::uintptr_t;

// Why the last OpenProcess gave no handle although the game's window was found, so that the
// window can tell the player why (and what to do) instead of only "is the game running?".
// One write of a batch: n bytes at address.
struct MemoryWrite {
    std::uint32_t address = 0;
    const void* bytes = nullptr;
    std::size_t n = 0;
};

enum class OpenRefusal {
    None,         // opened, or nothing to say (no pid, a process that ended meanwhile)
    AccessDenied, // the system refused access to its memory (ptrace rules, an elevated game)
    OtherUser,    // the process belongs to another user
    NotTheGame,   // it could be opened, but the game's memory is not where the game keeps it
};

class ProcessBackend {
public:
    virtual ~ProcessBackend() = default;

    // Process ids of the owners of the top-level windows titled `title`, in the order the
    // platform lists the windows (any program can take a title: the game is the first of them
    // that opens); empty if none.
    virtual std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) = 0;
    // The first of them; 0 if none.
    virtual std::uint32_t FindWindowProcess(std::string_view title) {
        const std::vector<std::uint32_t> pids = FindWindowProcesses(title);
        return pids.empty() ? 0 : pids.front();
    }
    // True where FindWindowProcess costs less than FindWindowProcesses (Win32: every further
    // window's title is a request to the window server): an attach then asks for the first
    // window alone, and for the others only when its process does not open.
    virtual bool FindsFirstWindowAlone() const { return false; }
    // Opens the process for reading and writing its memory; 0 when it cannot be opened.
    virtual ProcessHandle OpenProcess(std::uint32_t pid) = 0;
    // Reads or writes all n bytes; false when not every byte was transferred.
    virtual bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer,
                            std::size_t n) = 0;
    virtual bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                             std::size_t n) = 0;
    // The writes of one operation (a hold tick, a save), each in its order and as it is:
    // written[i] tells whether all of write i went in (written has one entry per write).
    // Returns how many did. A backend may judge the game's protection once for the batch, at
    // its time; this one asks at every write.
    virtual std::size_t WriteMemoryMany(ProcessHandle h, std::span<const MemoryWrite> writes,
                                        std::span<bool> written) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < writes.size() && i < written.size(); ++i)
            count += written[i] = WriteMemory(h, writes[i].address, writes[i].bytes, writes[i].n);
        return count;
    }
    virtual void CloseProcess(ProcessHandle h) = 0;
    // The reason the last OpenProcess failed; None after one that succeeded.
    virtual OpenRefusal LastOpenRefusal() const { return OpenRefusal::None; }
    // Called when no window's process opened, with the pid whose refusal the link reports:
    // a backend that knows more of why (for the player's terminal, say) passes it on then, and
    // says nothing of windows that were skipped for a later one.
    virtual void ExplainRefusal(std::uint32_t /*pid*/) {}
    // When process pid started (0 when it cannot be told): with the pid, which run of the game
    // an undo was made for.
    virtual std::uint64_t ProcessStart(std::uint32_t pid) { return ProcessStartTime(pid); }
};

} // namespace mdlvr

#pragma once
// The one platform-specific seam of the game link: find the owner of a top-level window by
// its title, open that process, read and write its memory, close it again.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mdlvr {

// An open process: a Win32 handle, a Linux pidfd, or a fake's token. 0 means none.
using ProcessHandle = std::uintptr_t;

// Why the last OpenProcess gave no handle although the game's window was found, so that the
// window can tell the player why (and what to do) instead of only "is the game running?".
enum class OpenRefusal {
    None,         // opened, or nothing to say (no pid, a process that ended meanwhile)
    AccessDenied, // the system refused access to its memory (ptrace rules, an elevated game)
    OtherUser,    // the process belongs to another user
    NotTheGame,   // it could be opened, but the game's memory is not where the game keeps it
};

class ProcessBackend {
public:
    virtual ~ProcessBackend() = default;

    // Process id of the owner of a top-level window whose title is exactly `title`; 0 if none.
    virtual std::uint32_t FindWindowProcess(std::string_view title) = 0;
    // Opens the process for reading and writing its memory; 0 when it cannot be opened.
    virtual ProcessHandle OpenProcess(std::uint32_t pid) = 0;
    // Reads or writes all n bytes; false when not every byte was transferred.
    virtual bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) = 0;
    virtual bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                             std::size_t n) = 0;
    virtual void CloseProcess(ProcessHandle h) = 0;
    // The reason the last OpenProcess failed; None after one that succeeded.
    virtual OpenRefusal LastOpenRefusal() const { return OpenRefusal::None; }
};

} // namespace mdlvr

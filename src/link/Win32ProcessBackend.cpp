#include "Win32ProcessBackend.h"

#include "MemoryLayout.h"

#define WIN32_LEAN_AND_MEAN
#include <string>
#include <windows.h>

namespace mdlvr {

namespace {
constexpr int MaxWindows = 64;

HANDLE AsHandle(ProcessHandle h) {
    return reinterpret_cast<HANDLE>(h);
}
LPVOID AsAddress(std::uint32_t a) {
    return reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(a));
}

} // namespace

std::vector<std::uint32_t> Win32ProcessBackend::FindWindowProcesses(std::string_view title) {
    const std::string name(title);
    std::vector<std::uint32_t> pids;
    // FindWindowA's own window comes first; FindWindowExA after it gives the next top-level
    // window it would match, by the same comparison. A desktop has few windows so titled; the
    // bound keeps a desktop that keeps changing from holding the lookup.
    HWND window = ::FindWindowA(nullptr, name.c_str());
    for (int i = 0; window && i < MaxWindows; ++i) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        if (pid != 0)
            pids.push_back(pid);
        window = ::FindWindowExA(nullptr, window, nullptr, name.c_str());
    }
    return pids;
}

std::uint32_t Win32ProcessBackend::FindWindowProcess(std::string_view title) {
    const std::string name(title);
    const HWND window = ::FindWindowA(nullptr, name.c_str());
    DWORD pid = 0;
    if (window)
        ::GetWindowThreadProcessId(window, &pid);
    return pid;
}

ProcessHandle Win32ProcessBackend::OpenProcess(std::uint32_t pid) {
    // Only what reading and writing memory needs, not every right of the process; querying its
    // pages' protection needs PROCESS_QUERY_INFORMATION.
    constexpr DWORD access =
        PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION;
    refusal_ = OpenRefusal::None;
    HANDLE h = ::OpenProcess(access, FALSE, pid);
    if (!h) {
        // Access denied: a game running with more rights (started as administrator, say); a
        // process that ended meanwhile is no refusal.
        if (::GetLastError() == ERROR_ACCESS_DENIED)
            refusal_ = OpenRefusal::AccessDenied;
        return 0;
    }
    // The game's party block must be readable: a process without memory where the game keeps
    // it is not the game and is not kept.
    std::uint8_t probe[layout::PartyRegion.last - layout::PartyRegion.first + 1];
    SIZE_T done = 0;
    if (!::ReadProcessMemory(h, AsAddress(layout::PartyBlock), probe, sizeof probe, &done) ||
        done != sizeof probe) {
        DWORD code = STILL_ACTIVE;
        const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
        ::CloseHandle(h);
        if (running)
            refusal_ = OpenRefusal::NotTheGame;
        return 0;
    }
    ++openHandles_;
    return reinterpret_cast<ProcessHandle>(h);
}

bool Win32ProcessBackend::ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer,
                                     std::size_t n) {
    SIZE_T done = 0;
    return ::ReadProcessMemory(AsHandle(h), AsAddress(address), buffer, n, &done) && done == n;
}

// True when every page of the n bytes at address is committed and writable in the process.
// WriteProcessMemory may lift a read-only page's protection for the write (Wine 8 does);
// asking first leaves the game's own protections alone, as the Linux backend does.
bool Win32ProcessBackend::pagesWritable(ProcessHandle h, std::uint32_t address, std::size_t n) {
    std::uintptr_t at = address;
    const std::uintptr_t end = at + n;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info{};
        ++protectionQueries_;
        if (!::VirtualQueryEx(AsHandle(h), reinterpret_cast<LPCVOID>(at), &info, sizeof info) ||
            info.State != MEM_COMMIT)
            return false;
        switch (info.Protect & ~static_cast<DWORD>(PAGE_NOCACHE | PAGE_WRITECOMBINE)) {
        case PAGE_READWRITE:
        case PAGE_WRITECOPY:
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY:
            break;
        default: // read-only, no access, guard pages
            return false;
        }
        at = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// Asking before every field made a hold tick twice the cross-process calls of its writes. A
// region found writable is taken as writable for the rest of this handle's life, which is one
// operation: every operation attaches afresh, and a new handle asks again. A region not found
// writable is asked again at the next write, so a game that lifts its protection is written.
bool Win32ProcessBackend::writable(ProcessHandle h, std::uint32_t address, std::size_t n) {
    const auto& regions = layout::Regions;
    for (std::size_t r = 0; r < std::size(regions); ++r) {
        if (address < regions[r].first || address > regions[r].last ||
            n - 1 > regions[r].last - address)
            continue;
        auto& known = writableRegions_[h];
        if (!known[r])
            known[r] = pagesWritable(h, regions[r].first,
                                     std::size_t{regions[r].last - regions[r].first} + 1);
        // A region the game protects in part still takes writes to its writable pages.
        return known[r] || pagesWritable(h, address, n);
    }
    // Not inside one region (the link does not ask for this): the field's own pages, each time.
    return pagesWritable(h, address, n);
}

bool Win32ProcessBackend::WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                                      std::size_t n) {
    if (n == 0 || !writable(h, address, n))
        return false;
    SIZE_T done = 0;
    return ::WriteProcessMemory(AsHandle(h), AsAddress(address), buffer, n, &done) && done == n;
}

void Win32ProcessBackend::CloseProcess(ProcessHandle h) {
    if (h == 0)
        return;
    // The system may give the same handle value to the next process opened.
    writableRegions_.erase(h);
    ::CloseHandle(AsHandle(h));
    --openHandles_;
}

} // namespace mdlvr

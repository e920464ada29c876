#include "Win32ProcessBackend.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace mdlvr {

namespace {
HANDLE AsHandle(ProcessHandle h) { return reinterpret_cast<HANDLE>(h); }
LPVOID AsAddress(std::uint32_t a) { return reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(a)); }

// True when every page of the n bytes at address is committed and writable in the process.
// WriteProcessMemory may lift a read-only page's protection for the write (Wine 8 does);
// asking first leaves the game's own protections alone, as the Linux backend does.
bool Writable(HANDLE process, std::uint32_t address, std::size_t n) {
    std::uintptr_t at = address;
    const std::uintptr_t end = at + n;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (!::VirtualQueryEx(process, reinterpret_cast<LPCVOID>(at), &info, sizeof info) ||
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
} // namespace

std::uint32_t Win32ProcessBackend::FindWindowProcess(std::string_view title) {
    const std::string name(title);
    HWND window = ::FindWindowA(nullptr, name.c_str());
    if (!window)
        return 0;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    return pid;
}

ProcessHandle Win32ProcessBackend::OpenProcess(std::uint32_t pid) {
    // Only what reading and writing memory needs, not every right of the process; querying its
    // pages' protection needs PROCESS_QUERY_INFORMATION.
    constexpr DWORD access = PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION |
                             PROCESS_QUERY_INFORMATION;
    HANDLE h = ::OpenProcess(access, FALSE, pid);
    if (!h)
        return 0;
    ++openHandles_;
    return reinterpret_cast<ProcessHandle>(h);
}

bool Win32ProcessBackend::ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer,
                                     std::size_t n) {
    SIZE_T done = 0;
    return ::ReadProcessMemory(AsHandle(h), AsAddress(address), buffer, n, &done) && done == n;
}

bool Win32ProcessBackend::WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                                      std::size_t n) {
    if (!Writable(AsHandle(h), address, n))
        return false;
    SIZE_T done = 0;
    return ::WriteProcessMemory(AsHandle(h), AsAddress(address), buffer, n, &done) && done == n;
}

void Win32ProcessBackend::CloseProcess(ProcessHandle h) {
    if (h == 0)
        return;
    ::CloseHandle(AsHandle(h));
    --openHandles_;
}

} // namespace mdlvr

#include "Win32ProcessBackend.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace mdlvr {

namespace {
HANDLE AsHandle(ProcessHandle h) { return reinterpret_cast<HANDLE>(h); }
LPVOID AsAddress(std::uint32_t a) { return reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(a)); }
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
    // Only what reading and writing memory needs, not every right of the process.
    constexpr DWORD access = PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION |
                             PROCESS_QUERY_LIMITED_INFORMATION;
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

// The floor of a hold tick on Windows (and under Wine): ten times a second, only what a tick
// must do, in plain Win32 and none of the link's code.
//   b  the game's window by FindWindowA, its process id, the process opened, the protagonist
//      hold's 23 two-byte WriteProcessMemory, the handle closed;
//   c  the same 23 writes on a handle kept open (what a memory editor that keeps its handle does).
// The values written are those the game holds when the floor starts. Runs until ended.
//
//   velmor-win32-hold-floor b|c

#include "attributes/HoldFields.h"
#include "link/MemoryLayout.h"

#define WIN32_LEAN_AND_MEAN
#include <array>
#include <cstdint>
#include <cstdio>
#include <windows.h>

namespace {

HANDLE OpenGame() {
    const HWND window = ::FindWindowA(nullptr, "TKS");
    DWORD pid = 0;
    if (!window || !::GetWindowThreadProcessId(window, &pid))
        return nullptr;
    return ::OpenProcess(PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE, pid);
}

LPVOID At(const velmor::HoldField& f) {
    return reinterpret_cast<LPVOID>(
        static_cast<std::uintptr_t>(mdlvr::layout::RecordField(0, f.field)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (argv[1][0] != 'b' && argv[1][0] != 'c')) {
        std::fputs("usage: velmor-win32-hold-floor b|c\n", stderr);
        return 2;
    }
    const bool afresh = argv[1][0] == 'b';
    const auto& fields = velmor::ProtagonistHoldFields;
    std::array<std::uint16_t, fields.size()> values{};
    HANDLE game = OpenGame();
    if (!game)
        return 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SIZE_T done = 0;
        if (!::ReadProcessMemory(game, At(fields[i]), &values[i], 2, &done) || done != 2)
            return 1;
    }
    ULONGLONG next = ::GetTickCount64();
    while (true) {
        if (afresh) {
            ::CloseHandle(game);
            if (!(game = OpenGame()))
                return 1;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            SIZE_T done = 0;
            if (!::WriteProcessMemory(game, At(fields[i]), &values[i], 2, &done) || done != 2)
                return 1;
        }
        next += 100;
        const ULONGLONG now = ::GetTickCount64();
        if (next > now)
            ::Sleep(static_cast<DWORD>(next - now));
    }
}

// A program a game process executes in the tests of the link's binding to the checked memory:
// it maps the game's regions itself, seeds its own money, says "ready EUID" and then, for each
// line "money" on its standard input, prints its money. Installed set-user-id root by the test,
// it stands for a privileged program a game could execute right after Velmor checked it.

#include "link/MemoryLayout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

int main() {
    constexpr std::uintptr_t base = 0x756000;
    constexpr std::size_t size = 0x29000;
    void* const got = ::mmap(reinterpret_cast<void*>(base), size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got != reinterpret_cast<void*>(base))
        return 3;
    auto* money = static_cast<std::uint8_t*>(got) + (mdlvr::layout::Money - base);
    money[0] = 1234 & 0xFF;
    money[1] = 1234 >> 8;
    std::printf("ready %u\n", static_cast<unsigned>(::geteuid()));
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "money", 5) == 0)
            std::printf("%u\n", static_cast<unsigned>(money[0] | money[1] << 8));
        std::fflush(stdout);
    }
    return 0;
}

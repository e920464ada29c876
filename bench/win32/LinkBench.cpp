// What the Win32 game link costs, on Windows or under Wine, against the Win32 stand-in game: the
// attach, one field per call versus one call per block, and a hold tick. Run by hand; see
// README.md beside this file.
//
//   velmor-win32-link-bench [path\to\tks-sim-win32.exe]

#include "link/GameLink.h"
#include "link/MemoryLayout.h"
#include "link/Win32ProcessBackend.h"
#include "win32/SimProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace L = mdlvr::layout;
using L::Field;
using Clock = std::chrono::steady_clock;

// Median time of one run of `work`, in microseconds, over `repeats` runs after one warm-up.
double MedianMicros(int repeats, const std::function<void()>& work) {
    work();
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Row(const char* what, int calls, double micros) {
    std::printf("  %-58s %5d calls %11.1f us\n", what, calls, micros);
}

void Ratio(const char* what, double slow, double fast) {
    std::printf("  %-58s %8.1f x\n", what, slow / fast);
}

} // namespace

int main(int argc, char** argv) {
    velmor::win32test::SimProcess sim(
        argc > 1 ? argv[1] : velmor::win32test::SimProcess::DefaultPath(), {"--seed", "1"});
    if (!sim.start()) {
        std::fprintf(stderr, "cannot start the stand-in game: %s\n", sim.error().c_str());
        return 1;
    }
    // A full inventory, so every slot the add operation can fill holds an item.
    sim.set(L::InvCount, 2, L::InventoryAddLimit);

    mdlvr::Win32ProcessBackend backend;
    mdlvr::GameLink link(backend);
    if (!link.AttachGame()) {
        std::fprintf(stderr, "cannot attach to the stand-in game\n");
        return 1;
    }
    volatile std::uint32_t sink = 0; // keeps the reads from being optimised away

    std::puts("Win32 game link (median of repeated runs)");

    const double find = MedianMicros(301, [&] { sink = backend.FindWindowProcess("TKS"); });
    const double attach = MedianMicros(301, [&] { link.AttachGame(); });
    const double read = MedianMicros(1001, [&] { sink = link.ReadGameMemory(L::Money, 2); });
    const double write = MedianMicros(501, [&] { link.WriteGameMemory(L::Money, 1234, 2); });
    const HANDLE process = reinterpret_cast<HANDLE>(link.gameProcess());
    const double rawWrite = MedianMicros(501, [&] {
        const std::uint16_t value = 1234;
        SIZE_T done = 0;
        ::WriteProcessMemory(process, reinterpret_cast<LPVOID>(std::uintptr_t{L::Money}), &value,
                             sizeof value, &done);
    });
    Row("window lookup (FindWindowA)", 1, find);
    Row("AttachGame (close, lookup, open)", 3, attach);
    Row("ReadGameMemory, one 2-byte field", 1, read);
    const double attachAndWrite = MedianMicros(301, [&] {
        link.AttachGame();
        link.WriteGameMemory(L::Money, 1234, 2);
    });
    Row("WriteGameMemory, one 2-byte field, protection known", 1, write);
    Row("AttachGame + first write (protection asked once)", 3 + 2, attachAndWrite);
    Row("WriteProcessMemory alone, 2 bytes", 1, rawWrite);

    // The inventory view: codes and quantity of the 333 slots the add operation can fill.
    constexpr int slots = L::InventoryAddLimit;
    const double inventoryFields = MedianMicros(11, [&] {
        for (int n = 0; n < slots; ++n) {
            sink = link.ReadGameMemory(L::InventorySlot(L::InvCodeA, n), 2);
            sink = link.ReadGameMemory(L::InventorySlot(L::InvCodeB, n), 2);
            sink = link.ReadGameMemory(L::InventorySlot(L::InvQty, n), 1);
        }
    });
    std::vector<std::uint8_t> codeA(2 * slots), codeB(2 * slots), quantity(2 * slots);
    const double inventoryBlocks = MedianMicros(101, [&] {
        link.ReadGameBlock(L::InvCodeA, codeA);
        link.ReadGameBlock(L::InvCodeB, codeB);
        link.ReadGameBlock(L::InvQty, quantity);
    });
    Row("inventory, 333 slots, one call per field", 3 * slots, inventoryFields);
    Row("inventory, 333 slots, one call per array", 3, inventoryBlocks);

    // The attribute panel's party block: money, four virtues, five team slots.
    const double partyFields = MedianMicros(101, [&] {
        for (L::Address a : {L::Money, L::Wisdom, L::Benevolence, L::Courage, L::Medicine})
            sink = link.ReadGameMemory(a, 2);
        for (int k = 1; k <= L::TeamSlotCount; ++k)
            sink = link.ReadGameMemory(L::TeamSlot(k), 2);
    });
    std::vector<std::uint8_t> party(L::PartyRegion.last - L::PartyRegion.first + 1);
    const double partyBlock = MedianMicros(1001, [&] { link.ReadGameBlock(L::PartyBlock, party); });
    Row("party block, one call per field", 10, partyFields);
    Row("party block, one call", 1, partyBlock);

    // One tick of the protagonist hold: attach, then write the held fields one by one.
    const Field held[] = {Field::LifeCur,   Field::LifeCur2, Field::LifeMax, Field::PowerCur,
                          Field::PowerCur2, Field::PowerMax, Field::Attack,  Field::Attack2,
                          Field::Defense,   Field::Defense2, Field::Hit,     Field::Hit2,
                          Field::Dodge,     Field::Dodge2,   Field::Speed,   Field::Speed2,
                          Field::Luck,      Field::Luck2,    Field::Move,    Field::Move2};
    auto tick = [&] {
        link.AttachGame();
        for (Field f : held)
            link.WriteGameMemory(L::RecordField(0, f), 500, 2);
    };
    const int queriesBefore = backend.protectionQueries();
    tick();
    const int queriesPerTick = backend.protectionQueries() - queriesBefore;
    const double holdTick = MedianMicros(51, tick);
    Row("hold tick: AttachGame + 20 field writes", 3 + 20 + queriesPerTick, holdTick);
    std::printf("  %-58s %5d\n", "protection queries in one hold tick", queriesPerTick);

    std::puts("Ratios");
    Ratio("inventory: per field / per array", inventoryFields, inventoryBlocks);
    Ratio("party block: per field / one block", partyFields, partyBlock);
    Ratio("AttachGame / one field read", attach, read);
    Ratio("field write / field read", write, read);
    Ratio("field write / WriteProcessMemory alone", write, rawWrite);
    std::printf("  %-58s %8.1f %%\n", "hold tick / its 100 ms period", holdTick / 1000.0);
    (void)sink;

    sim.command("quit");
    return 0;
}

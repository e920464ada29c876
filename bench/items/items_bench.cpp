// The inventory view's reads of a full inventory (333 slots) against a running stand-in game:
// - byte by byte: the count, then per slot the quantity byte and the two code bytes, each its
//   own ReadGameMemory call (1000 cross-process calls);
// - in blocks: the count, then the used part of InvCodeB and of InvQty, one call each: the
//   program's own Inventory read, through the latest attach;
// - the floor: one process_vm_readv carrying the same bytes in three iovecs.
// And the whole refresh (attach, reads, rebuilding both lists and the total line) done both
// ways, since that is what a user waits for. After the usual table the ratios are printed.
//
//   velmor_items_bench [--benchmark_repetitions=10 ...] [--sim PATH]
// Needs an X display (the stand-in shows a window); the panel itself runs offscreen.

#include "data/ItemCatalogue.h"
#include "items/Inventory.h"
#include "items/ItemPanel.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "support/BenchSupport.h"
#include "ui/ListBox.h"

#include <QApplication>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/uio.h>
#include <vector>

namespace L = mdlvr::layout;
using namespace velmor::bench;

namespace {

constexpr int Slots = L::InventoryAddLimit; // 333, the most an add lets the inventory hold

pid_t g_pid = 0;
mdlvr::GameLink* g_link = nullptr;
velmor::ItemPanel* g_panel = nullptr;

// Fills the game's inventory to 333 slots with catalogue items (setup, not measured).
bool FillInventory() {
    bool ok = g_link->AttachGame();
    for (int i = 0; ok && i < Slots; ++i) {
        const auto& c = velmor::ItemCatalogue::Entry(i).code;
        ok = g_link->WriteGameMemory(L::InventorySlot(L::InvCodeA, i), c[0] | (c[1] << 8), 2) &&
             g_link->WriteGameMemory(L::InventorySlot(L::InvCodeB, i), c[2] | (c[3] << 8), 2) &&
             g_link->WriteGameMemory(L::InventorySlot(L::InvQty, i), 1 + i % 99, 2);
    }
    return ok && g_link->WriteGameMemory(L::InvCount, Slots, 2);
}

struct Bytes {
    std::vector<std::uint8_t> codes, quantities;
};

// The view read the plain way: one call per byte.
bool ReadByteByByte(Bytes& inv) {
    const std::uint32_t n = g_link->ReadGameMemory(L::InvCount, 2);
    inv.codes.resize(2 * n);
    inv.quantities.resize(2 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const int slot = static_cast<int>(i);
        inv.quantities[2 * i] =
            static_cast<std::uint8_t>(g_link->ReadGameMemory(L::InventorySlot(L::InvQty, slot), 1));
        inv.codes[2 * i + 1] = static_cast<std::uint8_t>(
            g_link->ReadGameMemory(L::InventorySlot(L::InvCodeB, slot) + 1, 1));
        inv.codes[2 * i] = static_cast<std::uint8_t>(
            g_link->ReadGameMemory(L::InventorySlot(L::InvCodeB, slot), 1));
    }
    return n == Slots;
}

void BM_ReadsByteByByte(benchmark::State& state) {
    Bytes inv;
    if (!g_link->AttachGame())
        state.SkipWithError("AttachGame failed");
    for (auto _ : state)
        if (!ReadByteByByte(inv))
            state.SkipWithError("unexpected count");
    benchmark::DoNotOptimize(inv.codes.data());
}

// As the panel reads, by the panel's own code: the count, then one block per array.
void BM_ReadsBlocks(benchmark::State& state) {
    velmor::Inventory inventory(*g_link);
    if (!g_link->AttachGame())
        state.SkipWithError("AttachGame failed");
    for (auto _ : state) {
        const auto read = inventory.ReadAttached();
        if (!read || read->size() != Slots)
            state.SkipWithError("block read failed");
        benchmark::DoNotOptimize(read);
    }
}

void BM_Floor(benchmark::State& state) {
    std::uint8_t count[2];
    std::vector<std::uint8_t> codes(2 * Slots), quantities(2 * Slots);
    auto remote = [](std::uint32_t a) { return reinterpret_cast<void*>(std::uintptr_t{a}); };
    iovec local[3] = {
        {count, 2}, {codes.data(), codes.size()}, {quantities.data(), quantities.size()}};
    iovec far[3] = {{remote(L::InvCount), 2},
                    {remote(L::InvCodeB), codes.size()},
                    {remote(L::InvQty), quantities.size()}};
    const auto total = static_cast<ssize_t>(2 + codes.size() + quantities.size());
    for (auto _ : state)
        if (::process_vm_readv(g_pid, local, 3, far, 3, 0) != total)
            state.SkipWithError("process_vm_readv failed");
    benchmark::DoNotOptimize(codes.data());
}

// The whole refresh with the plain reads: attach, clear, byte reads, the lists filled.
void RefreshByteByByte(velmor::ItemPanel& p) {
    if (!g_link->AttachGame())
        return;
    p.inventoryNames()->clear();
    p.inventoryQuantities()->clear();
    Bytes inv;
    ReadByteByByte(inv);
    QStringList names, quantities;
    for (std::size_t i = 0; i < inv.quantities.size() / 2; ++i) {
        quantities << QString::number(inv.quantities[2 * i]);
        const auto item = velmor::ItemCatalogue::FindByCode(inv.codes[2 * i], inv.codes[2 * i + 1]);
        const std::string_view name = item ? velmor::ItemCatalogue::Entry(*item).name : "?";
        names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    p.inventoryNames()->addRows(names);
    p.inventoryQuantities()->addRows(quantities);
    p.inventoryTotal()->setText(velmor::itemtexts::InventoryTotal(p.inventoryNames()->count()));
}

void BM_RefreshByteByByte(benchmark::State& state) {
    for (auto _ : state)
        RefreshByteByByte(*g_panel);
    if (g_panel->inventoryNames()->count() != Slots)
        state.SkipWithError("the view did not list 333 slots");
}

void BM_RefreshInventory(benchmark::State& state) {
    for (auto _ : state)
        g_panel->RefreshInventory();
    if (g_panel->inventoryNames()->count() != Slots)
        state.SkipWithError("the view did not list 333 slots");
}

// The refresh's floor: what it cannot do without, one attach and one raw read of the bytes.
void BM_AttachAndFloor(benchmark::State& state) {
    std::uint8_t count[2];
    std::vector<std::uint8_t> codes(2 * Slots), quantities(2 * Slots);
    auto remote = [](std::uint32_t a) { return reinterpret_cast<void*>(std::uintptr_t{a}); };
    iovec local[3] = {
        {count, 2}, {codes.data(), codes.size()}, {quantities.data(), quantities.size()}};
    iovec far[3] = {{remote(L::InvCount), 2},
                    {remote(L::InvCodeB), codes.size()},
                    {remote(L::InvQty), quantities.size()}};
    const auto total = static_cast<ssize_t>(2 + codes.size() + quantities.size());
    for (auto _ : state)
        if (!g_link->AttachGame() || ::process_vm_readv(g_pid, local, 3, far, 3, 0) != total)
            state.SkipWithError("attach or process_vm_readv failed");
    benchmark::DoNotOptimize(codes.data());
}

void BM_AttachGame(benchmark::State& state) {
    for (auto _ : state)
        if (!g_link->AttachGame())
            state.SkipWithError("AttachGame failed");
}

BENCHMARK(BM_Floor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadsBlocks)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadsByteByByte)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttachGame)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttachAndFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshInventory)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshByteByByte)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintRatios(const RatioReporter& r) {
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_ReadsByteByByte", "BM_ReadsBlocks"},
        {"BM_ReadsBlocks", "BM_Floor"},
        {"BM_ReadsByteByByte", "BM_Floor"},
        {"BM_RefreshByteByByte", "BM_RefreshInventory"},
        {"BM_RefreshInventory", "BM_ReadsBlocks"},
        {"BM_RefreshInventory", "BM_AttachGame"},
        {"BM_RefreshInventory", "BM_AttachAndFloor"}};
    std::printf("\n%-22s %-22s %10s %10s %8s\n", "measured", "against", "us", "against us",
                "ratio");
    for (const auto& [what, against] : pairs) {
        const double t = r.time(what).real, a = r.time(against).real;
        if (t > 0 && a > 0)
            std::printf("%-22s %-22s %10.1f %10.1f %8.1f\n", what, against, t, a, t / a);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string simPath = TakeSimPath(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The panel needs no screen; only the stand-in shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_pid = StartSim(simPath);
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link(backend);
    g_link = &link;
    if (!link.AttachGame() ||
        backend.FindWindowProcess(mdlvr::GameWindowTitle) != std::uint32_t(g_pid))
        Die("the window titled TKS is not the one of the started tks-sim (another one open?)");
    if (!FillInventory())
        Die("could not fill the inventory");
    auto panel = std::make_unique<velmor::ItemPanel>(link, nullptr);
    g_panel = panel.get();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();

    g_panel = nullptr;
    panel.reset();
    g_link = nullptr;
    StopSim();
    return 0;
}

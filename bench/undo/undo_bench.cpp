// What keeping an undo costs each editor operation, against a running stand-in game: the
// attribute save's direct fields, an item add, a quantity change and the team save, each done
// as its panel does it (attach, its reads, its writes) without a journal and with one (the
// pre-reads of what it overwrites), side by side; and the undo of each. After the usual table
// the ratios are printed, and the calls each operation makes to the game, counted.
//
//   velmor_undo_bench [--benchmark_repetitions=10 ...] [--sim PATH]
// Needs an X display (the stand-in shows a window).

#include "attributes/PartyFields.h"
#include "items/Inventory.h"
#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "support/BenchSupport.h"
#include "team/TeamSlots.h"
#include "undo/UndoHistory.h"
#include "undo/WriteJournal.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace L = mdlvr::layout;
using namespace velmor;
using namespace velmor::bench;

namespace {

// Counts the calls that reach the game, passing each one on.
class CountingBackend final : public mdlvr::ProcessBackend {
public:
    explicit CountingBackend(mdlvr::ProcessBackend& inner) : inner_(inner) {}
    int reads = 0, writes = 0;
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override {
        return inner_.FindWindowProcesses(title);
    }
    mdlvr::ProcessHandle OpenProcess(std::uint32_t pid) override { return inner_.OpenProcess(pid); }
    bool ReadMemory(mdlvr::ProcessHandle h, std::uint32_t a, void* b, std::size_t n) override {
        ++reads;
        return inner_.ReadMemory(h, a, b, n);
    }
    bool WriteMemory(mdlvr::ProcessHandle h, std::uint32_t a, const void* b,
                     std::size_t n) override {
        ++writes;
        return inner_.WriteMemory(h, a, b, n);
    }
    void CloseProcess(mdlvr::ProcessHandle h) override { inner_.CloseProcess(h); }
    mdlvr::OpenRefusal LastOpenRefusal() const override { return inner_.LastOpenRefusal(); }
    std::uint64_t ProcessStart(std::uint32_t pid) override { return inner_.ProcessStart(pid); }

private:
    mdlvr::ProcessBackend& inner_;
};

CountingBackend* g_backend = nullptr;
mdlvr::GameLink* g_link = nullptr;

enum Op { Save, Add, Change, Team, OpCount };
const char* const OpNames[OpCount] = {"save", "add", "change", "team"};

// One operation as its panel runs it; false when the game did not take it.
bool Run(Op op, WriteJournal* journal) {
    mdlvr::GameLink& link = *g_link;
    switch (op) {
    case Save: {
        PartyFields party(link);
        if (!party.Attach())
            return false;
        PartyFields::Writes w{};
        for (std::size_t k = 0; k < w.size(); ++k)
            w[k] = static_cast<std::uint16_t>(900 + k);
        const auto refused = party.Write(w, journal);
        for (bool r : refused)
            if (r)
                return false;
        return true;
    }
    case Add: {
        Inventory inventory(link);
        if (inventory.AddableCount().outcome != Inventory::AddRoom::Outcome::Room)
            return false;
        // Always slot 5, count 6: the same calls as any add, and the inventory never fills.
        return inventory.Append(5, {1, 2, 3, 4}, 7, journal);
    }
    case Change: {
        Inventory inventory(link);
        return inventory.Attach() && inventory.SetQuantity(1, 42, journal);
    }
    case Team: {
        TeamSlots team(link);
        TeamSlots::Bytes bytes{};
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<std::uint8_t>(k % 2 == 0 ? 20 + k : 0);
        return team.Write(bytes, journal);
    }
    default:
        return false;
    }
}

void BM_Operation(benchmark::State& state) {
    const Op op = static_cast<Op>(state.range(0));
    const bool keep = state.range(1) != 0;
    for (auto _ : state) {
        if (keep) {
            WriteJournal journal(*g_link, OpNames[op]);
            if (!Run(op, &journal) || !journal.undoable())
                state.SkipWithError("the game did not take the operation or keep its undo");
            benchmark::DoNotOptimize(journal.fields().data());
        } else if (!Run(op, nullptr)) {
            state.SkipWithError("the game did not take the operation");
        }
    }
}

std::string Name(Op op, bool keep) {
    return std::string("BM_Operation/") + OpNames[op] + (keep ? "/journal" : "/plain");
}

void BM_Undo(benchmark::State& state) {
    const Op op = static_cast<Op>(state.range(0));
    UndoHistory history;
    for (auto _ : state) {
        state.PauseTiming();
        WriteJournal journal(*g_link, OpNames[op]);
        Run(op, &journal);
        history.Keep(journal);
        state.ResumeTiming();
        if (history.UndoNewest(*g_link).kind != UndoHistory::Outcome::Kind::Undone)
            state.SkipWithError("the undo did not put everything back");
    }
}

void PrintCalls() {
    std::printf("\n%-8s %14s %14s %14s %14s\n", "calls", "reads plain", "reads journal",
                "writes plain", "writes journal");
    for (int op = 0; op < OpCount; ++op) {
        int counts[2][2];
        for (int keep = 0; keep < 2; ++keep) {
            g_backend->reads = g_backend->writes = 0;
            WriteJournal journal(*g_link, OpNames[op]);
            Run(static_cast<Op>(op), keep ? &journal : nullptr);
            counts[keep][0] = g_backend->reads;
            counts[keep][1] = g_backend->writes;
        }
        std::printf("%-8s %14d %14d %14d %14d\n", OpNames[op], counts[0][0], counts[1][0],
                    counts[0][1], counts[1][1]);
    }
}

void PrintRatios(const RatioReporter& r) {
    std::printf("\n%-8s %12s %12s %8s %12s %8s\n", "op", "plain us", "journal us", "ratio",
                "undo us", "undo/op");
    for (int op = 0; op < OpCount; ++op) {
        const double plain = r.time(Name(static_cast<Op>(op), false)).real;
        const double kept = r.time(Name(static_cast<Op>(op), true)).real;
        const double undo = r.time(std::string("BM_Undo/") + OpNames[op]).real;
        if (plain > 0 && kept > 0)
            std::printf("%-8s %12.1f %12.1f %8.2f %12.1f %8.2f\n", OpNames[op], plain, kept,
                        kept / plain, undo, undo / plain);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string simPath = TakeSimPath(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const pid_t pid = StartSim(simPath);
    mdlvr::LinuxProcessBackend real;
    CountingBackend backend(real);
    mdlvr::GameLink link(backend);
    g_backend = &backend;
    g_link = &link;
    if (!link.AttachGame() || real.FindWindowProcess(mdlvr::GameWindowTitle) != std::uint32_t(pid))
        Die("the window titled TKS is not the one of the started tks-sim (another one open?)");

    // Plain and journal runs of one operation next to each other, so that both see the same
    // machine.
    for (int op = 0; op < OpCount; ++op) {
        for (int keep = 0; keep < 2; ++keep)
            benchmark::RegisterBenchmark(Name(static_cast<Op>(op), keep != 0).c_str(), BM_Operation)
                ->Args({op, keep})
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_Undo/") + OpNames[op]).c_str(), BM_Undo)
            ->Arg(op)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    PrintCalls();
    benchmark::Shutdown();
    g_link = nullptr;
    StopSim();
    return 0;
}

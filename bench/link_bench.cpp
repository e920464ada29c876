// The game link's costs against a running stand-in game, each beside its floor: one raw
// process_vm_readv / process_vm_writev moving the same bytes in a single call; and the same link
// operations through the link service (as under sudo: a process of its own answering over a
// socket pair) beside the direct link. The program starts tks-sim itself (it needs an X display)
// and prints, after the usual table, each measurement as a ratio to its floor.
//
//   velmor_bench [--benchmark_repetitions=5 ...] [--sim PATH]

#include "attributes/HoldFields.h"
#include "attributes/Holds.h"
#include "link/GameLink.h"
#include "link/LinkService.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "link/PlatformBackend.h"
#include "link/ServiceBackend.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <array>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace L = mdlvr::layout;
using L::Field;
using namespace velmor::bench;

namespace {

pid_t g_simPid = 0;

// ---- the link under measurement ----

mdlvr::GameLink* g_link = nullptr;
mdlvr::GameLink* g_serviceLink = nullptr;
// The program's holds on each link; their ticks are called, their timers never run.
velmor::Holds* g_holds = nullptr;
velmor::Holds* g_serviceHolds = nullptr;

// Runs a benchmark of the link with the link through the service in its place.
template <void (*Benchmark)(benchmark::State&)> void ThroughService(benchmark::State& state) {
    mdlvr::GameLink* const direct = g_link;
    velmor::Holds* const directHolds = g_holds;
    g_link = g_serviceLink;
    g_holds = g_serviceHolds;
    Benchmark(state);
    g_link = direct;
    g_holds = directHolds;
}

// The protagonist's hold tick: the hold's own 23 fields, in its order.
constexpr const auto& HoldOrder = velmor::ProtagonistHoldFields;
static_assert(std::size(HoldOrder) == 23);
// The held values by column, read at start from the first field of each column: the tick
// writes both words of a combat pair from the one value.
std::array<std::int16_t, velmor::HeldValues::Columns> g_held{};
std::uint32_t Held(const velmor::HoldField& f) {
    return static_cast<std::uint16_t>(g_held[static_cast<std::size_t>(f.column - 1)]);
}

void* Remote(std::uint32_t address) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
}

void BM_AttachGame(benchmark::State& state) {
    for (auto _ : state)
        if (!g_link->AttachGame())
            state.SkipWithError("AttachGame failed");
}

void BM_ReadGameMemory1(benchmark::State& state) {
    if (!g_link->AttachGame())
        state.SkipWithError("AttachGame failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(g_link->ReadGameMemory(L::Money, 1));
}

void BM_Floor_Read1(benchmark::State& state) {
    std::uint8_t byte = 0;
    iovec local{&byte, 1};
    iovec remote{Remote(L::Money), 1};
    for (auto _ : state) {
        if (::process_vm_readv(g_simPid, &local, 1, &remote, 1, 0) != 1)
            state.SkipWithError("process_vm_readv failed");
        benchmark::DoNotOptimize(byte);
    }
}

// The tick's writes alone, without its attach: one write of the 23 fields, as the hold makes it.
void HoldWrites() {
    std::array<mdlvr::FieldWrite, std::size(HoldOrder)> fields{};
    for (std::size_t i = 0; i < std::size(HoldOrder); ++i)
        fields[i] = {L::RecordField(0, HoldOrder[i].field), Held(HoldOrder[i]), 2};
    std::array<bool, std::size(HoldOrder)> written{};
    g_link->WriteGameFields(fields, written);
}

void BM_HoldTick23(benchmark::State& state) {
    if (!g_link->AttachGame())
        state.SkipWithError("AttachGame failed");
    for (auto _ : state)
        HoldWrites();
}

// The program's own tick: attach, then the 23 writes.
void BM_HoldTickWithAttach(benchmark::State& state) {
    if (!g_link->AttachGame())
        state.SkipWithError("AttachGame failed");
    for (auto _ : state)
        g_holds->tmrsxzj_Timer();
}

// The same 46 bytes in one call: LifeCur .. Insight2 lie side by side, Skills a little further.
void BM_Floor_HoldWrite(benchmark::State& state) {
    constexpr std::uint32_t first = L::RecordField(0, Field::LifeCur);
    constexpr std::size_t span =
        static_cast<std::size_t>(Field::Insight2) + 2 - static_cast<std::size_t>(Field::LifeCur);
    static_assert(span == 44);
    std::array<std::uint8_t, span> fields{};
    std::array<std::uint8_t, 2> skills{};
    for (std::size_t i = 0; i < std::size(HoldOrder); ++i) {
        const std::uint32_t at = L::RecordField(0, HoldOrder[i].field);
        std::uint8_t* to =
            HoldOrder[i].field == Field::Skills ? skills.data() : &fields[at - first];
        to[0] = static_cast<std::uint8_t>(Held(HoldOrder[i]));
        to[1] = static_cast<std::uint8_t>(Held(HoldOrder[i]) >> 8);
    }
    iovec local[2] = {{fields.data(), fields.size()}, {skills.data(), skills.size()}};
    iovec remote[2] = {{Remote(first), span}, {Remote(L::RecordField(0, Field::Skills)), 2}};
    for (auto _ : state)
        if (::process_vm_writev(g_simPid, local, 2, remote, 2, 0) != static_cast<ssize_t>(span + 2))
            state.SkipWithError("process_vm_writev failed");
}

// Context for the attach: one request and reply to the X server.
void BM_XRoundTrip(benchmark::State& state) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        state.SkipWithError("no X connection");
    for (auto _ : state)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

BENCHMARK(BM_Floor_Read1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadGameMemory1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttachGame)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_HoldWrite)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoldTick23)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoldTickWithAttach)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughService<BM_ReadGameMemory1>)
    ->Name("BM_Service_ReadGameMemory1")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughService<BM_AttachGame>)
    ->Name("BM_Service_AttachGame")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughService<BM_HoldTick23>)
    ->Name("BM_Service_HoldTick23")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughService<BM_HoldTickWithAttach>)
    ->Name("BM_Service_HoldTickWithAttach")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// ---- ratios ----

void PrintRatios(const RatioReporter& r) {
    struct Pair {
        const char* what;
        const char* floor;
    } pairs[] = {{"BM_ReadGameMemory1", "BM_Floor_Read1"},
                 {"BM_AttachGame", "BM_Floor_Read1"},
                 {"BM_AttachGame", "BM_XRoundTrip"},
                 {"BM_HoldTick23", "BM_Floor_HoldWrite"},
                 {"BM_HoldTickWithAttach", "BM_Floor_HoldWrite"},
                 {"BM_Service_ReadGameMemory1", "BM_ReadGameMemory1"},
                 {"BM_Service_AttachGame", "BM_AttachGame"},
                 {"BM_Service_HoldTick23", "BM_HoldTick23"},
                 {"BM_Service_HoldTickWithAttach", "BM_HoldTickWithAttach"}};
    // Real time is what a hold tick costs; the CPU time of this process alone is steadier on
    // a busy machine but leaves out the X server's share of an attach.
    std::printf("\n%-29s %-22s %9s %9s %7s %9s\n", "measured", "against", "us", "floor us", "ratio",
                "cpu ratio");
    for (const Pair& p : pairs) {
        const RatioReporter::Times t = r.time(p.what), f = r.time(p.floor);
        if (t.real <= 0 || f.real <= 0 || f.cpu <= 0)
            continue; // filtered out or failed
        std::printf("%-29s %-22s %9.2f %9.2f %7.1f %9.1f\n", p.what, p.floor, t.real, f.real,
                    t.real / f.real, t.cpu / f.cpu);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string simPath = TakeSimPath(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The holds are Qt objects; no event loop runs.
    QCoreApplication app(argc, argv);
    g_simPid = StartSim(simPath);
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link(backend);
    g_link = &link;
    if (!link.AttachGame() ||
        backend.FindWindowProcess(mdlvr::GameWindowTitle) != static_cast<std::uint32_t>(g_simPid))
        Die("the window titled TKS is not the one of the started tks-sim (another one open?)");
    velmor::Holds::RowValues columns{};
    for (auto f = std::rbegin(HoldOrder); f != std::rend(HoldOrder); ++f) {
        const auto c = static_cast<std::size_t>(f->column - 1);
        g_held[c] = static_cast<std::int16_t>(link.ReadGameMemory(L::RecordField(0, f->field), 2));
        columns[c] = g_held[c];
    }
    // Stored, with the timers stopped at once: the benchmarks call the tick themselves.
    velmor::Holds holds(link);
    holds.Hold(0, columns);
    holds.StopAllHolds();
    g_holds = &holds;

    // The link service in a process of its own, as velmor-link-service runs it.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        Die("no socket pair for the link service");
    const pid_t service = ::fork();
    if (service == 0) {
        ::close(ends[1]);
        mdlvr::LinuxProcessBackend served([](const mdlvr::RefusedProcess&) {});
        mdlvr::ServeLink(ends[0], served);
        ::_exit(0);
    }
    ::close(ends[0]);
    // The window looks for the game on its own X connection, as velmor-window does.
    mdlvr::ServiceBackend window(ends[1], mdlvr::CreatePlatformBackend());
    mdlvr::GameLink serviceLink(window);
    g_serviceLink = &serviceLink;
    if (!serviceLink.AttachGame())
        Die("the link service did not attach the game");
    velmor::Holds serviceHolds(serviceLink);
    serviceHolds.Hold(0, columns);
    serviceHolds.StopAllHolds();
    g_serviceHolds = &serviceHolds;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();

    g_link = g_serviceLink = nullptr;
    g_holds = g_serviceHolds = nullptr;
    StopSim();
    return 0;
}

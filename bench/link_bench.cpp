// The game link's costs against a running stand-in game, each beside its floor: one raw
// process_vm_readv / process_vm_writev moving the same bytes in a single call. The program
// starts tks-sim itself (it needs an X display) and prints, after the usual table, each
// measurement as a ratio to its floor.
//
//   velmor_bench [--benchmark_repetitions=5 ...] [--sim PATH]

#include "GameLink.h"
#include "LinuxProcessBackend.h"
#include "MemoryLayout.h"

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
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace L = mdlvr::layout;
using L::Field;

namespace {

// ---- the stand-in game, started for the run ----

struct Sim {
    pid_t pid = 0;
    int in = -1;  // its standard input
    int out = -1; // its standard output
};
Sim g_sim;

[[noreturn]] void Die(const std::string& message) {
    std::fprintf(stderr, "velmor_bench: %s\n", message.c_str());
    if (g_sim.pid > 0) {
        ::kill(g_sim.pid, SIGKILL);
        ::waitpid(g_sim.pid, nullptr, 0);
    }
    std::exit(1);
}

// One line of the game's output, waiting at most timeoutMs.
std::string ReadLine(int timeoutMs) {
    std::string line;
    char c = 0;
    while (true) {
        pollfd p{g_sim.out, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            Die("tks-sim did not answer within " + std::to_string(timeoutMs) + " ms");
        if (::read(g_sim.out, &c, 1) != 1)
            Die("tks-sim ended before answering");
        if (c == '\n')
            return line;
        line += c;
    }
}

void StartSim(const char* path) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        Die("no X display: DISPLAY is not set; the benchmark shows the stand-in game's window "
            "(run it under Xvfb, see bench/README.md)");
    int toSim[2], fromSim[2];
    if (::pipe(toSim) != 0 || ::pipe(fromSim) != 0)
        Die(std::string("pipe: ") + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0)
        Die(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::dup2(toSim[0], STDIN_FILENO);
        ::dup2(fromSim[1], STDOUT_FILENO);
        ::close(toSim[0]);
        ::close(toSim[1]);
        ::close(fromSim[0]);
        ::close(fromSim[1]);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::execl(path, path, "--quit-on-eof", static_cast<char*>(nullptr));
        std::fprintf(stderr, "velmor_bench: cannot run %s: %s\n", path, std::strerror(errno));
        ::_exit(127);
    }
    ::close(toSim[0]);
    ::close(fromSim[1]);
    g_sim = {pid, toSim[1], fromSim[0]};
    const std::string ready = ReadLine(15000);
    if (ready != "ready " + std::to_string(pid))
        Die("tks-sim said '" + ready + "' instead of 'ready " + std::to_string(pid) + "'");
}

void StopSim() {
    if (g_sim.pid <= 0)
        return;
    ::close(g_sim.in); // --quit-on-eof: it ends by itself
    timespec pause{0, 10'000'000};
    for (int i = 0; i < 300 && ::waitpid(g_sim.pid, nullptr, WNOHANG) == 0; ++i)
        ::nanosleep(&pause, nullptr);
    if (::kill(g_sim.pid, 0) == 0) {
        ::kill(g_sim.pid, SIGKILL);
        ::waitpid(g_sim.pid, nullptr, 0);
    }
    ::close(g_sim.out);
    g_sim = {};
}

// ---- the link under measurement ----

mdlvr::GameLink* g_link = nullptr;

// The protagonist's hold tick: 23 two-byte writes, in the order the hold writes them.
constexpr Field HoldOrder[] = {Field::Skills,   Field::LifeCur,   Field::LifeCur2, Field::LifeMax,
                               Field::PowerCur, Field::PowerCur2, Field::PowerMax, Field::Attack,
                               Field::Attack2,  Field::Defense,   Field::Defense2, Field::Hit,
                               Field::Hit2,     Field::Dodge,     Field::Dodge2,   Field::Speed,
                               Field::Speed2,   Field::Luck,      Field::Luck2,    Field::Move,
                               Field::Move2,    Field::Insight,   Field::Insight2};
static_assert(std::size(HoldOrder) == 23);
std::array<std::uint32_t, 23> g_held{}; // the values read at start, so the game is not changed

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
        if (::process_vm_readv(g_sim.pid, &local, 1, &remote, 1, 0) != 1)
            state.SkipWithError("process_vm_readv failed");
        benchmark::DoNotOptimize(byte);
    }
}

void HoldWrites() {
    for (std::size_t i = 0; i < std::size(HoldOrder); ++i)
        g_link->WriteGameMemory(L::RecordField(0, HoldOrder[i]), g_held[i], 2);
}

void BM_HoldTick23(benchmark::State& state) {
    if (!g_link->AttachGame())
        state.SkipWithError("AttachGame failed");
    for (auto _ : state)
        HoldWrites();
}

void BM_HoldTickWithAttach(benchmark::State& state) {
    for (auto _ : state) {
        if (!g_link->AttachGame())
            state.SkipWithError("AttachGame failed");
        HoldWrites();
    }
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
        const std::uint32_t at = L::RecordField(0, HoldOrder[i]);
        std::uint8_t* to = HoldOrder[i] == Field::Skills ? skills.data() : &fields[at - first];
        to[0] = static_cast<std::uint8_t>(g_held[i]);
        to[1] = static_cast<std::uint8_t>(g_held[i] >> 8);
    }
    iovec local[2] = {{fields.data(), fields.size()}, {skills.data(), skills.size()}};
    iovec remote[2] = {{Remote(first), span}, {Remote(L::RecordField(0, Field::Skills)), 2}};
    for (auto _ : state)
        if (::process_vm_writev(g_sim.pid, local, 2, remote, 2, 0) !=
            static_cast<ssize_t>(span + 2))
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

// ---- ratios ----

// Shows the usual table and keeps each benchmark's time per iteration (the median when the
// run is repeated) for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            const Times t{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median_[name] = t;
            else if (run.run_type == Run::RT_Iteration)
                single_[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Times {
        double real = 0, cpu = 0;
    };
    Times time(const std::string& name) const {
        if (auto it = median_.find(name); it != median_.end())
            return it->second;
        auto it = single_.find(name);
        return it == single_.end() ? Times{} : it->second;
    }

private:
    std::map<std::string, Times> median_, single_;
};

void PrintRatios(const RatioReporter& r) {
    struct Pair {
        const char* what;
        const char* floor;
    } pairs[] = {{"BM_ReadGameMemory1", "BM_Floor_Read1"},
                 {"BM_AttachGame", "BM_Floor_Read1"},
                 {"BM_AttachGame", "BM_XRoundTrip"},
                 {"BM_HoldTick23", "BM_Floor_HoldWrite"},
                 {"BM_HoldTickWithAttach", "BM_Floor_HoldWrite"}};
    // Real time is what a hold tick costs; the CPU time of this process alone is steadier on
    // a busy machine but leaves out the X server's share of an attach.
    std::printf("\n%-22s %-19s %9s %9s %7s %9s\n", "measured", "against", "us", "floor us", "ratio",
                "cpu ratio");
    for (const Pair& p : pairs) {
        const RatioReporter::Times t = r.time(p.what), f = r.time(p.floor);
        if (t.real <= 0 || f.real <= 0 || f.cpu <= 0)
            continue; // filtered out or failed
        std::printf("%-22s %-19s %9.2f %9.2f %7.1f %9.1f\n", p.what, p.floor, t.real, f.real,
                    t.real / f.real, t.cpu / f.cpu);
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* simPath = std::getenv("TKS_SIM");
#ifdef TKS_SIM_PATH
    if (!simPath)
        simPath = TKS_SIM_PATH;
#endif
    for (int i = 1; i + 1 < argc; ++i) // --sim PATH, taken out before the benchmark's options
        if (std::strcmp(argv[i], "--sim") == 0) {
            simPath = argv[i + 1];
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!simPath)
        Die("where is tks-sim? pass --sim PATH or set TKS_SIM");

    StartSim(simPath);
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link(backend);
    g_link = &link;
    if (!link.AttachGame() ||
        backend.FindWindowProcess(mdlvr::GameWindowTitle) != static_cast<std::uint32_t>(g_sim.pid))
        Die("the window titled TKS is not the one of the started tks-sim (another one open?)");
    for (std::size_t i = 0; i < std::size(HoldOrder); ++i)
        g_held[i] = link.ReadGameMemory(L::RecordField(0, HoldOrder[i]), 2);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();

    g_link = nullptr;
    StopSim();
    return 0;
}

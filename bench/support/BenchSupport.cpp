#include "BenchSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace velmor::bench {

namespace {

struct Sim {
    pid_t pid = 0;
    int in = -1;  // its standard input
    int out = -1; // its standard output
};
Sim g_sim;
std::string g_program = "bench";

// One line of the game's output, waiting at most timeoutMs.
std::string ReadLine(int timeoutMs) {
    // Reads one byte at a time, so nothing after the newline is taken out of the pipe.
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

} // namespace

void Die(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", g_program.c_str(), message.c_str());
    if (g_sim.pid > 0) {
        ::kill(g_sim.pid, SIGKILL);
        ::waitpid(g_sim.pid, nullptr, 0);
    }
    std::exit(1);
}

std::string TakeSimPath(int& argc, char** argv) {
    if (argc > 0) {
        const char* slash = std::strrchr(argv[0], '/');
        g_program = slash ? slash + 1 : argv[0];
    }
    std::string path;
    if (const char* env = std::getenv("TKS_SIM"))
        path = env;
#ifdef TKS_SIM_PATH
    if (path.empty())
        path = TKS_SIM_PATH;
#endif
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--sim") == 0) {
            path = argv[i + 1];
            // Shifts the rest down by two, including the null that ends argv: with argc 4 and
            // --sim at 1, argv[3] and argv[4] move to 1 and 2, and argc becomes 2.
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    }
    return path;
}

pid_t StartSim(const std::string& path) {
    if (path.empty())
        Die("where is tks-sim? pass --sim PATH or set TKS_SIM");
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        Die("no X display: DISPLAY is not set; the benchmark shows the stand-in game's window "
            "(run it under Xvfb, see bench/README.md)");
    int toSim[2], fromSim[2];
    if (::pipe(toSim) != 0 || ::pipe(fromSim) != 0)
        Die(std::string("pipe: ") + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0)
        Die(std::string("fork: ") + std::strerror(errno));
    // The child must also drop its copy of toSim[1]; holding a write end of its own input, it
    // would never see end of file there.
    if (pid == 0) {
        ::dup2(toSim[0], STDIN_FILENO);
        ::dup2(fromSim[1], STDOUT_FILENO);
        ::close(toSim[0]);
        ::close(toSim[1]);
        ::close(fromSim[0]);
        ::close(fromSim[1]);
        // The stand-in shows its window even when the benchmark itself runs offscreen.
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::execl(path.c_str(), path.c_str(), "--quit-on-eof", static_cast<char*>(nullptr));
        // Reached only when execl fails. Exiting closes the pipe, so the parent's ReadLine ends at
        // once instead of waiting out its 15 seconds.
        std::fprintf(stderr, "cannot run %s: %s\n", path.c_str(), std::strerror(errno));
        ::_exit(127);
    }
    ::close(toSim[0]);
    ::close(fromSim[1]);
    // Set before the first ReadLine, which reads from g_sim.out and whose failures rely on Die
    // finding the pid to kill.
    g_sim = {pid, toSim[1], fromSim[0]};
    const std::string ready = ReadLine(15000);
    if (ready != "ready " + std::to_string(pid))
        Die("tks-sim said '" + ready + "' instead of 'ready " + std::to_string(pid) + "'");
    return pid;
}

void StopSim() {
    if (g_sim.pid <= 0)
        return;
    ::close(g_sim.in); // --quit-on-eof: it ends by itself
    // 300 waits of 10 ms give the game about 3 seconds to leave.
    timespec pause{0, 10'000'000};
    for (int i = 0; i < 300 && ::waitpid(g_sim.pid, nullptr, WNOHANG) == 0; ++i)
        ::nanosleep(&pause, nullptr);
    // Signal 0 only tests for existence: a child already reaped by the loop is gone, so success
    // means it is still running.
    if (::kill(g_sim.pid, 0) == 0) {
        ::kill(g_sim.pid, SIGKILL);
        ::waitpid(g_sim.pid, nullptr, 0);
    }
    ::close(g_sim.out);
    g_sim = {};
}

RatioReporter::RatioReporter()
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
#ifdef VELMOR_BENCHMARK_RUN_SKIPPED
        if (run.skipped)
#else
        if (run.error_occurred)
#endif
            continue;
        // The bare function name, without suffixes such as /real_time, is the key that time()
        // looks up.
        const std::string& name = run.run_name.function_name;
        const Times t{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            median_[name] = t;
        else if (run.run_type == Run::RT_Iteration)
            single_[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
}

// Prefers the median over a single repetition; an unknown or skipped name gives zeros, which
// callers must check before dividing.
RatioReporter::Times RatioReporter::time(const std::string& name) const {
    if (auto it = median_.find(name); it != median_.end())
        return it->second;
    auto it = single_.find(name);
    return it == single_.end() ? Times{} : it->second;
}

} // namespace velmor::bench

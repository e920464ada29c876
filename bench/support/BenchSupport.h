#pragma once
// What the benchmarks share: the stand-in game started for the run, the --sim option, and a
// reporter that keeps each benchmark's time for the ratios printed after the table.

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <sys/types.h>

namespace velmor::bench {

// Prints "<program>: message", ends the stand-in game if it runs, and exits.
[[noreturn]] void Die(const std::string& message);

// The stand-in's path: --sim PATH (taken out of argv), else $TKS_SIM, else the built one.
std::string TakeSimPath(int& argc, char** argv);

// Starts tks-sim with --quit-on-eof (it needs an X display) and waits until it is ready;
// gives its pid. StopSim ends it by closing its standard input.
pid_t StartSim(const std::string& path);
void StopSim();

// Shows the usual table and keeps each benchmark's time per iteration (the median when the run
// is repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0, cpu = 0;
    };
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    Times time(const std::string& name) const;

private:
    std::map<std::string, Times> median_, single_;
};

} // namespace velmor::bench

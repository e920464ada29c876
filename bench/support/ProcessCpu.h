#pragma once
// What the benchmarks that spawn whole programs count, from /proc: a process with all its
// descendants, the CPU their threads have used (the scheduler's nanosecond count), their
// proportional set size, and the median of a few rounds. Plain C++, no Qt: a floor loop links it
// too.

#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velmor::bench {

// The numeric entries of a /proc directory (processes of /proc, threads of /proc/PID/task).
std::vector<pid_t> NumericEntries(const std::string& dir);
// A whole file as text (empty when it cannot be read).
std::string Slurp(const std::string& path);

// The process and every descendant of it, as /proc shows them now.
std::set<pid_t> ProcessTree(pid_t root);

// CPU nanoseconds used so far by every thread of one process, from /proc/PID/task/*/schedstat:
// /proc/PID/stat counts in clock ticks (10 ms), too coarse for a figure below one percent over
// ten seconds. 0 for a process that is gone.
long long ProcessCpuNs(pid_t pid);
// Per thread of one process (thread id to nanoseconds): a thread that ends takes its count with
// it, so whoever counts across threads that come and go samples these often.
std::map<pid_t, long long> ThreadCpuNs(pid_t pid);
// The same summed over a set of processes.
long long CpuNs(const std::set<pid_t>& processes);
// The same over the process tree of root.
inline long long TreeCpuNs(pid_t root) {
    return CpuNs(ProcessTree(root));
}

// The proportional set size of root's whole tree, in MiB.
double TreePssMiB(pid_t root);

// The first field of /proc/PID/comm (the command name, at most 15 characters); empty when gone.
std::string ProcessName(pid_t pid);

double Median(std::vector<double> values);

} // namespace velmor::bench

/*
 * Gathers process figures by reading /proc as text. NumericEntries and Slurp do the reading;
 * ProcessTree builds on both to find descendants, and the CPU and memory sums run over the ids
 * found. Processes and threads may vanish between listing and reading, so an entry that cannot be
 * read is left out or adds nothing.
 */
#include "ProcessCpu.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace velmor::bench {

std::vector<pid_t> NumericEntries(const std::string& dir) {
    std::vector<pid_t> ids;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            char* end = nullptr;
            const long id = std::strtol(e->d_name, &end, 10);
            // The whole name must be digits, which drops entries such as ".", ".." and "self".
            if (end != e->d_name && *end == '\0')
                ids.push_back(static_cast<pid_t>(id));
        }
        ::closedir(d);
    }
    return ids;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<pid_t> ProcessTree(pid_t root) {
    std::map<pid_t, pid_t> parent;
    for (pid_t pid : NumericEntries("/proc")) {
        const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
        // The command name may hold spaces and parentheses: the fields start after the last ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // Skips the parenthesis and the space after it: "42 (a) b) S 7" leaves "S 7", state S and
        // parent 7.
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid)
            parent[pid] = ppid;
    }
    std::set<pid_t> tree{root};
    // Repeats until a pass adds nothing, because the map runs in pid order and a child may have a
    // lower pid than its parent. With root 1, 9 under 1 and 5 under 9, the first pass adds 9, the
    // second 5, and the third ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parent)
            if (tree.count(ppid) && tree.insert(pid).second)
                grew = true;
    }
    return tree;
}

std::map<pid_t, long long> ThreadCpuNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::map<pid_t, long long> threads;
    for (pid_t tid : NumericEntries(tasks)) {
        std::ifstream stat(tasks + "/" + std::to_string(tid) + "/schedstat");
        long long running = 0;
        // The first number in schedstat is the time spent on the CPU, in nanoseconds.
        if (stat >> running)
            threads[tid] = running;
    }
    return threads;
}

long long ProcessCpuNs(pid_t pid) {
    long long ns = 0;
    for (const auto& [tid, running] : ThreadCpuNs(pid))
        ns += running;
    return ns;
}

long long CpuNs(const std::set<pid_t>& processes) {
    long long ns = 0;
    for (pid_t pid : processes)
        ns += ProcessCpuNs(pid);
    return ns;
}

double TreePssMiB(pid_t root) {
    long kib = 0;
    for (pid_t pid : ProcessTree(root)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line))
            if (line.rfind("Pss:", 0) == 0)
                kib += std::strtol(line.c_str() + 4, nullptr, 10);
    }
    // The kernel reports Pss in kB, so a sum of 2560 gives 2.5 MiB.
    return kib / 1024.0;
}

std::string ProcessName(pid_t pid) {
    std::string name = Slurp("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace velmor::bench

// What a protagonist hold costs, beside its floors, side by side in one run:
//   floor-b   a plain loop doing one hold tick's essentials ten times a second: one X round trip
//             of the same window lookup (the top-level list and each listed window's titles and
//             owner, all asked before any answer is read), one /proc/PID/status read, the memory
//             file opened, 23 two-byte pwrite, closed;
//   floor-c   the same 23 pwrite ten times a second on a memory file kept open, and nothing else
//             (what a memory editor that keeps its handle does);
//   velmor    the real program (each --program): 屬性修改, 全能 clicked, then 保存 (the hold);
//   exe       with --windows-build: velmor.exe under Wine beside the Win32 stand-in, the same.
// Each measurement is two windows of --seconds (20) each: the same processes before (the floor
// not yet started; the program with the attribute panel open and nothing held) and during the
// work. Their CPU, in percent of one core, from the scheduler's per-thread nanosecond counts: the
// program's process tree, the X server, and under Wine the prefix's wineserver and its other
// processes; the game is shown beside them but not counted. A figure is the "during" window less
// the "before" one, so what the X server does for the stand-in's own view weighs on nobody.
// Rounds interleave the arrangements; medians and ratios are printed. The Wine prefix runs only
// during its own arrangement, so its windows never lengthen the Linux lookup.
//
//   velmor_hold_bench [--rounds N] [--seconds S] [--sim PATH] [--program NAME=PATH]...
//                     [--windows-build DIR [--exe NAME=PATH]... [--prefix DIR]] [--xserver PID]
//                     [--only NAME,...]   (floor-b, floor-c and the programs' names)
//
// Needs an X display without a window manager (DISPLAY), xdotool, and for Wine the Windows build
// (src/velmor.exe, win32/tks-sim-win32.exe, win32/WindowProbe.exe).

#include "attributes/HoldFields.h"
#include "link/MemoryLayout.h"
#include "support/BenchSupport.h"
#include "support/ProcessCpu.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace L = mdlvr::layout;
using namespace velmor::bench;

namespace {

// ---- the floors: plain loops, no code of the link ----

constexpr auto& HoldOrder = velmor::ProtagonistHoldFields;

void SleepUntil(timespec& next) {
    next.tv_nsec += 100'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
        next.tv_nsec -= 1'000'000'000;
        ++next.tv_sec;
    }
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
}

// The held values: what the game holds when the floor starts, written back at every tick.
std::array<std::uint16_t, HoldOrder.size()> CurrentValues(int mem) {
    std::array<std::uint16_t, HoldOrder.size()> values{};
    for (std::size_t i = 0; i < HoldOrder.size(); ++i)
        if (::pread(mem, &values[i], 2, L::RecordField(0, HoldOrder[i].field)) != 2)
            std::exit(3);
    return values;
}

void WriteFields(int mem, const std::array<std::uint16_t, HoldOrder.size()>& values) {
    for (std::size_t i = 0; i < HoldOrder.size(); ++i)
        if (::pwrite(mem, &values[i], 2, L::RecordField(0, HoldOrder[i].field)) != 2)
            std::exit(3);
}

// The lookup's one round trip: the window manager's list and the root's children, and about
// every window of the last list its two titles and, from the server, its owner.
struct Lookup {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, netWmName = 0, utf8 = 0;
    std::vector<xcb_window_t> windows;

    Lookup() {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            std::exit(3);
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto atom = [&](const char* name) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr);
            const xcb_atom_t a = r ? r->atom : 0;
            std::free(r);
            return a;
        };
        clientList = atom("_NET_CLIENT_LIST");
        netWmName = atom("_NET_WM_NAME");
        utf8 = atom("UTF8_STRING");
    }
    // Gives the owner of the first window titled TKS.
    std::uint32_t roundTrip() {
        const auto list = xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096);
        const auto tree = xcb_query_tree(c, root);
        struct Asked {
            xcb_get_property_cookie_t netName, name;
            xcb_res_query_client_ids_cookie_t owner;
        };
        std::vector<Asked> asked;
        for (xcb_window_t w : windows) {
            const xcb_res_client_id_spec_t creatorPid{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            asked.push_back({xcb_get_property(c, 0, w, netWmName, utf8, 0, 64),
                             xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
                             xcb_res_query_client_ids(c, 1, &creatorPid)});
        }
        std::free(xcb_get_property_reply(c, list, nullptr));
        xcb_query_tree_reply_t* children = xcb_query_tree_reply(c, tree, nullptr);
        std::uint32_t owner = 0;
        for (const Asked& a : asked) {
            xcb_get_property_reply_t* n = xcb_get_property_reply(c, a.netName, nullptr);
            xcb_get_property_reply_t* m = xcb_get_property_reply(c, a.name, nullptr);
            xcb_res_query_client_ids_reply_t* o =
                xcb_res_query_client_ids_reply(c, a.owner, nullptr);
            const bool titled = m && xcb_get_property_value_length(m) == 3 &&
                                std::memcmp(xcb_get_property_value(m), "TKS", 3) == 0;
            if (titled && !owner && o) {
                auto it = xcb_res_query_client_ids_ids_iterator(o);
                if (it.rem && xcb_res_client_id_value_value_length(it.data) >= 1)
                    owner = *xcb_res_client_id_value_value(it.data);
            }
            std::free(n);
            std::free(m);
            std::free(o);
        }
        if (children) {
            const xcb_window_t* w = xcb_query_tree_children(children);
            windows.assign(w, w + xcb_query_tree_children_length(children));
            std::free(children);
        }
        return owner;
    }
};

[[noreturn]] void RunFloor(char kind, pid_t game) {
    const std::string proc = "/proc/" + std::to_string(game);
    int mem = ::open((proc + "/mem").c_str(), O_RDWR | O_CLOEXEC);
    if (mem < 0)
        std::exit(3);
    const auto values = CurrentValues(mem);
    std::optional<Lookup> lookup;
    if (kind == 'b') {
        ::close(mem);
        lookup.emplace();
        lookup->roundTrip(); // the list the next round trips ask about
    }
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    char status[4096];
    while (true) {
        if (kind == 'b') {
            if (lookup->roundTrip() != static_cast<std::uint32_t>(game))
                std::exit(4);
            const int fd = ::open((proc + "/status").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::read(fd, status, sizeof status) <= 0)
                std::exit(3);
            ::close(fd);
            mem = ::open((proc + "/mem").c_str(), O_RDWR | O_CLOEXEC);
            if (mem < 0)
                std::exit(3);
        }
        WriteFields(mem, values);
        if (kind == 'b')
            ::close(mem);
        SleepUntil(next);
    }
}

// ---- processes ----

// The X server of DISPLAY: the process holding the listening socket of the display's name.
pid_t FindXServer() {
    const char* display = std::getenv("DISPLAY");
    const char* colon = display ? std::strchr(display, ':') : nullptr;
    if (!colon)
        return 0;
    const std::string number(colon + 1, std::strcspn(colon + 1, "."));
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::set<std::string> sockets;
    std::istringstream unix(Slurp("/proc/net/unix"));
    std::string line;
    while (std::getline(unix, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        if (f.size() >= 8 && (f[7] == path || f[7] == "@" + path))
            sockets.insert("socket:[" + f[6] + "]");
    }
    for (pid_t pid : NumericEntries("/proc")) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        DIR* d = ::opendir(fds.c_str());
        if (!d)
            continue;
        bool holds = false;
        while (const dirent* e = ::readdir(d)) {
            char target[64] = {};
            if (::readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1) > 0 &&
                sockets.count(target))
                holds = true;
        }
        ::closedir(d);
        if (holds)
            return pid;
    }
    return 0;
}

// Processes whose environment names this Wine prefix.
std::set<pid_t> PrefixProcesses(const std::string& prefix) {
    const std::string wanted = "WINEPREFIX=" + prefix;
    std::set<pid_t> found;
    for (pid_t pid : NumericEntries("/proc")) {
        const std::string env = Slurp("/proc/" + std::to_string(pid) + "/environ");
        for (std::size_t at = 0; at < env.size(); at = env.find('\0', at) + 1) {
            if (env.compare(at, wanted.size() + 1, wanted + '\0') == 0 ||
                (env.compare(at, wanted.size(), wanted) == 0 && at + wanted.size() == env.size()))
                found.insert(pid);
            if (env.find('\0', at) == std::string::npos)
                break;
        }
    }
    return found;
}

pid_t Spawn(const std::vector<std::string>& argv, int in = -1, int out = -1) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(in >= 0 ? in : null, 0);
        ::dup2(out >= 0 ? out : null, 1);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// The standard output of a command, or "" when it failed.
std::string Output(const std::vector<std::string>& argv) {
    int p[2];
    if (::pipe(p) != 0)
        return {};
    const pid_t pid = Spawn(argv, -1, p[1]);
    ::close(p[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(p[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

void Sleep(double seconds) {
    ::usleep(static_cast<useconds_t>(seconds * 1e6));
}

// Ends a spawned process: SIGTERM, then SIGKILL after a while.
void End(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        Sleep(0.05);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// ---- what is counted ----

struct Counted {
    std::set<pid_t> program;
    pid_t x = 0;
    std::set<pid_t> wineserver, wineOthers;
    pid_t game = 0;
};
using Figures = std::map<std::string, double>;

// CPU of each counted group over `seconds`, in percent of one core. Each thread is read every
// 100 ms and its growth added: a thread that ends during the window (Wine's come and go) keeps
// what it used up to its last reading instead of taking it all away with it.
Figures Window(const Counted& c, double seconds) {
    const std::vector<std::pair<const char*, std::set<pid_t>>> groups = {
        {"program", c.program},
        {"x", {c.x}},
        {"wineserver", c.wineserver},
        {"wineothers", c.wineOthers},
        {"game", {c.game}}};
    std::map<std::pair<std::size_t, pid_t>, long long> last; // (group, thread) -> count
    Figures used;
    const auto sample = [&](bool first) {
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (pid_t pid : groups[g].second) {
                if (pid <= 0)
                    continue;
                for (const auto& [tid, ns] : ThreadCpuNs(pid)) {
                    const auto seen = last.find({g, tid});
                    // A thread started within the window used all of its count in it.
                    if (!first)
                        used[groups[g].first] +=
                            double(ns - (seen == last.end() ? 0 : seen->second));
                    last[{g, tid}] = ns;
                }
            }
    };
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    sample(true);
    const int steps = static_cast<int>(seconds * 10 + 0.5);
    for (int i = 0; i < steps; ++i) {
        SleepUntil(next);
        sample(false);
    }
    Figures f;
    for (const auto& [name, set] : groups)
        f[name] = used[name] * 100.0 / (steps / 10.0 * 1e9);
    return f;
}

// "During" less "before", per group.
Figures Difference(const Figures& during, const Figures& before) {
    Figures f;
    for (const auto& [name, value] : during)
        f[name] = value - before.at(name);
    return f;
}

// ---- driving a program by its window ----

const std::string Title = "Velmor修改器";

struct Point {
    int x = 0, y = 0;
};
void Click(Point client, int x, int y) {
    Output({"xdotool", "mousemove", std::to_string(client.x + x), std::to_string(client.y + y),
            "click", "1"});
    Sleep(0.5);
}

// The game's life is set to 1 and must be back within a few ticks: the hold runs.
bool HoldRuns(pid_t game) {
    const int mem = ::open(("/proc/" + std::to_string(game) + "/mem").c_str(), O_RDWR | O_CLOEXEC);
    if (mem < 0)
        return false;
    const std::uint16_t one = 1;
    std::uint16_t now = 1;
    const auto at = L::RecordField(0, L::Field::LifeCur);
    const bool ok = ::pwrite(mem, &one, 2, at) == 2 && (Sleep(0.5), ::pread(mem, &now, 2, at) == 2);
    ::close(mem);
    return ok && now != 1;
}

// 屬性修改 and 全能, a window with nothing held, 保存, a window of the hold; nullopt-like empty
// figures when the hold could not be seen running.
Figures MeasureHold(Point client, Counted counted, double seconds) {
    Click(client, 360, 36); // 屬性修改
    Click(client, 280, 53); // 全能
    Sleep(2);
    const Figures idle = Window(counted, seconds);
    Click(client, 280, 28); // 保存
    Sleep(0.5);
    const Figures hold = Window(counted, seconds);
    if (!HoldRuns(counted.game))
        return {};
    return Difference(hold, idle);
}

// ---- the arrangements ----

struct Setup {
    pid_t sim = 0;
    pid_t x = 0;
    double seconds = 20;
    std::string self;
    std::vector<std::pair<std::string, std::string>> programs, exes;
    std::string windowsBuild, prefix, wine;
};

Figures Floor(const Setup& s, char kind) {
    Counted c;
    c.x = s.x;
    c.game = s.sim;
    const Figures before = Window(c, s.seconds);
    const pid_t floor = Spawn({s.self, "--floor", std::string(1, kind), std::to_string(s.sim)});
    Sleep(0.5);
    c.program = {floor};
    const Figures during = Window(c, s.seconds);
    int status = 0;
    if (::waitpid(floor, &status, WNOHANG) != 0)
        Die(std::string("floor ") + kind + " ended early (status " + std::to_string(status) + ")");
    End(floor);
    return Difference(during, before);
}

// The client area of the visible window titled Velmor's title, by xdotool.
bool LinuxClient(Point& at) {
    for (int i = 0; i < 150; ++i) {
        std::istringstream ids(
            Output({"xdotool", "search", "--onlyvisible", "--name", "^" + Title + "$"}));
        std::string id;
        if (ids >> id) {
            std::istringstream shell(Output({"xdotool", "getwindowgeometry", "--shell", id}));
            std::string line;
            bool x = false, y = false;
            while (std::getline(shell, line)) {
                if (line.rfind("X=", 0) == 0)
                    at.x = std::atoi(line.c_str() + 2), x = true;
                if (line.rfind("Y=", 0) == 0)
                    at.y = std::atoi(line.c_str() + 2), y = true;
            }
            if (x && y)
                return true;
        }
        Sleep(0.2);
    }
    return false;
}

Figures LinuxHold(const Setup& s, const std::string& program) {
    // A click lost on a loaded machine leaves the hold unstarted: the program is started once
    // more before the run gives up.
    for (int attempt = 1;; ++attempt) {
        const pid_t pid = Spawn({program});
        Point client;
        if (!LinuxClient(client))
            Die("no window titled " + Title + " from " + program);
        Sleep(2); // the panels built after the first paint
        Counted c;
        c.program = ProcessTree(pid);
        c.x = s.x;
        c.game = s.sim;
        const Figures f = MeasureHold(client, c, s.seconds);
        End(pid);
        if (!f.empty())
            return f;
        if (attempt == 2)
            Die(program + ": the hold did not hold the game's life");
        std::fprintf(stderr, "%s: the hold did not hold the game's life; once more\n",
                     program.c_str());
    }
}

void WineEnv(const Setup& s) {
    ::setenv("WINEPREFIX", s.prefix.c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ::setenv("WINEARCH", "win64", 1);
}

void WineDown(const Setup& s) {
    Output({"wineserver", "-k"});
    Output({"wineserver", "-w"});
    (void)s;
}

// The Win32 stand-in in the prefix, its standard input kept open (it ends on end of file).
struct WineGame {
    pid_t pid = 0;
    int in = -1;
    FILE* out = nullptr;
};
WineGame StartWineGame(const Setup& s) {
    WineEnv(s);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        Die("pipe");
    WineGame g;
    g.pid = Spawn({s.wine, s.windowsBuild + "/win32/tks-sim-win32.exe", "--quit-on-eof"}, in[0],
                  out[1]);
    ::close(in[0]);
    ::close(out[1]);
    g.in = in[1];
    g.out = ::fdopen(out[0], "r");
    char line[256] = {};
    if (!std::fgets(line, sizeof line, g.out) || std::strncmp(line, "ready ", 6) != 0)
        Die("the Win32 stand-in did not start");
    return g;
}
void StopWineGame(const Setup& s, WineGame& g) {
    ::close(g.in);
    std::fclose(g.out);
    End(g.pid);
    WineDown(s);
}

// What is counted under Wine: the program's tree, the prefix's wineserver and its other
// processes (the game aside).
Counted WineCounted(const Setup& s, pid_t program, pid_t game) {
    Counted c;
    if (program)
        c.program = ProcessTree(program);
    c.x = s.x;
    c.game = game;
    for (pid_t p : PrefixProcesses(s.prefix)) {
        if (ProcessName(p).rfind("wineserver", 0) == 0) // wineserver64 on Debian
            c.wineserver.insert(p);
        else if (!c.program.count(p) && p != game)
            c.wineOthers.insert(p);
    }
    return c;
}

// The Win32 floor (bench/win32/HoldFloor.cpp) beside the Win32 stand-in.
Figures WineFloor(const Setup& s, char kind) {
    WineGame game = StartWineGame(s);
    Sleep(2);
    const Figures before = Window(WineCounted(s, 0, game.pid), s.seconds);
    const pid_t floor = Spawn(
        {s.wine, s.windowsBuild + "/win32/velmor-win32-hold-floor.exe", std::string(1, kind)});
    Sleep(2); // Wine's start
    const Figures during = Window(WineCounted(s, floor, game.pid), s.seconds);
    if (::waitpid(floor, nullptr, WNOHANG) != 0)
        Die(std::string("the Win32 floor ") + kind + " ended early");
    End(floor);
    StopWineGame(s, game);
    return Difference(during, before);
}

Figures WineHold(const Setup& s, const std::string& exe) {
    WineGame game = StartWineGame(s);
    const pid_t pid = Spawn({s.wine, exe});
    Point client;
    bool found = false;
    for (int i = 0; i < 150 && !found; ++i) {
        std::istringstream probe(
            Output({s.wine, s.windowsBuild + "/win32/WindowProbe.exe", Title}));
        int w = 0, h = 0;
        found = static_cast<bool>(probe >> w >> h >> client.x >> client.y);
        if (!found)
            Sleep(0.2);
    }
    if (!found)
        Die("no window titled " + Title + " from " + exe);
    Sleep(2);
    const Figures f = MeasureHold(client, WineCounted(s, pid, game.pid), s.seconds);
    End(pid);
    StopWineGame(s, game);
    if (f.empty())
        Die(exe + ": the hold did not hold the game's life");
    return f;
}

std::pair<std::string, std::string> Named(const char* arg) {
    const char* eq = std::strchr(arg, '=');
    if (!eq)
        Die(std::string("expected NAME=PATH, not ") + arg);
    return {std::string(arg, eq), eq + 1};
}

std::string Absolute(const std::string& path) {
    char real[4096];
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0)
        RunFloor(argv[2][0], static_cast<pid_t>(std::atoi(argv[3])));

    const std::string simPath = TakeSimPath(argc, argv);
    Setup s;
    int rounds = 3;
    std::string only; // ",name,name," of the arrangements to run; empty for all
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--rounds" && more)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && more)
            s.seconds = std::max(1.0, std::atof(argv[++i]));
        else if (a == "--program" && more)
            s.programs.push_back(Named(argv[++i]));
        else if (a == "--exe" && more)
            s.exes.push_back(Named(argv[++i]));
        else if (a == "--windows-build" && more)
            s.windowsBuild = Absolute(argv[++i]);
        else if (a == "--prefix" && more)
            s.prefix = Absolute(argv[++i]);
        else if (a == "--xserver" && more)
            s.x = std::atoi(argv[++i]);
        else if (a == "--only" && more)
            only = "," + std::string(argv[++i]) + ",";
        else {
            std::fprintf(
                stderr,
                "usage: %s [--rounds N] [--seconds S] [--sim PATH] [--program NAME=PATH]... "
                "[--windows-build DIR [--exe NAME=PATH]... [--prefix DIR]] [--xserver PID] "
                "[--only NAME,...]\n",
                argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY"))
        Die("needs an X display (DISPLAY is not set)");
    if (s.programs.empty())
        s.programs.push_back({"velmor", VELMOR_PROGRAM});
    if (!s.windowsBuild.empty() && s.exes.empty())
        s.exes.push_back({"velmor.exe", s.windowsBuild + "/src/velmor.exe"});
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    s.self.assign(self, static_cast<std::size_t>(n));
    if (!s.x)
        s.x = FindXServer();
    if (!s.x)
        Die("cannot tell the X server's process; pass --xserver PID");
    if (!s.exes.empty()) {
        s.wine = std::getenv("VELMOR_WINE64") ? std::getenv("VELMOR_WINE64") : "";
        for (const char* w : {"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"})
            if (s.wine.empty() && ::access(w, X_OK) == 0)
                s.wine = w;
        bool fresh = false;
        if (s.prefix.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            std::string dir =
                std::string(tmp && *tmp ? tmp : P_tmpdir) + "/velmor-hold-wine.XXXXXX";
            if (!::mkdtemp(dir.data()))
                Die("no directory for a Wine prefix");
            s.prefix = dir;
            fresh = true;
        }
        WineEnv(s);
        struct stat reg {};
        if (::stat((s.prefix + "/system.reg").c_str(), &reg) != 0) {
            std::printf("making the Wine prefix %s\n", s.prefix.c_str());
            std::fflush(stdout);
            Output({s.wine, "wineboot", "-i"});
            WineDown(s);
        }
        (void)fresh;
    }
    s.sim = StartSim(simPath);
    Sleep(2); // the stand-in's start is no part of the first window
    std::printf("X server pid %d (%s); load: %s", s.x, ProcessName(s.x).c_str(),
                Slurp("/proc/loadavg").c_str());

    std::vector<std::string> order = {"floor-b", "floor-c"};
    for (const auto& p : s.programs)
        order.push_back(p.first);
    if (!s.exes.empty())
        for (const char* floor : {"wine-floor-b", "wine-floor-c"})
            order.push_back(floor);
    for (const auto& e : s.exes)
        order.push_back(e.first);
    if (!only.empty())
        std::erase_if(order, [&](const std::string& a) {
            return only.find("," + a + ",") == std::string::npos;
        });
    std::map<std::string, std::map<std::string, std::vector<double>>> all;
    for (int r = 0; r < rounds; ++r) {
        for (const std::string& a : order) {
            Figures f;
            if (a == "floor-b" || a == "floor-c")
                f = Floor(s, a.back());
            if (a == "wine-floor-b" || a == "wine-floor-c")
                f = WineFloor(s, a.back());
            for (const auto& [name, path] : s.programs)
                if (name == a)
                    f = LinuxHold(s, path);
            for (const auto& [name, path] : s.exes)
                if (name == a)
                    f = WineHold(s, path);
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            Sleep(1);
            f["total"] = f["program"] + f["x"] + f["wineserver"];
            std::printf("round %d  %-12s", r + 1, a.c_str());
            for (const auto& [name, value] : f) {
                all[a][name].push_back(value);
                std::printf("  %s %.3f", name.c_str(), value);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    StopSim();

    const auto med = [&](const std::string& a, const char* name) { return Median(all[a][name]); };
    std::printf(
        "\nmedians, %% of one core   program   X server   wineserver   counted   (other Wine "
        "processes, game)\n");
    for (const std::string& a : order)
        std::printf("%-22s %9.3f %10.3f %12.3f %9.3f   (%.3f, %.3f)\n", a.c_str(),
                    med(a, "program"), med(a, "x"), med(a, "wineserver"), med(a, "total"),
                    med(a, "wineothers"), med(a, "game"));
    const auto ratio = [&](const std::string& a, const std::string& b, const char* name) {
        const double d = med(b, name);
        return d > 0 ? med(a, name) / d : 0.0;
    };
    const auto ran = [&](const std::string& a) { return all.count(a) > 0; };
    std::printf("\n");
    for (const auto& p : s.programs) {
        if (!ran(p.first) || !ran("floor-b"))
            continue;
        std::printf("%s hold / floor (b): %.2f with the X server, %.2f the processes alone\n",
                    p.first.c_str(), ratio(p.first, "floor-b", "total"),
                    ratio(p.first, "floor-b", "program"));
        if (ran("floor-c"))
            std::printf("%s hold / floor (c): %.2f with the X server\n", p.first.c_str(),
                        ratio(p.first, "floor-c", "total"));
    }
    if (ran("floor-b") && ran("floor-c"))
        std::printf("floor (b) / floor (c): %.2f with the X server\n",
                    ratio("floor-b", "floor-c", "total"));
    const std::string native = s.programs.front().first;
    for (const auto& e : s.exes) {
        if (!ran(e.first))
            continue;
        if (ran(native)) {
            const double wineBoth = med(e.first, "program") + med(e.first, "wineserver");
            std::printf("%s hold / %s hold: %.2f (both with the X server); %.2f (%s and wineserver "
                        "against %s and the X server)\n",
                        e.first.c_str(), native.c_str(), ratio(e.first, native, "total"),
                        med(native, "total") > 0 ? wineBoth / med(native, "total") : 0.0,
                        e.first.c_str(), native.c_str());
        }
        for (const char* floor : {"wine-floor-b", "wine-floor-c"})
            if (ran(floor))
                std::printf("%s hold / %s: %.2f\n", e.first.c_str(), floor,
                            ratio(e.first, floor, "total"));
    }
    if (ran("wine-floor-b") && ran(native))
        std::printf("wine-floor-b / %s hold: %.2f; wine-floor-c / %s hold: %.2f\n", native.c_str(),
                    ratio("wine-floor-b", native, "total"), native.c_str(),
                    ratio("wine-floor-c", native, "total"));
    return 0;
}

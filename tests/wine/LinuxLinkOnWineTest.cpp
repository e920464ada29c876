// The Linux build of the game link against the Win32 stand-in game running under Wine: what a
// Linux player with the Windows game sees. The game is found by its window title on the X server
// (its owner as the X server names it: the game's Linux process), then read and written at the
// game's fixed addresses; every result is checked through the game's own line protocol. The same
// cases run against the 64-bit and the 32-bit stand-in; the game itself is a 32-bit program.
//
//   LinuxLinkOnWineTest [--wine LOADER] path/to/tks-sim-win32.exe
//
// LOADER is the command that runs the stand-in (default `wine`). Needs DISPLAY and the Wine
// environment (WINEPREFIX ...) of the caller, as tests/wine/run-wine-tests.sh sets them. Prints
// "N passed, M failed"; exits non-zero on failure.

#include "link/GameLink.h"
#include "link/LinuxProcessBackend.h"
#include "link/MemoryLayout.h"
#include "win32/Check.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace L = mdlvr::layout;
using L::Field;
using velmor::check::Place;
using Clock = std::chrono::steady_clock;

std::string g_simPath; // absolute
std::string g_wine = "wine";

// The pid owning the window titled TKS, 0 when there is none.
std::uint32_t WindowOwner() {
    mdlvr::LinuxProcessBackend probe([](const mdlvr::RefusedProcess&) {});
    return probe.FindWindowProcess(mdlvr::GameWindowTitle);
}

bool Alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The Linux processes that have the stand-in's image mapped: the game itself, whichever process
// `wine` started first. Wine may run a program through a helper process, so the pid we spawned
// need not be the game's; the file mapping is what tells, independently of the X server.
std::vector<pid_t> ProcessesMappingTheStandIn() {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const std::string mapped = " " + g_simPath;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == ::getpid())
            continue;
        std::ifstream maps("/proc/" + std::string(entry->d_name) + "/maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (line.size() >= mapped.size() &&
                line.compare(line.size() - mapped.size(), mapped.size(), mapped) == 0) {
                found.push_back(static_cast<pid_t>(pid));
                break;
            }
        }
    }
    ::closedir(proc);
    return found;
}

// The stand-in started with `wine`, its standard input and output on pipes.
class WineGame {
public:
    static constexpr auto StartTimeout = std::chrono::seconds(30);
    static constexpr auto ReplyTimeout = std::chrono::seconds(10);

    explicit WineGame(std::vector<std::string> args) : args_(std::move(args)) {}
    ~WineGame() { kill(); }

    // Starts the game and waits for its "ready" line and for its window on the X server.
    bool start() {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return fail("cannot create pipes");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> argv = {g_wine, g_simPath};
        argv.insert(argv.end(), args_.begin(), args_.end());
        argv.push_back("--quit-on-eof"); // ends with us even if we crash
        std::vector<char*> cargv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        const int error =
            ::posix_spawnp(&pid_, g_wine.c_str(), &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
        if (error != 0) {
            pid_ = 0;
            return fail("cannot run " + g_wine + ": " + std::strerror(error));
        }
        const std::optional<std::string> ready = readLine(StartTimeout);
        if (!ready || ready->rfind("ready ", 0) != 0)
            return fail(ready ? "unexpected first line: " + *ready : "no \"ready\" line");
        std::vector<pid_t> games = ProcessesMappingTheStandIn();
        if (games.size() != 1)
            return fail(std::to_string(games.size()) +
                        " processes have the stand-in's image mapped, expected one");
        game_ = games.front();
        const auto deadline = Clock::now() + StartTimeout;
        while (WindowOwner() == 0) {
            if (Clock::now() > deadline)
                return fail("no window titled TKS on the X server");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Ends the game (and the process we started, if that is another) and waits until its window
    // is gone.
    void kill() {
        if (toGame_ >= 0)
            ::close(toGame_);
        if (fromGame_ >= 0)
            ::close(fromGame_);
        toGame_ = fromGame_ = -1;
        if (game_ > 0)
            ::kill(game_, SIGKILL);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        const auto deadline = Clock::now() + ReplyTimeout;
        const auto game = static_cast<std::uint32_t>(game_);
        while (game > 0 && (Alive(game_) || WindowOwner() == game) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pid_ = game_ = 0;
    }

    // Waits for the game to end by itself and for its window to go; false on timeout.
    bool waitForExit() {
        const auto deadline = Clock::now() + StartTimeout;
        const auto game = static_cast<std::uint32_t>(game_);
        while ((pid_ > 0 || Alive(game_)) && Clock::now() < deadline) {
            if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_)
                pid_ = 0;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        while (WindowOwner() == game && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool ended = pid_ == 0 && !Alive(game_) && WindowOwner() != game;
        if (ended)
            game_ = 0;
        return ended;
    }

    std::string command(const std::string& line) {
        const std::string text = line + "\n";
        if (toGame_ < 0 ||
            ::write(toGame_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return {};
        return readLine(ReplyTimeout).value_or(std::string());
    }
    std::optional<std::uint32_t> get(std::uint32_t address, int width) {
        const std::string reply =
            command("get " + std::to_string(address) + " " + std::to_string(width));
        if (reply.rfind("ok ", 0) != 0)
            return std::nullopt;
        return static_cast<std::uint32_t>(std::strtoul(reply.c_str() + 3, nullptr, 10));
    }

    // The game's Linux pid: the process running the stand-in, not necessarily the one started.
    pid_t gamePid() const { return game_; }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why) {
        error_ = why;
        kill();
        return false;
    }

    std::optional<std::string> readLine(std::chrono::steady_clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            if (auto line = velmor::check::TakeLine(pending_))
                return line;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{fromGame_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt; // the game ended
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    std::vector<std::string> args_;
    pid_t pid_ = 0;  // the process we started
    pid_t game_ = 0; // the process running the stand-in
    int toGame_ = -1;
    int fromGame_ = -1;
    std::string pending_;
    std::string error_;
};

void FoundByTitleAndReadAtTheFixedAddresses() {
    WineGame game({"--seed", "11"});
    START(game);
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link(backend);
    // The pid comes from the window: the Linux process running the stand-in.
    CHECK_EQ(backend.FindWindowProcess(mdlvr::GameWindowTitle),
             static_cast<std::uint32_t>(game.gamePid()), "pid of the window titled TKS");
    CHECK(link.AttachGame());
    CHECK_EQ(backend.openHandles(), 1, "open handles");

    const Place fields[] = {
        {"Money", L::Money, 2},
        {"Courage", L::Courage, 2},
        {"team slot 2", L::TeamSlot(2), 2},
        {"InvCount", L::InvCount, 2},
        {"InvCodeB slot 4, 3 bytes", L::InventorySlot(L::InvCodeB, 4), 3},
        {"InvQty slot 0, low byte", L::InventorySlot(L::InvQty, 0), 1},
        {"protagonist LifeMax", L::RecordField(0, Field::LifeMax), 2},
        {"record 1 LifeCur", L::RecordField(1, Field::LifeCur), 2},
        {"record 150 Skills", L::RecordField(150, Field::Skills), 2},
    };
    for (const Place& f : fields)
        CHECK_EQ(link.TryReadGameMemory(f.address, f.width), game.get(f.address, f.width), f.name);
    CHECK(game.get(L::Money, 2).value_or(0) != 0); // a seeded game, not zeros

    // All three regions in one block read each, byte for byte as the game holds them.
    for (const L::Region& r : L::Regions) {
        std::vector<std::uint8_t> block(r.last - r.first + 1);
        CHECK(link.ReadGameBlock(r.first, block));
        for (std::uint32_t offset : {0u, 1u, static_cast<std::uint32_t>(block.size() / 2),
                                     static_cast<std::uint32_t>(block.size() - 1)})
            CHECK_EQ(std::uint32_t{block[offset]}, game.get(r.first + offset, 1).value_or(999),
                     "block byte at " + std::to_string(r.first + offset));
    }
}

void WritesAtTheSameAddresses() {
    WineGame game({"--seed", "12"});
    START(game);
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());
    velmor::check::CheckWritesLandOnTheirBytesOnly(
        game, link,
        {
            {"Money = 4660", L::Money, 2, 4660, 4660},
            {"300 into one byte keeps 0x2C", L::Wisdom, 1, 300, 0x2C},
            {"team slot 5 emptied", L::TeamSlot(5), 2, 0xFFFFFFFFu, 0xFFFF},
            {"inventory slot 332 quantity", L::InventorySlot(L::InvQty, 332), 2, 99, 99},
            {"record 150 Skills", L::RecordField(150, Field::Skills), 2, 4242, 4242},
        });
    CHECK(game.command("set " + std::to_string(L::RecordField(0, Field::LifeCur)) + " 2 0x3412") ==
          "ok");
    CHECK_EQ(link.ReadGameMemory(L::RecordField(0, Field::LifeCur), 2), 0x3412u,
             "LifeCur set by the game");

    // A page the game made read-only under Wine stays unwritten, as on Windows, from the next
    // attach on: the protection is asked once per region and attach.
    const std::uint32_t money = game.get(L::Money, 2).value_or(0);
    CHECK(game.command("protect on") == "ok");
    CHECK(link.AttachGame());
    CHECK(!link.WriteGameMemory(L::Money, money ^ 0x5555, 2));
    CHECK_EQ(game.get(L::Money, 2), std::optional<std::uint32_t>(money), "Money while protected");
    CHECK(game.command("protect off") == "ok");
    CHECK(link.WriteGameMemory(L::Money, money ^ 0x5555, 2)); // not found writable: asked again
    CHECK_EQ(game.get(L::Money, 2), std::optional<std::uint32_t>(money ^ 0x5555),
             "Money after protect off");
}

void GameEndsUnderWine() {
    WineGame game({"--seed", "13"});
    START(game);
    mdlvr::LinuxProcessBackend backend;
    mdlvr::GameLink link(backend);
    CHECK(link.AttachGame());
    CHECK(link.TryReadGameMemory(L::Money, 2).has_value());
    CHECK(game.command("quit") == "ok");
    CHECK(game.waitForExit());
    CHECK_EQ(link.TryReadGameMemory(L::Money, 2), std::optional<std::uint32_t>(),
             "read through the handle of the ended game");
    CHECK(!link.WriteGameMemory(L::Money, 1, 2));
    CHECK(!link.AttachGame());
    CHECK_EQ(backend.openHandles(), 0, "open handles after the game ended");
}

} // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (argc == 4 && std::strcmp(argv[1], "--wine") == 0) {
        g_wine = argv[2];
        arg = 3;
    }
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: %s [--wine LOADER] path/to/tks-sim-win32.exe\n", argv[0]);
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "%s: DISPLAY is not set; the game's window needs an X server\n",
                     argv[0]);
        return 2;
    }
    char* simPath = ::realpath(argv[arg], nullptr);
    if (!simPath) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[arg], std::strerror(errno));
        return 2;
    }
    g_simPath = simPath;
    std::free(simPath);
    return velmor::check::RunTests({
        {"found by its window title and read at the fixed addresses",
         FoundByTitleAndReadAtTheFixedAddresses},
        {"writes at the same addresses", WritesAtTheSameAddresses},
        {"game ends under Wine", GameEndsUnderWine},
    });
}

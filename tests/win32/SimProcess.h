#pragma once
// Runs the Win32 stand-in game tks-sim-win32 for the Windows tests and benchmark: starts it with
// pipes on its standard input and output, waits for its window, and talks its line protocol (see
// tools/tks-sim/SimCore.h), so a test can set up and inspect the game without going through the
// code under test. Every wait is bounded; on a timeout the call reports failure with a reason.

#define WIN32_LEAN_AND_MEAN
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace velmor::win32test {

class SimProcess {
public:
    static constexpr DWORD StartTimeoutMs = 20000;
    static constexpr DWORD ReplyTimeoutMs = 5000;

    // tks-sim-win32.exe in the folder of the running program.
    static std::string DefaultPath();

    explicit SimProcess(std::string path, std::vector<std::string> args = {});
    ~SimProcess(); // kills the game if it still runs
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the game and waits for its "ready" line and for its window to be the one titled
    // TKS. False, with error() telling why, when it did not come up.
    bool start();
    // Ends the game abruptly, as a crash or a closed game would, and waits until its window is
    // gone.
    void kill();

    // One protocol line; the reply as it came ("ok ...", "error ..."), empty on a timeout.
    std::string command(const std::string& line);
    // "get" / "set"; nothing / false unless the game answered "ok".
    std::optional<std::uint32_t> get(std::uint32_t address, int width);
    bool set(std::uint32_t address, int width, std::int64_t value);

    bool running() const;
    // The game's Windows process id; 0 before start.
    DWORD pid() const { return info_.dwProcessId; }
    const std::string& error() const { return error_; }

private:
    std::optional<std::string> readLine(DWORD timeoutMs);
    void closeHandles();

    std::string path_;
    std::vector<std::string> args_;
    PROCESS_INFORMATION info_{};
    HANDLE toGame_ = nullptr;   // our end of the game's standard input
    HANDLE fromGame_ = nullptr; // our end of the game's standard output
    std::string pending_;
    std::string error_;
};

// The process id owning the top-level window titled TKS, 0 when there is none.
DWORD GameWindowOwner();

} // namespace velmor::win32test

#pragma once
// A game that lives in the test's own memory: a ProcessBackend whose "process" can be started,
// ended and restarted, whose bytes can be set and inspected, and which logs every access.

#include "link/ProcessBackend.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace velmor::test {

class FakeGame final : public mdlvr::ProcessBackend {
public:
    enum class Kind { Read, Write };
    struct Access {
        Kind kind;
        std::uint32_t address;
        std::size_t size;
        std::uint32_t value; // little-endian value of up to the first four bytes
        bool ok;
        bool operator==(const Access&) const = default;
    };

    // The game's window and process. start() after stop() is a new process with a new pid.
    void start();
    void stop();
    bool running() const { return running_; }
    std::uint32_t pid() const { return pid_; }
    // The window is there but opening the process is refused, for the cause the backend then
    // gives (by default the system's refusal of access to its memory).
    void refuseOpen(bool refuse, mdlvr::OpenRefusal cause = mdlvr::OpenRefusal::AccessDenied) {
        refuseOpen_ = refuse;
        refusalCause_ = cause;
    }

    // Another window titled "TKS" whose process is not the game's: opening it is refused for
    // `cause` (NotTheGame: a program without the game's memory). Listed before the game's
    // window, or after it. Returns its pid.
    std::uint32_t addForeignWindow(mdlvr::OpenRefusal cause, bool listedFirst);
    void removeForeignWindows() { foreign_.clear(); }

    // Bytes of the game. Unset bytes read as 0.
    void poke(std::uint32_t address, std::uint32_t value, int width);
    std::uint32_t peek(std::uint32_t address, int width) const;
    // Writes to these bytes are refused; reads of those fail.
    void protect(std::uint32_t address, std::size_t n);
    void makeUnreadable(std::uint32_t address, std::size_t n);

    const std::vector<Access>& log() const { return log_; }
    std::vector<Access> writes() const;
    std::vector<Access> reads() const;
    void clearLog() { log_.clear(); }
    int openHandles() const { return static_cast<int>(open_.size()); }
    int lookups() const { return lookups_; }

    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override;
    mdlvr::ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(mdlvr::ProcessHandle h, std::uint32_t address, void* buffer,
                    std::size_t n) override;
    bool WriteMemory(mdlvr::ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    void CloseProcess(mdlvr::ProcessHandle h) override;
    mdlvr::OpenRefusal LastOpenRefusal() const override { return lastRefusal_; }
    void ExplainRefusal(std::uint32_t pid) override { explained_.push_back(pid); }
    // The pids the link asked to explain, in order.
    const std::vector<std::uint32_t>& explained() const { return explained_; }
    // Each start() is a run of its own; restartSamePid() starts another run under the same pid,
    // as a system that hands a freed pid out again does.
    std::uint64_t ProcessStart(std::uint32_t pid) override {
        return running_ && pid == pid_ ? run_ : 0;
    }
    void restartSamePid() { ++run_; }

private:
    bool live(mdlvr::ProcessHandle h) const;
    struct Foreign {
        std::uint32_t pid;
        mdlvr::OpenRefusal cause;
        bool first;
    };
    std::vector<Foreign> foreign_;
    std::vector<std::uint32_t> explained_;
    std::map<std::uint32_t, std::uint8_t> bytes_;
    std::set<std::uint32_t> readOnly_, unreadable_;
    std::map<mdlvr::ProcessHandle, std::uint32_t> open_; // handle -> pid
    std::vector<Access> log_;
    bool running_ = false;
    bool refuseOpen_ = false;
    mdlvr::OpenRefusal refusalCause_ = mdlvr::OpenRefusal::AccessDenied;
    mdlvr::OpenRefusal lastRefusal_ = mdlvr::OpenRefusal::None;
    std::uint32_t pid_ = 0;
    std::uint64_t run_ = 0;
    std::uint32_t nextPid_ = 4000;
    mdlvr::ProcessHandle nextHandle_ = 0x100;
    int lookups_ = 0;
};

} // namespace velmor::test

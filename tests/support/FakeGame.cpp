/*
 * Simulates a process as sparse maps keyed by address, so tests can drive the backend interface
 * without a real one. A lookup yields pids, opening one yields a handle, and reads and writes
 * succeed only while that handle still matches the running pid. Every read or write through the
 * interface is logged, failed ones included, while poke and peek bypass the log and the access
 * checks. Bytes, protections and open handles survive a stop and restart.
 */
#include "FakeGame.h"

#include <cstring>
#include <stdexcept>

namespace velmor::test {

// The fresh pid makes handles from an earlier run fail, even if stop() was not called in between.
void FakeGame::start() {
    running_ = true;
    pid_ = nextPid_++;
    ++run_;
}

void FakeGame::stop() {
    running_ = false;
    pid_ = 0;
}

// Lowest byte first: 9999 (0x270F) with width 2 stores 0x0F, then 0x27 at the next address. Width
// must not exceed 4, the size of the value.
void FakeGame::poke(std::uint32_t address, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes_[address + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t FakeGame::peek(std::uint32_t address, int width) const {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        auto it = bytes_.find(address + i);
        value = (value << 8) | (it == bytes_.end() ? 0u : it->second);
    }
    return value;
}

void FakeGame::protect(std::uint32_t address, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        readOnly_.insert(address + static_cast<std::uint32_t>(i));
}

void FakeGame::makeUnreadable(std::uint32_t address, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        unreadable_.insert(address + static_cast<std::uint32_t>(i));
}

std::vector<FakeGame::Access> FakeGame::writes() const {
    std::vector<Access> out;
    for (const Access& a : log_)
        if (a.kind == Kind::Write)
            out.push_back(a);
    return out;
}

std::vector<FakeGame::Access> FakeGame::reads() const {
    std::vector<Access> out;
    for (const Access& a : log_)
        if (a.kind == Kind::Read)
            out.push_back(a);
    return out;
}

std::vector<std::uint32_t> FakeGame::FindWindowProcesses(std::string_view title) {
    ++lookups_;
    if (title != "TKS")
        return {};
    std::vector<std::uint32_t> pids;
    for (const Foreign& f : foreign_)
        if (f.first)
            pids.push_back(f.pid);
    if (running_)
        pids.push_back(pid_);
    for (const Foreign& f : foreign_)
        if (!f.first)
            pids.push_back(f.pid);
    return pids;
}

// Pids count up from 90000 by list size, so numbering starts over once the list is cleared.
std::uint32_t FakeGame::addForeignWindow(mdlvr::OpenRefusal cause, bool listedFirst) {
    const std::uint32_t pid = 90000 + static_cast<std::uint32_t>(foreign_.size());
    foreign_.push_back({pid, cause, listedFirst});
    return pid;
}

mdlvr::ProcessHandle FakeGame::OpenProcess(std::uint32_t pid) {
    for (const Foreign& f : foreign_) {
        if (f.pid == pid) {
            lastRefusal_ = f.cause;
            return 0;
        }
    }
    // A process that is gone is no refusal, as in the real backends.
    lastRefusal_ =
        running_ && pid == pid_ && refuseOpen_ ? refusalCause_ : mdlvr::OpenRefusal::None;
    if (!running_ || pid != pid_ || refuseOpen_)
        return 0;
    const mdlvr::ProcessHandle h = nextHandle_++;
    open_[h] = pid;
    return h;
}

// Compares pids, not runs: a handle stays live across restartSamePid().
bool FakeGame::live(mdlvr::ProcessHandle h) const {
    auto it = open_.find(h);
    return it != open_.end() && running_ && it->second == pid_;
}

static std::uint32_t LowValue(const std::uint8_t* p, std::size_t n) {
    std::uint32_t v = 0;
    // Starts at the highest of at most four bytes, so the first ends up lowest; zero bytes give 0.
    for (std::size_t i = (n < 4 ? n : 4); i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

bool FakeGame::ReadMemory(mdlvr::ProcessHandle h, std::uint32_t address, void* buffer,
                          std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    bool ok = live(h);
    // Checks the whole range before copying, so one unreadable byte leaves the buffer untouched.
    for (std::size_t i = 0; ok && i < n; ++i)
        ok = !unreadable_.count(address + static_cast<std::uint32_t>(i));
    if (ok) {
        for (std::size_t i = 0; i < n; ++i) {
            auto it = bytes_.find(address + static_cast<std::uint32_t>(i));
            out[i] = it == bytes_.end() ? 0 : it->second;
        }
    }
    log_.push_back({Kind::Read, address, n, ok ? LowValue(out, n) : 0, ok});
    return ok;
}

bool FakeGame::WriteMemory(mdlvr::ProcessHandle h, std::uint32_t address, const void* buffer,
                           std::size_t n) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    bool ok = live(h);
    for (std::size_t i = 0; ok && i < n; ++i)
        ok = !readOnly_.count(address + static_cast<std::uint32_t>(i));
    if (ok)
        for (std::size_t i = 0; i < n; ++i)
            bytes_[address + static_cast<std::uint32_t>(i)] = in[i];
    // A refused write changes no byte, yet its attempted value is logged.
    log_.push_back({Kind::Write, address, n, LowValue(in, n), ok});
    return ok;
}

// Handles of an ended process still need closing, exactly once.
void FakeGame::CloseProcess(mdlvr::ProcessHandle h) {
    if (open_.erase(h) == 0)
        throw std::logic_error("closing a handle that is not open");
}

} // namespace velmor::test

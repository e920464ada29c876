#pragma once
// The game link: attach to the game by its window title, then read and write fields of its
// memory. Only the three regions of the memory layout can be touched through it.

#include "ProcessBackend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mdlvr {

inline constexpr char GameWindowTitle[] = "TKS";

// One run of the game: its pid and when it started. A game started again, or another program
// given the same pid, is another identity.
struct GameIdentity {
    std::uint32_t pid = 0;
    std::uint64_t start = 0;
    bool operator==(const GameIdentity&) const = default;
};

// One field of a write of several: the low `size` bytes of value at address, lowest first.
struct FieldWrite {
    std::uint32_t address = 0;
    std::uint32_t value = 0;
    int size = 0;
};

class GameLink {
public:
    explicit GameLink(ProcessBackend& backend) : backend_(backend) {}
    ~GameLink();
    GameLink(const GameLink&) = delete;
    GameLink& operator=(const GameLink&) = delete;

    // Releases the previous handle, finds the game afresh and opens it: of several windows
    // titled "TKS", the first whose process opens.
    bool AttachGame();

    // 1..4 bytes at address, zero-extended; 0 when the read failed.
    std::uint32_t ReadGameMemory(std::uint32_t address, int size);
    // The same read, telling a failure apart from a stored 0.
    std::optional<std::uint32_t> TryReadGameMemory(std::uint32_t address, int size);
    // Reads out.size() bytes in one call; false (and out zeroed) when not all could be read.
    bool ReadGameBlock(std::uint32_t address, std::span<std::uint8_t> out);
    // Writes the low `size` bytes of value, lowest first; true only when every byte was written.
    bool WriteGameMemory(std::uint32_t address, std::uint32_t value, int size);
    // The fields of one operation written in their order, each as WriteGameMemory would write
    // it: written[i] tells whether field i went in whole (one entry per field). Returns how
    // many did. The game's protection is judged once for the call, at its time; a later call
    // is judged again.
    std::size_t WriteGameFields(std::span<const FieldWrite> fields, std::span<bool> written);

    // What an attach would find now, without attaching: the game's process opened and closed
    // again at once (a handle other than 0 then, already closed), or the refusal an attach
    // would report. hGameProcess, lastRefusal and the watcher are left alone, no byte of the
    // game is read or written, and nothing is explained.
    struct Probe {
        bool opened = false;
        OpenRefusal refusal = OpenRefusal::None;
    };
    Probe ProbeGame();

    ProcessHandle gameProcess() const { return hGameProcess; }
    // The game the latest attach opened (pid 0 when it opened none). Asks the system for the
    // start time each time: called once per operation that keeps an undo, never per hold tick.
    GameIdentity attachedGame();
    // Why the last AttachGame failed although a window titled "TKS" was there (of several
    // refused, the first that may be the game's); None otherwise (attached, or no such window).
    OpenRefusal lastRefusal() const { return lastRefusal_; }
    ProcessBackend& backend() { return backend_; }
    // Called from AttachGame whenever the game's window was found but its process refused, with
    // the cause: the window tells the player, the editors keep to their captions.
    void setRefusalWatcher(std::function<void(OpenRefusal)> watcher) {
        refusalWatcher_ = std::move(watcher);
    }

private:
    // The choice AttachGame makes: the first window's process that opens (its handle, kept
    // open), else the refusal to report and whose it is.
    struct Choice {
        ProcessHandle handle = 0;
        std::uint32_t pid = 0; // the one opened
        OpenRefusal refusal = OpenRefusal::None;
        std::uint32_t refused = 0;
    };
    Choice ChooseGame();

    ProcessBackend& backend_;
    ProcessHandle hGameProcess = 0;
    std::uint32_t attachedPid_ = 0;
    OpenRefusal lastRefusal_ = OpenRefusal::None;
    std::function<void(OpenRefusal)> refusalWatcher_;
    // Kept between calls so that a hold tick allocates nothing.
    std::vector<MemoryWrite> batch_;
    std::vector<std::array<std::uint8_t, 4>> bytes_;
    std::vector<std::size_t> fieldOf_;
    std::unique_ptr<bool[]> batchWritten_; // std::vector<bool> has no span to hand out
    std::size_t batchCapacity_ = 0;
};

} // namespace mdlvr

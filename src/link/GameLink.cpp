#include "GameLink.h"

#include "MemoryLayout.h"

#include <algorithm>
#include <array>

namespace mdlvr {

GameLink::~GameLink() {
    if (hGameProcess != 0)
        backend_.CloseProcess(hGameProcess);
}

GameLink::Choice GameLink::ChooseGame() {
    // Any program can title a window "TKS": the game is the first whose process opens (it
    // passes the checks and has the game's memory). The others are skipped; one handle at most
    // is open at any time, since a refused open leaves none. Where the first window costs less
    // to find than all of them, it is asked for alone and the others only when it does not
    // open: a hold attaches ten times a second.
    Choice choice;
    const auto opens = [&](std::uint32_t pid) {
        choice.handle = backend_.OpenProcess(pid);
        if (choice.handle != 0) {
            choice.pid = pid;
            return true;
        }
        // What is said when no window qualifies: the first refusal that may concern the game;
        // a window without the game's memory (any program's) only when there is nothing else.
        const OpenRefusal r = backend_.LastOpenRefusal();
        if (choice.refusal == OpenRefusal::None ||
            (choice.refusal == OpenRefusal::NotTheGame && r != OpenRefusal::None &&
             r != OpenRefusal::NotTheGame)) {
            choice.refusal = r;
            choice.refused = pid;
        }
        return false;
    };
    std::uint32_t first = 0;
    if (backend_.FindsFirstWindowAlone()) {
        first = backend_.FindWindowProcess(GameWindowTitle);
        if (first == 0 || opens(first))
            return choice;
    }
    for (const std::uint32_t pid : backend_.FindWindowProcesses(GameWindowTitle))
        if (pid != 0 && pid != first && opens(pid))
            return choice;
    return choice;
}

bool GameLink::AttachGame() {
    if (hGameProcess != 0)
        backend_.CloseProcess(hGameProcess);
    hGameProcess = 0;
    attachedPid_ = 0;
    lastRefusal_ = OpenRefusal::None;
    const Choice choice = ChooseGame();
    hGameProcess = choice.handle;
    if (hGameProcess != 0) {
        attachedPid_ = choice.pid;
        return true;
    }
    lastRefusal_ = choice.refusal;
    if (lastRefusal_ != OpenRefusal::None) {
        backend_.ExplainRefusal(choice.refused);
        if (refusalWatcher_)
            refusalWatcher_(lastRefusal_);
    }
    return false;
}

GameLink::Probe GameLink::ProbeGame() {
    const Choice choice = ChooseGame();
    if (choice.handle != 0) {
        backend_.CloseProcess(choice.handle);
        return {true, OpenRefusal::None};
    }
    return {false, choice.refusal};
}

GameIdentity GameLink::attachedGame() {
    if (hGameProcess == 0 || attachedPid_ == 0)
        return {};
    return {attachedPid_, backend_.ProcessStart(attachedPid_)};
}

std::optional<std::uint32_t> GameLink::TryReadGameMemory(std::uint32_t address, int size) {
    if (size < 1 || size > 4 || hGameProcess == 0 || !layout::InsideRegions(address, size))
        return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    if (!backend_.ReadMemory(hGameProcess, address, bytes.data(), static_cast<std::size_t>(size)))
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
    return value;
}

std::uint32_t GameLink::ReadGameMemory(std::uint32_t address, int size) {
    return TryReadGameMemory(address, size).value_or(0);
}

bool GameLink::ReadGameBlock(std::uint32_t address, std::span<std::uint8_t> out) {
    if (out.empty())
        return true;
    const bool ok = hGameProcess != 0 && layout::InsideRegions(address, out.size()) &&
                    backend_.ReadMemory(hGameProcess, address, out.data(), out.size());
    if (!ok)
        std::fill(out.begin(), out.end(), std::uint8_t{0});
    return ok;
}

bool GameLink::WriteGameMemory(std::uint32_t address, std::uint32_t value, int size) {
    if (size < 1 || size > 4 || hGameProcess == 0 || !layout::InsideRegions(address, size))
        return false;
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return backend_.WriteMemory(hGameProcess, address, bytes.data(),
                                static_cast<std::size_t>(size));
}

std::size_t GameLink::WriteGameFields(std::span<const FieldWrite> fields, std::span<bool> written) {
    std::fill(written.begin(), written.end(), false);
    const std::size_t count = std::min(fields.size(), written.size());
    if (hGameProcess == 0 || count == 0)
        return 0;
    // Only fields inside the regions go to the backend, the others stay unwritten; the order is
    // the callers'.
    batch_.clear();
    fieldOf_.clear();
    bytes_.resize(std::max(bytes_.size(), count));
    for (std::size_t i = 0; i < count; ++i) {
        const FieldWrite& f = fields[i];
        if (f.size < 1 || f.size > 4 || !layout::InsideRegions(f.address, f.size))
            continue;
        std::array<std::uint8_t, 4>& b = bytes_[batch_.size()];
        for (std::size_t k = 0; k < b.size(); ++k)
            b[k] = static_cast<std::uint8_t>(f.value >> (8 * k));
        batch_.push_back({f.address, b.data(), static_cast<std::size_t>(f.size)});
        fieldOf_.push_back(i);
    }
    if (batch_.empty())
        return 0;
    if (batchCapacity_ < batch_.size()) {
        batchCapacity_ = batch_.size();
        batchWritten_ = std::make_unique<bool[]>(batchCapacity_);
    }
    const std::span<bool> out(batchWritten_.get(), batch_.size());
    const std::size_t total = backend_.WriteMemoryMany(hGameProcess, batch_, out);
    for (std::size_t k = 0; k < out.size(); ++k)
        written[fieldOf_[k]] = out[k];
    return total;
}

} // namespace mdlvr

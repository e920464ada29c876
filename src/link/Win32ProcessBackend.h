#pragma once
// Windows (and Win32 programs under Wine): the game's window by FindWindowA, its process opened
// with only the rights the link needs, and kept only when the game's party block reads. A write
// goes only to pages the game keeps writable; the pages' protection is asked once per region and
// handle, and asked again after the next attach.

#include "ProcessBackend.h"

#include <array>
#include <map>

namespace mdlvr {

class Win32ProcessBackend final : public ProcessBackend {
public:
    // FindWindowA's window first, then the next ones it would find, in the same order.
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override;
    // FindWindowA's window alone: the titles of the windows after it are not asked.
    std::uint32_t FindWindowProcess(std::string_view title) override;
    bool FindsFirstWindowAlone() const override { return true; }
    ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) override;
    bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    void CloseProcess(ProcessHandle h) override;
    OpenRefusal LastOpenRefusal() const override { return refusal_; }

    int openHandles() const { return openHandles_; }
    // How many times a page protection was asked of the system (VirtualQueryEx), all handles.
    int protectionQueries() const { return protectionQueries_; }

private:
    bool writable(ProcessHandle h, std::uint32_t address, std::size_t n);
    bool pagesWritable(ProcessHandle h, std::uint32_t address, std::size_t n);

    int openHandles_ = 0;
    OpenRefusal refusal_ = OpenRefusal::None;
    int protectionQueries_ = 0;
    // Per open handle: which of the three regions were found writable through it.
    std::map<ProcessHandle, std::array<bool, 3>> writableRegions_;
};

} // namespace mdlvr

#pragma once
// Windows (and Win32 programs under Wine): the game's window by FindWindowA, its process opened
// with only the rights the link needs.

#include "ProcessBackend.h"

namespace mdlvr {

class Win32ProcessBackend final : public ProcessBackend {
public:
    std::uint32_t FindWindowProcess(std::string_view title) override;
    ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) override;
    bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    void CloseProcess(ProcessHandle h) override;

    int openHandles() const { return openHandles_; }

private:
    int openHandles_ = 0;
};

} // namespace mdlvr

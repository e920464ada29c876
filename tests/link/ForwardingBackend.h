#pragma once
// A backend that hands every call to the real Linux backend, for tests that change one call
// (where the window is said to be, or noting what is opened) and keep the rest real.

#include "link/LinuxProcessBackend.h"

namespace velmor::test {

class ForwardingBackend : public mdlvr::ProcessBackend {
public:
    explicit ForwardingBackend(mdlvr::LinuxProcessBackend& real) : real_(real) {}
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override {
        return real_.FindWindowProcesses(title);
    }
    mdlvr::ProcessHandle OpenProcess(std::uint32_t pid) override { return real_.OpenProcess(pid); }
    bool ReadMemory(mdlvr::ProcessHandle h, std::uint32_t a, void* b, std::size_t n) override {
        return real_.ReadMemory(h, a, b, n);
    }
    bool WriteMemory(mdlvr::ProcessHandle h, std::uint32_t a, const void* b,
                     std::size_t n) override {
        return real_.WriteMemory(h, a, b, n);
    }
    std::size_t WriteMemoryMany(mdlvr::ProcessHandle h, std::span<const mdlvr::MemoryWrite> w,
                                std::span<bool> written) override {
        return real_.WriteMemoryMany(h, w, written);
    }
    void CloseProcess(mdlvr::ProcessHandle h) override { real_.CloseProcess(h); }
    mdlvr::OpenRefusal LastOpenRefusal() const override { return real_.LastOpenRefusal(); }
    void ExplainRefusal(std::uint32_t pid) override { real_.ExplainRefusal(pid); }

private:
    mdlvr::LinuxProcessBackend& real_;
};

} // namespace velmor::test

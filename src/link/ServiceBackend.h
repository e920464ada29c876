#pragma once
// The window's side of the root link service: a ProcessBackend whose every call is one request
// and one reply on the socket the service answers. When the service is gone every call fails,
// as with a game that cannot be reached.

#include "ProcessBackend.h"

namespace mdlvr {

class ServiceBackend final : public ProcessBackend {
public:
    // socket: the window's end of the SOCK_SEQPACKET pair; the backend closes it.
    explicit ServiceBackend(int socket) : socket_(socket) {}
    ~ServiceBackend() override;
    ServiceBackend(const ServiceBackend&) = delete;
    ServiceBackend& operator=(const ServiceBackend&) = delete;

    // The service looks only for the game's window: any other title finds nothing.
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override;
    ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) override;
    bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    void CloseProcess(ProcessHandle h) override;
    OpenRefusal LastOpenRefusal() const override { return refusal_; }

private:
    bool ask(const void* request, std::size_t requestSize, const void* payload,
             std::size_t payloadSize, void* reply, std::size_t replySize, void* data,
             std::size_t dataSize);
    int socket_;
    OpenRefusal refusal_ = OpenRefusal::None;
};

} // namespace mdlvr

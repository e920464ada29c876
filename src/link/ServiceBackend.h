#pragma once
// The window's side of the root link service: the game's window is looked for here, as the user,
// on the user's own X server (the service makes no X connection and reads no authority file);
// every other call is one request and one reply on the socket the service answers. When the
// service is gone every call fails, as with a game that cannot be reached.

#include "ProcessBackend.h"

#include <memory>
#include <string>

namespace mdlvr {

namespace wire {
struct Request;
struct Reply;
} // namespace wire

class ServiceBackend final : public ProcessBackend {
public:
    // socket: the window's end of the SOCK_SEQPACKET pair; the backend closes it. lookup: the
    // backend whose window look-up this one uses (the platform's, running as the user).
    ServiceBackend(int socket, std::unique_ptr<ProcessBackend> lookup);
    ~ServiceBackend() override;
    ServiceBackend(const ServiceBackend&) = delete;
    ServiceBackend& operator=(const ServiceBackend&) = delete;

    // The look-up's answer, every window so titled; the service judges each process when the
    // link opens it.
    std::vector<std::uint32_t> FindWindowProcesses(std::string_view title) override;
    ProcessHandle OpenProcess(std::uint32_t pid) override;
    bool ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer, std::size_t n) override;
    bool WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                     std::size_t n) override;
    void CloseProcess(ProcessHandle h) override;
    OpenRefusal LastOpenRefusal() const override { return refusal_; }

private:
    // One request and its reply; a read's bytes land in `data` (all of them, or the reply is a
    // refusal). False when the service is gone.
    bool ask(const wire::Request& request, const void* payload, std::size_t payloadSize,
             wire::Reply& reply, void* data = nullptr, std::size_t dataSize = 0);
    int socket_;
    std::unique_ptr<ProcessBackend> lookup_;
    OpenRefusal refusal_ = OpenRefusal::None;
};

} // namespace mdlvr

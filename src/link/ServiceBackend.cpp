/*
 * Forwards process access over a socket, one datagram out and one back, while window look-ups go
 * to a local backend. Opening yields a handle that the later reads, writes and the close carry in
 * their requests. All of them go through one exchange routine, which closes the socket at the
 * first failed or malformed exchange, so later calls fail at once.
 */
#include "ServiceBackend.h"

#include "LinkWire.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace mdlvr {

ServiceBackend::ServiceBackend(int socket, std::unique_ptr<ProcessBackend> lookup)
    : socket_(socket), lookup_(std::move(lookup)) {}

ServiceBackend::~ServiceBackend() {
    if (socket_ >= 0)
        ::close(socket_);
}

// False means the exchange itself broke; a refusal still returns true with reply.ok unset, so
// callers check both.
bool ServiceBackend::ask(const wire::Request& request, const void* payload, std::size_t payloadSize,
                         wire::Reply& reply, void* data, std::size_t dataSize) {
    if (socket_ < 0)
        return false;
    if (wire::SendDatagram(socket_, &request, sizeof request, payload, payloadSize)) {
        // The reply header and the data arrive in one datagram, split by recvmsg: the header fills
        // `reply` first, the rest lands directly in `data`.
        iovec in[2] = {{&reply, sizeof reply}, {data, dataSize}};
        msghdr answer{};
        answer.msg_iov = in;
        answer.msg_iovlen = dataSize > 0 ? 2 : 1;
        ssize_t n;
        do
            n = ::recvmsg(socket_, &answer, 0);
        while (n < 0 && errno == EINTR);
        // A reply that carries bytes carries all that were asked for.
        if (n == static_cast<ssize_t>(sizeof reply) && !(reply.ok && dataSize > 0))
            return true;
        if (n == static_cast<ssize_t>(sizeof reply + dataSize) && reply.ok)
            return true;
    }
    // The service is gone (or answered out of turn): nothing more is asked of it.
    ::close(socket_);
    // -1 makes later calls return early and keeps the destructor from closing the descriptor
    // twice.
    socket_ = -1;
    return false;
}

std::vector<std::uint32_t> ServiceBackend::FindWindowProcesses(std::string_view title) {
    return lookup_ ? lookup_->FindWindowProcesses(title) : std::vector<std::uint32_t>{};
}

ProcessHandle ServiceBackend::OpenProcess(std::uint32_t pid) {
    refusal_ = OpenRefusal::None;
    wire::Request r{};
    r.op = wire::Op::Open;
    r.pid = pid;
    wire::Reply reply{};
    if (!ask(r, nullptr, 0, reply))
        return 0;
    if (!reply.ok) {
        // The number comes off the wire, so it is checked against the last enumerator before the
        // cast; a larger one leaves None.
        if (reply.refusal <= static_cast<std::uint8_t>(OpenRefusal::NotTheGame))
            refusal_ = static_cast<OpenRefusal>(reply.refusal);
        return 0;
    }
    return static_cast<ProcessHandle>(reply.handle);
}

bool ServiceBackend::ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer,
                                std::size_t n) {
    if (n == 0)
        return false;
    auto* to = static_cast<std::uint8_t*>(buffer);
    // Split into parts of at most MaxTransfer: two and a half times that takes three requests. If
    // a later part fails, the earlier ones are already in `buffer`.
    for (std::size_t done = 0; done < n;) {
        const std::size_t part = std::min(n - done, wire::MaxTransfer);
        wire::Request r{};
        r.op = wire::Op::Read;
        r.handle = h;
        r.address = address + static_cast<std::uint32_t>(done);
        r.size = static_cast<std::uint32_t>(part);
        wire::Reply reply{};
        if (!ask(r, nullptr, 0, reply, to + done, part) || !reply.ok)
            return false;
        done += part;
    }
    return true;
}

bool ServiceBackend::WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                                 std::size_t n) {
    // Unlike a read, a write is not split: one that exceeds a single transfer fails before
    // anything is sent.
    if (n == 0 || n > wire::MaxTransfer)
        return false;
    wire::Request r{};
    r.op = wire::Op::Write;
    r.handle = h;
    r.address = address;
    r.size = static_cast<std::uint32_t>(n);
    wire::Reply reply{};
    return ask(r, buffer, n, reply) && reply.ok;
}

void ServiceBackend::CloseProcess(ProcessHandle h) {
    if (h == 0)
        return;
    wire::Request r{};
    r.op = wire::Op::Close;
    r.handle = h;
    wire::Reply reply{};
    // The reply is received though its content is ignored; left in the socket, it would be taken
    // for the next request's answer.
    ask(r, nullptr, 0, reply);
}

} // namespace mdlvr

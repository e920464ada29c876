#include "LinkService.h"

#include "GameLink.h"
#include "LinkWire.h"
#include "MemoryLayout.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace mdlvr {

namespace {

// GameLink keeps one process open at a time; a few more leave room, and a window that opens
// without closing cannot make the service hold an endless number of files.
constexpr std::size_t MaxOpen = 4;

bool Send(int socket, const wire::Reply& reply, const std::uint8_t* data, std::size_t n) {
    iovec parts[2] = {{const_cast<wire::Reply*>(&reply), sizeof reply},
                      {const_cast<std::uint8_t*>(data), n}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = n > 0 ? 2 : 1;
    ssize_t sent;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof reply + n);
}

} // namespace

void ServeLink(int socket, ProcessBackend& backend) {
    std::vector<std::uint8_t> in(sizeof(wire::Request) + wire::MaxTransfer);
    std::vector<std::uint8_t> data(wire::MaxTransfer);
    std::map<std::uint64_t, ProcessHandle> open; // the window's token -> the backend's handle
    std::uint64_t nextToken = 1;
    std::uint32_t found = 0; // the game's pid as the service's own lookup last found it
    for (;;) {
        // MSG_TRUNC: the datagram's real length, so an oversized one is told apart.
        const ssize_t got = ::recv(socket, in.data(), in.size(), MSG_TRUNC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const auto length = static_cast<std::size_t>(got);
        wire::Reply reply{};
        std::size_t dataSize = 0;
        wire::Request r{};
        if (length < sizeof r || length > in.size()) {
            if (!Send(socket, reply, nullptr, 0))
                break;
            continue;
        }
        std::memcpy(&r, in.data(), sizeof r);
        const auto token = open.find(r.handle);
        const bool known = token != open.end();
        const bool inside = r.size > 0 && r.size <= wire::MaxTransfer &&
                            layout::InsideRegions(r.address, r.size);
        switch (r.op) {
        case wire::Op::FindGame:
            found = backend.FindWindowProcess(GameWindowTitle);
            reply.pid = found;
            reply.ok = found != 0;
            break;
        case wire::Op::Open:
            // Only the process the service found itself, never one the window names.
            if (r.pid == 0 || r.pid != found || open.size() >= MaxOpen)
                break;
            if (const ProcessHandle h = backend.OpenProcess(r.pid); h != 0) {
                reply.handle = nextToken++;
                open[reply.handle] = h;
                reply.ok = 1;
            } else {
                reply.refusal = static_cast<std::uint8_t>(backend.LastOpenRefusal());
                backend.ExplainRefusal(r.pid);
            }
            break;
        case wire::Op::Read:
            if (known && inside && backend.ReadMemory(token->second, r.address, data.data(), r.size)) {
                reply.ok = 1;
                dataSize = r.size;
            }
            break;
        case wire::Op::Write:
            reply.ok = known && inside && length == sizeof r + r.size &&
                       backend.WriteMemory(token->second, r.address, in.data() + sizeof r, r.size);
            break;
        case wire::Op::Close:
            if (known) {
                backend.CloseProcess(token->second);
                open.erase(token);
                reply.ok = 1;
            }
            break;
        }
        if (!Send(socket, reply, data.data(), dataSize))
            break;
    }
    for (const auto& [t, h] : open)
        backend.CloseProcess(h);
}

} // namespace mdlvr

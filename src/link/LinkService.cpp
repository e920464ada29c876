#include "LinkService.h"

#include "LinkWire.h"
#include "MemoryLayout.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace mdlvr {

namespace {

// GameLink keeps one process open at a time; a few more leave room, and a window that opens
// without closing cannot make the service hold an endless number of files.
constexpr std::size_t MaxOpen = 4;

// An empty datagram reads as 0 bytes, as the socket's end does: the end is told by the peer
// having hung up.
bool PeerGone(int socket) {
    pollfd p{socket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) != 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

} // namespace

void ServeLink(int socket, ProcessBackend& backend) {
    std::vector<std::uint8_t> in(sizeof(wire::Request) + wire::MaxTransfer);
    std::vector<std::uint8_t> data(wire::MaxTransfer);
    std::map<std::uint64_t, ProcessHandle> open; // the window's token -> the backend's handle
    std::uint64_t nextToken = 1;
    for (;;) {
        // MSG_TRUNC: the datagram's real length, so an oversized one is told apart.
        const ssize_t got = ::recv(socket, in.data(), in.size(), MSG_TRUNC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got == 0 && PeerGone(socket)))
            break;
        const auto length = static_cast<std::size_t>(got);
        wire::Reply reply{};
        std::size_t dataSize = 0;
        wire::Request r{};
        // What is no request gets the refusal, an empty reply with ok 0, and the loop goes on.
        if (length < sizeof r || length > in.size()) {
            if (!wire::SendDatagram(socket, &reply, sizeof reply, nullptr, 0))
                break;
            continue;
        }
        std::memcpy(&r, in.data(), sizeof r);
        const auto token = open.find(r.handle);
        const bool known = token != open.end();
        const bool inside =
            r.size > 0 && r.size <= wire::MaxTransfer && layout::InsideRegions(r.address, r.size);
        switch (r.op) {
        case wire::Op::Open:
            // Whichever process the window names: the backend's checks of it alone decide.
            if (r.pid == 0 || open.size() >= MaxOpen)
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
            if (known && inside && length == sizeof r &&
                backend.ReadMemory(token->second, r.address, data.data(), r.size)) {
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
        if (!wire::SendDatagram(socket, &reply, sizeof reply, data.data(), dataSize))
            break;
    }
    for (const auto& [t, h] : open)
        backend.CloseProcess(h);
}

} // namespace mdlvr

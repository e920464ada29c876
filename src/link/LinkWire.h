#pragma once
// The messages between the window and the root link service, one per datagram of a
// SOCK_SEQPACKET socket pair: a request, then its reply. Both ends are built from the same
// sources, so the layout is plain structs in the machine's own byte order.

#include "ProcessBackend.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <sys/uio.h>

namespace mdlvr::wire {

// The link operations the window may ask for, and nothing else. There is no look-up: the window
// finds the game's window on its own X server and names the process; the service opens it only
// when its own checks of that process allow it.
enum class Op : std::uint8_t { Open = 2, Read, Write, Close };

// The most bytes one read or write carries; a longer read is asked for in parts.
inline constexpr std::size_t MaxTransfer = 16384;

struct Request {
    Op op;
    std::uint8_t reserved[3];
    std::uint32_t pid;     // Open: the process the window found as the game's
    std::uint64_t handle;  // Read, Write, Close: the service's token from Open
    std::uint32_t address; // Read, Write
    std::uint32_t size;    // Read, Write: bytes; a Write's follow this header
};

struct Reply {
    std::uint8_t ok;      // 0 also for a request that was no request: a refusal
    std::uint8_t refusal; // OpenRefusal, for a refused Open
    std::uint8_t reserved[6];
    std::uint64_t handle; // Open
    // A Read's bytes follow this header.
};

// Sends one datagram of `head` followed by `body` (which may be empty), again when a signal
// interrupted it; true when all of it went.
inline bool SendDatagram(int socket, const void* head, std::size_t headSize, const void* body,
                         std::size_t bodySize) {
    iovec parts[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(body), bodySize}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = bodySize > 0 ? 2 : 1;
    ssize_t sent;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(headSize + bodySize);
}

} // namespace mdlvr::wire

#pragma once
// The messages between the window and the root link service, one per datagram of a
// SOCK_SEQPACKET socket pair: a request, then its reply. Both ends are built from the same
// sources, so the layout is plain structs in the machine's own byte order.

#include "ProcessBackend.h"

#include <cstddef>
#include <cstdint>

namespace mdlvr::wire {

// The five link operations, and nothing else.
enum class Op : std::uint8_t { FindGame = 1, Open, Read, Write, Close };

// The most bytes one read or write carries; a longer read is asked for in parts.
inline constexpr std::size_t MaxTransfer = 16384;

struct Request {
    Op op;
    std::uint8_t reserved[3];
    std::uint32_t pid;     // Open: the pid FindGame answered
    std::uint64_t handle;  // Read, Write, Close: the service's token from Open
    std::uint32_t address; // Read, Write
    std::uint32_t size;    // Read, Write: bytes; a Write's follow this header
};

struct Reply {
    std::uint8_t ok;
    std::uint8_t refusal; // OpenRefusal, for a refused Open
    std::uint8_t reserved[2];
    std::uint32_t pid;     // FindGame
    std::uint64_t handle;  // Open
    // A Read's bytes follow this header.
};

} // namespace mdlvr::wire

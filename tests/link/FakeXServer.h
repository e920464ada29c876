#pragma once
// An X server of the test's own making on a loopback TCP port: it speaks just enough of the
// protocol for the game's window lookup (the setup, InternAtom, QueryExtension, GetProperty,
// QueryTree, X-Resource QueryClientIds) and shows one top-level window titled "TKS" whose owner
// is a pid the test names. It can lie: one count inside one kind of reply made larger than the
// bytes that follow it, while the reply's own length stays true (libxcb reads exactly that many
// bytes, so only a reader that believes the count runs off the end).

#include "support/LoopbackDisplay.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmor::test {

class FakeXServer {
public:
    enum class Lie {
        None,
        SetupScreen,      // the setup names a screen whose bytes it does not hold
        ClientListLength, // _NET_CLIENT_LIST's value_len
        TreeChildren,     // the root's children_len
        TitleLength,      // the window's title's value_len
        ResIdCount,       // X-Resource's num_ids
        ResIdLength,      // the length of X-Resource's one id
        PidLength,        // _NET_WM_PID's value_len (a server without X-Resource)
    };
    static constexpr std::uint32_t Root = 0x100;
    static constexpr std::uint32_t Window = 0x200001;

    FakeXServer(Lie lie, std::uint32_t pid, bool resource = true, bool clientList = true)
        : lie_(lie), pid_(pid), resource_(resource), clientList_(clientList) {
        if (port_.number() >= 0)
            display_ = "127.0.0.1:" + std::to_string(port_.number());
        port_.serve([this] { serve(); });
    }

    // "127.0.0.1:N"; empty when no port could be had.
    const std::string& display() const { return display_; }
    // Connections the lookup made, and replies the server sent.
    int connections() const { return connections_; }
    int replies() const { return replies_; }

private:
    using Bytes = std::vector<std::uint8_t>;
    static void put32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }
    static void put16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); }
    static std::uint32_t get32(const Bytes& b, std::size_t at) {
        std::uint32_t v = 0;
        if (at + 4 <= b.size())
            std::memcpy(&v, &b[at], 4);
        return v;
    }
    static std::uint16_t get16(const Bytes& b, std::size_t at) {
        std::uint16_t v = 0;
        if (at + 2 <= b.size())
            std::memcpy(&v, &b[at], 2);
        return v;
    }

    // Waits for readable data, giving up when the server is told to stop.
    bool wait(int fd) {
        while (!port_.stopping()) {
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r > 0)
                return true;
            if (r < 0)
                return false;
        }
        return false;
    }
    bool readAll(int fd, std::uint8_t* to, std::size_t n) {
        for (std::size_t got = 0; got < n;) {
            if (!wait(fd))
                return false;
            const ssize_t r = ::read(fd, to + got, n - got);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    bool send(int fd, const Bytes& b) {
        return ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
    }

    void serve() {
        while (!port_.stopping()) {
            if (!wait(port_.listener()))
                return;
            const int client = ::accept4(port_.listener(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++connections_;
            talk(client);
            ::close(client);
        }
    }

    // A reply of 32 bytes and `extra` more, to request `sequence`.
    static Bytes reply(std::uint16_t sequence, std::size_t extra, std::uint8_t data = 0) {
        Bytes r(32 + (extra + 3) / 4 * 4, 0);
        r[0] = 1;
        r[1] = data;
        put16(r, 2, sequence);
        put32(r, 4, static_cast<std::uint32_t>((r.size() - 32) / 4));
        return r;
    }

    Bytes setup() const {
        // The fixed part (40 bytes with the header), a vendor name of 4 bytes, one pixmap format,
        // one screen of 40 bytes without depths.
        Bytes s(8 + 32 + 4 + 8 + 40, 0);
        s[0] = 1; // success
        put16(s, 2, 11);
        put32(s, 12, 0x00200000); // resource id base
        put32(s, 16, 0x001FFFFF); // and mask
        put16(s, 24, 4);          // vendor length
        put16(s, 26, 0xFFFF);     // maximum request length
        s[28] = 1;                // screens
        s[29] = 1;                // pixmap formats
        s[34] = 8;                // bitmap scanline unit
        s[35] = 32;               // and pad
        s[36] = 8;                // min keycode
        s[37] = 255;              // max keycode
        std::memcpy(&s[40], "fake", 4);
        s[44] = 24; // the format: depth, bits per pixel, scanline pad
        s[45] = 32;
        s[46] = 32;
        const std::size_t screen = 52;
        put32(s, screen, Root);
        put16(s, screen + 20, 640);
        put16(s, screen + 22, 480);
        s[screen + 38] = 24;
        if (lie_ == Lie::SetupScreen)
            s.resize(screen + 8); // the screen's bytes cut short, its count kept
        put16(s, 6, static_cast<std::uint16_t>((s.size() - 8) / 4));
        return s;
    }

    void talk(int fd) {
        std::uint8_t head[12];
        if (!readAll(fd, head, sizeof head))
            return;
        const std::size_t authName = get16(Bytes(head, head + 12), 6);
        const std::size_t authData = get16(Bytes(head, head + 12), 8);
        Bytes auth((authName + 3) / 4 * 4 + (authData + 3) / 4 * 4);
        if (!readAll(fd, auth.data(), auth.size()) || !send(fd, setup()))
            return;
        std::uint16_t sequence = 0;
        std::vector<std::string> atoms; // atom 300 + i is the i-th name asked for
        for (;;) {
            Bytes request(4);
            if (!readAll(fd, request.data(), 4))
                return;
            const std::size_t length = std::size_t{get16(request, 2)} * 4;
            if (length < 4)
                return;
            request.resize(length);
            if (!readAll(fd, request.data() + 4, length - 4))
                return;
            ++sequence;
            Bytes r = answer(request, sequence, atoms);
            if (r.empty())
                continue;
            ++replies_;
            if (!send(fd, r))
                return;
        }
    }

    std::uint32_t atom(std::vector<std::string>& atoms, const std::string& name) const {
        for (std::size_t i = 0; i < atoms.size(); ++i)
            if (atoms[i] == name)
                return static_cast<std::uint32_t>(300 + i);
        return 0;
    }

    // A GetProperty reply with these items, the count lying when asked to.
    static Bytes property(std::uint16_t sequence, std::uint32_t type, std::uint8_t format,
                          const void* items, std::uint32_t count, bool lie) {
        const std::size_t bytes = std::size_t{count} * (format / 8);
        Bytes r = reply(sequence, bytes, format);
        put32(r, 8, type);
        put32(r, 16, lie ? count + 4000 : count);
        if (bytes > 0)
            std::memcpy(&r[32], items, bytes);
        return r;
    }

    Bytes answer(const Bytes& q, std::uint16_t sequence, std::vector<std::string>& atoms) {
        constexpr std::uint8_t ResOpcode = 140;
        switch (q[0]) {
        case 16: { // InternAtom
            const std::size_t n = get16(q, 4);
            atoms.emplace_back(reinterpret_cast<const char*>(&q[8]), std::min(n, q.size() - 8));
            Bytes r = reply(sequence, 0);
            put32(r, 8, static_cast<std::uint32_t>(300 + atoms.size() - 1));
            return r;
        }
        case 98: { // QueryExtension
            const std::size_t n = get16(q, 4);
            const std::string name(reinterpret_cast<const char*>(&q[8]), std::min(n, q.size() - 8));
            Bytes r = reply(sequence, 0);
            if (resource_ && name == "X-Resource") {
                r[8] = 1;
                r[9] = ResOpcode;
            }
            return r;
        }
        case 20: { // GetProperty
            const std::uint32_t window = get32(q, 4), prop = get32(q, 8);
            if (window == Root && clientList_ && prop == atom(atoms, "_NET_CLIENT_LIST"))
                return property(sequence, 33 /* WINDOW */, 32, &Window, 1,
                                lie_ == Lie::ClientListLength);
            if (window == Window &&
                (prop == atom(atoms, "_NET_WM_NAME") || prop == 39 /* WM_NAME */))
                return property(sequence, prop == 39 ? 31 : atom(atoms, "UTF8_STRING"), 8, "TKS", 3,
                                lie_ == Lie::TitleLength);
            if (window == Window && prop == atom(atoms, "_NET_WM_PID"))
                return property(sequence, 6 /* CARDINAL */, 32, &pid_, 1, lie_ == Lie::PidLength);
            return property(sequence, 0, 0, nullptr, 0, false); // no such property
        }
        case 15: { // QueryTree
            Bytes r = reply(sequence, 4);
            put32(r, 8, Root);
            put16(r, 16, lie_ == Lie::TreeChildren ? 60000 : 1);
            put32(r, 32, Window);
            return r;
        }
        case ResOpcode: {
            if (q[1] != 4) // QueryClientIds only
                return {};
            // One id: the client and mask asked about, the value's length in bytes, the pid.
            Bytes r = reply(sequence, 16);
            put32(r, 8, lie_ == Lie::ResIdCount ? 5000 : 1);
            put32(r, 32, 0x00200000);
            put32(r, 36, 2); // XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID
            put32(r, 40, lie_ == Lie::ResIdLength ? 1u << 20 : 4);
            put32(r, 44, pid_);
            return r;
        }
        default:
            return {};
        }
    }

    Lie lie_;
    std::uint32_t pid_;
    bool resource_, clientList_;
    std::string display_;
    std::atomic<int> connections_{0}, replies_{0};
    LoopbackDisplay port_{150, 400}; // last: its thread ends before the rest goes
};

} // namespace velmor::test

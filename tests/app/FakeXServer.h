#pragma once
// An X server that is no X server: it listens on a loopback TCP port as display N would
// (6000 + N), writes down the authority (name and data) every client sends in its connection
// set-up, and turns every client away. A client that reads an authority file sends its cookie
// here, so the test sees exactly which cookies reached the address.

#include "support/LoopbackDisplay.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmor::test {

class FakeXServer {
public:
    using Authority = QPair<QByteArray, QByteArray>; // name, data

    FakeXServer() {
        port_.serve([this] { serve(); });
    }

    // The display number, -1 when no port was free.
    int display() const { return port_.number(); }
    QByteArray name() const { return "localhost:" + QByteArray::number(display()); }
    QList<Authority> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    static bool ReadAll(int fd, char* to, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1)
                return false;
            const ssize_t r = ::read(fd, to + got, n - got);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    void serve() {
        while (!port_.stopping()) {
            pollfd p{port_.listener(), POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const int client = ::accept4(port_.listener(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char head[12];
            if (ReadAll(client, head, sizeof head)) {
                const bool little = head[0] == 'l';
                auto card16 = [&](int at) {
                    const auto a = static_cast<unsigned char>(head[at]),
                               b = static_cast<unsigned char>(head[at + 1]);
                    return little ? a | (b << 8) : (a << 8) | b;
                };
                const int nameLength = card16(6), dataLength = card16(8);
                const auto padded = [](int n) { return (n + 3) & ~3; };
                QByteArray rest(padded(nameLength) + padded(dataLength), '\0');
                if (ReadAll(client, rest.data(), static_cast<std::size_t>(rest.size()))) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    seen_.append({rest.left(nameLength), rest.mid(padded(nameLength), dataLength)});
                }
                // Failed, with no reason (the client library would print one).
                const char major = little ? 11 : 0, major2 = little ? 0 : 11;
                const char reply[8] = {0, 0, major, major2, 0, 0, 0, 0};
                (void)!::write(client, reply, sizeof reply);
            }
            ::close(client);
        }
    }

    mutable std::mutex mutex_;
    QList<Authority> seen_;
    LoopbackDisplay port_{40, 100}; // last: its thread ends before the rest goes
};

} // namespace velmor::test

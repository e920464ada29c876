#pragma once
// Where an X client looks for display N on this machine's loopback address (TCP port 6000 + N),
// taken by a test: the first free display of a range, and a thread serving it until the end of
// the scope. The ground of the tests' fake X servers; each brings its own way of serving.

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmor::test {

class LoopbackDisplay {
public:
    // The first display in [first, last) whose port can be had; none (number() -1) otherwise.
    LoopbackDisplay(int first, int last) {
        for (int n = first; n < last && number_ < 0; ++n) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, 16) == 0) {
                listener_ = fd;
                number_ = n;
            } else {
                ::close(fd);
            }
        }
    }
    // The owner's members that serve() uses are gone after it: it is declared last, so the
    // thread ends first.
    ~LoopbackDisplay() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    LoopbackDisplay(const LoopbackDisplay&) = delete;
    LoopbackDisplay& operator=(const LoopbackDisplay&) = delete;

    // Serves the listener on a thread of its own, when a display was had.
    void serve(std::function<void()> loop) {
        if (listener_ >= 0)
            thread_ = std::thread(std::move(loop));
    }
    int number() const { return number_; }
    int listener() const { return listener_; }
    // Whether the scope is ending: a serving loop ends then.
    bool stopping() const { return stopping_; }

private:
    int listener_ = -1;
    int number_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace velmor::test

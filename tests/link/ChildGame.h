#pragma once
// A forked child of the test with the game's three regions mapped at their fixed addresses and a
// known money value: a process that looks like the game to the link, optionally running as
// another user. Its memory is looked at from outside with process_vm_readv, never through the
// code under test.

#include "link/MemoryLayout.h"

#include <array>
#include <cstdint>
#include <csignal>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velmor::test {

class ChildGame {
public:
    static constexpr std::uintptr_t Base = 0x756000;
    static constexpr std::size_t Size = 0x29000;
    static constexpr std::uint16_t SeededMoney = 1234;

    // uid: the user the child runs as (-1: the test's own); heldUid, when given, the user whose
    // rights it keeps in its effective and saved ids, as a set-user-id program does. Ready once
    // the constructor returns, unless ok() is false.
    explicit ChildGame(int uid = -1, int heldUid = -1) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            void* const got = ::mmap(reinterpret_cast<void*>(Base), Size, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (got != reinterpret_cast<void*>(Base))
                ::_exit(3);
            auto* bytes = static_cast<std::uint8_t*>(got);
            for (std::size_t i = 0; i < Size; ++i)
                bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
            bytes[mdlvr::layout::Money - Base] = SeededMoney & 0xFF;
            bytes[mdlvr::layout::Money - Base + 1] = SeededMoney >> 8;
            if (uid >= 0 && heldUid >= 0 &&
                (::setgid(static_cast<gid_t>(uid)) != 0 ||
                 ::setresuid(static_cast<uid_t>(uid), static_cast<uid_t>(heldUid),
                             static_cast<uid_t>(heldUid)) != 0))
                ::_exit(4);
            if (uid >= 0 && heldUid < 0 &&
                (::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(static_cast<uid_t>(uid)) != 0))
                ::_exit(4);
            const char ok = 'r';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(5);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char got = 0;
        ok_ = pid_ > 0 && ::read(ready[0], &got, 1) == 1 && got == 'r';
        ::close(ready[0]);
    }
    ~ChildGame() { end(); }
    ChildGame(const ChildGame&) = delete;
    ChildGame& operator=(const ChildGame&) = delete;

    bool ok() const { return ok_; }
    pid_t pid() const { return pid_; }

    // Kills and reaps the child.
    void end() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
        ok_ = false;
    }

    // All of the child's mapped bytes, read from outside; empty when they could not be read.
    std::vector<std::uint8_t> memory() const {
        std::vector<std::uint8_t> out(Size);
        iovec local{out.data(), out.size()};
        iovec remote{reinterpret_cast<void*>(Base), Size};
        if (::process_vm_readv(pid_, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(Size))
            out.clear();
        return out;
    }
    std::uint16_t money() const {
        const std::vector<std::uint8_t> m = memory();
        return m.empty() ? 0
                         : static_cast<std::uint16_t>(m[mdlvr::layout::Money - Base] |
                                                      m[mdlvr::layout::Money - Base + 1] << 8);
    }

private:
    pid_t pid_ = -1;
    bool ok_ = false;
};

} // namespace velmor::test

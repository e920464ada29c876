#pragma once
// A forked child of the test with the game's three regions mapped at their fixed addresses and a
// known money value: a process that looks like the game to the link, optionally running as
// another user. Its memory is looked at from outside with process_vm_readv, never through the
// code under test.

#include "link/MemoryLayout.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

    // The rights the child runs with. uid: the user it runs as (-1: the test's own, and then
    // nothing below applies); heldUid / heldGid, when given, the user or group whose rights it
    // keeps in its effective and saved ids, as a set-user-id or set-group-id program does;
    // keepCapabilities: it keeps root's permitted capabilities, as a program with a file
    // capability has some; dumpable: as a program started normally by its user is.
    // userNamespace: OwnMappedRoot, the child makes a user namespace of its own once it runs
    // as its user and maps itself as root there (as unshare -r does: every capability inside);
    // MadeByRoot, root makes the namespace, maps the user's ids into it, and the child then
    // runs as that user there, without capabilities (it has the user's uid, and the user
    // cannot trace it).
    enum class Namespace { None, OwnMappedRoot, MadeByRoot };
    struct Rights {
        int uid = -1;
        int heldUid = -1;
        int heldGid = -1;
        bool keepCapabilities = false;
        bool dumpable = true;
        Namespace userNamespace = Namespace::None;
    };

    explicit ChildGame(int uid = -1, int heldUid = -1) : ChildGame(Rights{uid, heldUid}) {}
    // Ready once the constructor returns, unless ok() is false. With execPath, the child waits
    // for execRequested() and then executes that program, its standard streams on pipes the
    // test holds (execLine, tellExec).
    explicit ChildGame(Rights rights, const char* execPath = nullptr) {
        int ready[2], go[2], in[2], out[2], unshared[2], mapped[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0 || ::pipe(in) != 0 || ::pipe(out) != 0 ||
            ::pipe(unshared) != 0 || ::pipe(mapped) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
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
            if (rights.userNamespace == Namespace::MadeByRoot) {
                char byte = 'u';
                if (::unshare(CLONE_NEWUSER) != 0 || ::write(unshared[1], &byte, 1) != 1 ||
                    ::read(mapped[0], &byte, 1) != 1)
                    ::_exit(7);
            }
            if (rights.uid >= 0) {
                const auto uid = static_cast<uid_t>(rights.uid);
                const auto heldUid = rights.heldUid >= 0 ? static_cast<uid_t>(rights.heldUid) : uid;
                const auto gid = static_cast<gid_t>(rights.uid);
                const auto heldGid = rights.heldGid >= 0 ? static_cast<gid_t>(rights.heldGid) : gid;
                if ((rights.keepCapabilities && ::prctl(PR_SET_KEEPCAPS, 1) != 0) ||
                    ::setgroups(0, nullptr) != 0 || ::setresgid(gid, heldGid, heldGid) != 0 ||
                    ::setresuid(uid, heldUid, heldUid) != 0)
                    ::_exit(4);
                // Changing ids from root makes a process undumpable; a game its user started
                // is dumpable.
                if (rights.dumpable && ::prctl(PR_SET_DUMPABLE, 1) != 0)
                    ::_exit(4);
            }
            if (rights.userNamespace == Namespace::MadeByRoot) {
                // Ids changed inside a namespace keep its capabilities: drop them all.
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct none[2] = {};
                if (::syscall(SYS_capset, &header, none) != 0 || ::prctl(PR_SET_DUMPABLE, 1) != 0)
                    ::_exit(7);
            }
            if (rights.userNamespace == Namespace::OwnMappedRoot) {
                const std::string uid = "0 " + std::to_string(::geteuid()) + " 1\n";
                const std::string gid = "0 " + std::to_string(::getegid()) + " 1\n";
                if (::unshare(CLONE_NEWUSER) != 0 || !WriteFile("/proc/self/setgroups", "deny") ||
                    !WriteFile("/proc/self/uid_map", uid) || !WriteFile("/proc/self/gid_map", gid))
                    ::_exit(8);
            }
            if (!rights.dumpable && ::prctl(PR_SET_DUMPABLE, 0) != 0)
                ::_exit(4);
            const char ok = 'r';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(5);
            if (execPath) {
                char byte = 0;
                if (::read(go[0], &byte, 1) != 1)
                    ::_exit(6);
                ::dup2(in[0], 0);
                ::dup2(out[1], 1);
                ::execl(execPath, execPath, static_cast<char*>(nullptr));
                ::_exit(127);
            }
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        ::close(go[0]);
        ::close(unshared[1]);
        ::close(mapped[0]);
        if (pid_ > 0 && rights.userNamespace == Namespace::MadeByRoot) {
            // The user's ids, and only those, mapped to themselves in root's new namespace.
            const std::string dir = "/proc/" + std::to_string(pid_) + "/";
            const std::string uid =
                std::to_string(rights.uid) + " " + std::to_string(rights.uid) + " 1\n";
            char byte = 0;
            const bool made = ::read(unshared[0], &byte, 1) == 1 &&
                              WriteFile(dir + "uid_map", uid) && WriteFile(dir + "gid_map", uid) &&
                              ::write(mapped[1], &byte, 1) == 1;
            if (!made)
                ::kill(pid_, SIGKILL);
        }
        ::close(unshared[0]);
        ::close(mapped[1]);
        ::close(in[0]);
        ::close(out[1]);
        go_ = go[1];
        execIn_ = in[1];
        execOut_ = out[0];
        char got = 0;
        ok_ = pid_ > 0 && ::read(ready[0], &got, 1) == 1 && got == 'r';
        ::close(ready[0]);
    }
    ~ChildGame() {
        end();
        for (int fd : {go_, execIn_, execOut_})
            if (fd >= 0)
                ::close(fd);
    }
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
    // Lets the child execute its program.
    void execRequested() {
        const char byte = 'x';
        if (::write(go_, &byte, 1) != 1)
            ok_ = false;
    }
    // A line the executed program wrote, without its newline; empty at its end.
    std::string execLine() {
        std::string line;
        char c = 0;
        while (::read(execOut_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void tellExec(const std::string& line) {
        const std::string out = line + "\n";
        if (::write(execIn_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            ok_ = false;
    }

    std::uint16_t money() const {
        const std::vector<std::uint8_t> m = memory();
        return m.empty() ? 0
                         : static_cast<std::uint16_t>(m[mdlvr::layout::Money - Base] |
                                                      m[mdlvr::layout::Money - Base + 1] << 8);
    }

private:
    static bool WriteFile(const std::string& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return ok;
    }
    pid_t pid_ = -1;
    bool ok_ = false;
    int go_ = -1, execIn_ = -1, execOut_ = -1;
};

} // namespace velmor::test

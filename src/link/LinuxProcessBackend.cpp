#include "LinuxProcessBackend.h"

#include "MemoryLayout.h"
#include "OwnerCheck.h"
#include "ProcessCredentials.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace mdlvr {

namespace {

int PidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Causes of refusal that are no errno, for reporting each once.
constexpr int OtherUserCause = -1;
constexpr int OtherGroupCause = -2;
constexpr int CapabilityCause = -3;
constexpr int UndumpableCause = -4;
constexpr int OtherNamespaceCause = -5;

// A pidfd becomes readable once its process has ended.
bool Ended(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

} // namespace

LinuxProcessBackend::LinuxProcessBackend() : LinuxProcessBackend(Diagnostics{}) {}

LinuxProcessBackend::LinuxProcessBackend(Diagnostics diagnostics, std::string display)
    : LinuxProcessBackend(std::move(diagnostics), std::move(display), InvokingLinkUser()) {}

LinuxProcessBackend::LinuxProcessBackend(Diagnostics diagnostics, std::string display,
                                         LinkUser user)
    : windows_(std::move(display)), diagnostics_(std::move(diagnostics)), user_(user) {}

LinuxProcessBackend::~LinuxProcessBackend() {
    while (!open_.empty())
        CloseProcess(open_.begin()->first);
}

std::vector<std::uint32_t> LinuxProcessBackend::FindWindowProcesses(std::string_view title) {
    pending_.clear();
    return windows_.find(title);
}

void LinuxProcessBackend::ExplainRefusal(std::uint32_t pid) {
    const auto it = pending_.find(pid);
    if (it == pending_.end())
        return;
    report(it->second.cause, it->second.what);
    pending_.erase(it);
}

void LinuxProcessBackend::report(int cause, RefusedProcess what) {
    what.userUid = user_.uid;
    what.userGid = user_.gid;
    if (diagnostics_ && reported_.insert(cause).second)
        diagnostics_(what);
}

ProcessHandle LinuxProcessBackend::OpenProcess(std::uint32_t pid) {
    refusal_ = OpenRefusal::None;
    if (pid == 0 || pid > 0x7FFFFFFF)
        return 0;
    const pid_t p = static_cast<pid_t>(pid);
    const int pidfd = PidfdOpen(p);
    if (pidfd < 0)
        return 0;
    ProcessMemory memory;
    using R = RefusedProcess;
    // A process that ended meanwhile (gone between the lookup and the open, or while it was
    // judged) is no refusal but a missing game: nothing is said about it.
    auto refuse = [&](OpenRefusal why, int cause, RefusedProcess what) -> ProcessHandle {
        if (why != OpenRefusal::None && !Ended(pidfd)) {
            refusal_ = why;
            what.pid = pid;
            // Said only when the link finds no window that opens (ExplainRefusal). Opens
            // without lookups in between (a caller of its own) keep a few.
            if (pending_.size() >= 16)
                pending_.clear();
            pending_[pid] = {cause, what};
        }
        memory.close();
        ::close(pidfd);
        return 0;
    };
    auto systemError = [](int error) {
        R what;
        what.error = error;
        return what;
    };
    // Whose rights the process holds, read while the pidfd holds the pid. Nothing is said when
    // it passes; else the refusal is made and false returned.
    auto judge = [&]() -> bool {
        struct stat entry {};
        const std::optional<ProcessCredentials> c = ReadProcessCredentials(p, &entry);
        const int error = errno;
        if (!c) {
            refuse(error == ENOENT || error == ESRCH ? OpenRefusal::None
                                                     : OpenRefusal::AccessDenied,
                   error, systemError(error));
            return false;
        }
        // A namespace the user may not even look at (the kernel's own tracing check refused
        // it) is judged as the user's own for a refusal that names a cause; otherwise that
        // refusal is the system's.
        const std::optional<UserNamespace> where = ReadUserNamespace(p);
        const int nsError = where ? 0 : errno;
        if (!where && nsError != EACCES && nsError != EPERM) {
            refuse(nsError == ENOENT || nsError == ESRCH ? OpenRefusal::None
                                                         : OpenRefusal::AccessDenied,
                   nsError, systemError(nsError));
            return false;
        }
        switch (const OwnerVerdict v = CheckOwner(*c, user_, where.value_or(UserNamespace{}));
                v.kind) {
        case OwnerVerdict::OtherUser:
            refuse(OpenRefusal::OtherUser, OtherUserCause, {R::OtherUser, 0, 0, v.id});
            return false;
        case OwnerVerdict::OtherGroup:
            refuse(OpenRefusal::OtherUser, OtherGroupCause, {R::OtherGroup, 0, 0, v.id});
            return false;
        case OwnerVerdict::Capabilities:
            refuse(OpenRefusal::AccessDenied, CapabilityCause,
                   {R::Capabilities, 0, 0, 0, c->capPermitted | c->capEffective});
            return false;
        case OwnerVerdict::OtherNamespace:
            refuse(OpenRefusal::OtherUser, OtherNamespaceCause, {R::OtherNamespace, 0, 0, v.id});
            return false;
        case OwnerVerdict::Allowed:
            break;
        }
        if (entry.st_uid != c->uids[1] || entry.st_gid != c->gids[1]) {
            refuse(OpenRefusal::AccessDenied, UndumpableCause, {R::Undumpable});
            return false;
        }
        if (!where) {
            refuse(OpenRefusal::AccessDenied, nsError, systemError(nsError));
            return false;
        }
        return true;
    };
    // The memory file is bound to the image the process runs when it is opened, and nothing is
    // read or written through it before the judgement that follows. An exec that replaced the
    // image before the open has also replaced the credentials (the kernel switches both under
    // one lock), so the judgement refuses a set-user-id program that slipped in; one after the
    // open leaves the file bound to an image that is gone.
    if (!memory.open(p)) {
        const int error = errno;
        // The system's refusal; a cause of the process's own is named first.
        if (!judge())
            return 0;
        return refuse(error == ENOENT || error == ESRCH ? OpenRefusal::None
                                                        : OpenRefusal::AccessDenied,
                      error, systemError(error));
    }
    if (!judge())
        return 0;
    // The game keeps its data in three regions: a process without all of them mapped, or
    // whose party block cannot be read, is not the game and is not attached.
    // One operation: the mappings that hold the regions are asked about once.
    std::uint8_t probe[layout::PartyRegion.last - layout::PartyRegion.first + 1];
    bool regions = false;
    {
        const ProcessMemory::Operation operation(memory);
        regions = memory.mapped(layout::InventoryRegion.first,
                                layout::InventoryRegion.last - layout::InventoryRegion.first + 1) &&
                  memory.mapped(layout::CharacterRegion.first,
                                layout::CharacterRegion.last - layout::CharacterRegion.first + 1) &&
                  memory.read(layout::PartyBlock, probe, sizeof probe);
    }
    if (!regions) {
        const int error = memory.error();
        if (error == ESRCH)
            return refuse(OpenRefusal::None, ESRCH, {});
        const bool denied = error == EPERM || error == EACCES;
        return refuse(denied ? OpenRefusal::AccessDenied : OpenRefusal::NotTheGame,
                      denied ? error : EFAULT, systemError(denied ? error : EFAULT));
    }
    if (Ended(pidfd))
        return refuse(OpenRefusal::None, ESRCH, {});
    const ProcessHandle h = next_++;
    open_[h] = Process{pidfd, std::move(memory), p};
    return h;
}

bool LinuxProcessBackend::ReadMemory(ProcessHandle h, std::uint32_t address, void* buffer,
                                     std::size_t n) {
    // An image that ended or executed another program is gone from the memory file itself (it
    // gives no byte then), so nothing else is asked; bytes read just before an end were the
    // game's.
    const auto it = open_.find(h);
    if (it == open_.end() || n == 0)
        return false;
    return it->second.memory.read(address, buffer, n);
}

bool LinuxProcessBackend::WriteMemory(ProcessHandle h, std::uint32_t address, const void* buffer,
                                      std::size_t n) {
    const MemoryWrite one{address, buffer, n};
    bool written = false;
    return WriteMemoryMany(h, {&one, 1}, {&written, 1}) == 1;
}

std::size_t LinuxProcessBackend::WriteMemoryMany(ProcessHandle h,
                                                 std::span<const MemoryWrite> writes,
                                                 std::span<bool> written) {
    const std::size_t count = std::min(writes.size(), written.size());
    std::fill(written.begin(), written.end(), false);
    const auto it = open_.find(h);
    if (it == open_.end())
        return 0;
    Process& process = it->second;
    std::size_t put = 0;
    {
        const ProcessMemory::Operation operation(process.memory);
        for (std::size_t i = 0; i < count; ++i) {
            const MemoryWrite& w = writes[i];
            if (w.n == 0)
                continue;
            if (beforeWrite_)
                beforeWrite_();
            written[i] = process.memory.write(w.address, w.bytes, w.n);
            if (afterWrite_)
                afterWrite_();
            put += written[i];
            // The image is gone: no later write of the batch can reach it.
            if (!written[i] && process.memory.error() == ESRCH)
                break;
        }
    }
    // A process that ended during the batch took its bytes with it: none reached the game.
    // The memory file fails by itself after an end or an exec, so the pidfd is asked once,
    // after the last write.
    if (put > 0 && Ended(process.pidfd)) {
        std::fill(written.begin(), written.end(), false);
        put = 0;
    }
    return put;
}

void LinuxProcessBackend::CloseProcess(ProcessHandle h) {
    const auto it = open_.find(h);
    if (it == open_.end())
        return;
    ::close(it->second.pidfd);
    open_.erase(it);
}

} // namespace mdlvr

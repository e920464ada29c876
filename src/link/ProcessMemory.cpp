#include "ProcessMemory.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace mdlvr {

namespace {

// The maps file's query of the mapping at an address (Linux 6.11 and later), as the kernel's
// uapi header defines it; older headers do not have it.
struct MapsQuery {
    std::uint64_t size = sizeof(MapsQuery);
    std::uint64_t queryFlags = 0;
    std::uint64_t queryAddress = 0;
    std::uint64_t start = 0, end = 0; // the mapping that covers the address
    std::uint64_t flags = 0;          // its protection
    std::uint64_t pageSize = 0, offset = 0, inode = 0;
    std::uint32_t devMajor = 0, devMinor = 0;
    std::uint32_t nameSize = 0, buildIdSize = 0; // no name, no build id asked for
    std::uint64_t nameAddress = 0, buildIdAddress = 0;
};
constexpr unsigned long MapsQueryRequest = _IOWR('f', 17, MapsQuery);
constexpr std::uint64_t MapReadable = 0x01, MapWritable = 0x02;

} // namespace

ProcessMemory::ProcessMemory(ProcessMemory&& other) noexcept
    : mem_(std::exchange(other.mem_, -1)), maps_(std::exchange(other.maps_, -1)),
      error_(other.error_), lookups_(other.lookups_), queryable_(other.queryable_) {}

ProcessMemory& ProcessMemory::operator=(ProcessMemory&& other) noexcept {
    if (this != &other) {
        close();
        mem_ = std::exchange(other.mem_, -1);
        maps_ = std::exchange(other.maps_, -1);
        error_ = other.error_;
        lookups_ = other.lookups_;
        queryable_ = other.queryable_;
        known_.clear();
    }
    return *this;
}

bool ProcessMemory::open(pid_t pid) {
    close();
    const std::string dir = "/proc/" + std::to_string(pid);
    mem_ = ::open((dir + "/mem").c_str(), O_RDWR | O_CLOEXEC);
    if (mem_ < 0)
        return false;
    maps_ = ::open((dir + "/maps").c_str(), O_RDONLY | O_CLOEXEC);
    if (maps_ < 0) {
        const int error = errno;
        close();
        errno = error;
        return false;
    }
    return true;
}

void ProcessMemory::close() {
    if (mem_ >= 0)
        ::close(mem_);
    if (maps_ >= 0)
        ::close(maps_);
    mem_ = maps_ = -1;
    known_.clear();
}

ProcessMemory::Operation::Operation(ProcessMemory& memory) : memory_(memory) {
    memory_.known_.clear();
    memory_.inOperation_ = true;
}

ProcessMemory::Operation::~Operation() {
    memory_.inOperation_ = false;
    memory_.known_.clear();
}

void ProcessMemory::remember(const Mapping& m, bool found) {
    // The mappings passed on the way through the text are kept only up to a bound (the game's
    // regions lie among the first few), the one an access asked about always.
    if (inOperation_ && (found || known_.size() < 64))
        known_.push_back(m);
}

// The kernel's answer for the mapping that covers an address: one call, no text to write and
// read. A kernel without the query answers ENOTTY, and the text is read instead.
ProcessMemory::Found ProcessMemory::query(std::uint64_t address, Mapping& out) {
    MapsQuery q;
    q.queryAddress = address;
    ++lookups_;
    if (::ioctl(maps_, MapsQueryRequest, &q) != 0) {
        if (errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP) {
            queryable_ = false;
            return readText(address, out);
        }
        return errno == ESRCH ? Found::Gone : Found::No; // ENOENT: nothing mapped there
    }
    out = {q.start, q.end, (q.flags & MapReadable) != 0, (q.flags & MapWritable) != 0};
    remember(out, true);
    return Found::Yes;
}

// The maps file is sorted by address and read from its start each time (the kernel writes it
// afresh for every read), in small pieces and only as far as the address: the game's regions
// lie low, among the first lines, and the rest (names of libraries included) would cost several
// times the access it guards. The lines passed on the way are kept for the operation.
ProcessMemory::Found ProcessMemory::readText(std::uint64_t address, Mapping& out) {
    char buffer[512];
    std::string pending;
    off_t offset = 0;
    ++lookups_;
    for (;;) {
        const ssize_t got = ::pread(maps_, buffer, sizeof buffer, offset);
        if (got <= 0)
            // No mapping at all: the image is gone (the process ended or executed another
            // program). Else the end of the file.
            return offset == 0 ? Found::Gone : Found::No;
        offset += got;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t start = 0, eol;
        while ((eol = pending.find('\n', start)) != std::string::npos) {
            unsigned long long from = 0, to = 0;
            char perms[5] = {};
            const std::string line = pending.substr(start, eol - start);
            start = eol + 1;
            if (std::sscanf(line.c_str(), "%llx-%llx %4s", &from, &to, perms) != 3 ||
                from > address)
                return Found::No; // unreadable, or a gap where the address lies
            const Mapping m{from, to, perms[0] == 'r', perms[1] == 'w'};
            remember(m, to > address);
            if (to > address) {
                out = m;
                return Found::Yes;
            }
        }
        pending.erase(0, start);
    }
}

ProcessMemory::Found ProcessMemory::find(std::uint64_t address, Mapping& out) {
    for (const Mapping& m : known_)
        if (m.start <= address && address < m.end) {
            out = m;
            return Found::Yes;
        }
    return queryable_ ? query(address, out) : readText(address, out);
}

bool ProcessMemory::allows(std::uint64_t address, std::size_t n, Need need) {
    if (maps_ < 0 || n == 0)
        return false;
    const std::uint64_t last = address + (n - 1);
    if (last < address)
        return false;
    // Mapping by mapping from the first byte to the last: a range may span several.
    for (std::uint64_t next = address; next <= last;) {
        Mapping m;
        const Found found = find(next, m);
        if (found == Found::Gone)
            error_ = ESRCH;
        if (found != Found::Yes)
            return false;
        const bool ok = need == Need::Mapped || (need == Need::Readable && m.readable) ||
                        (need == Need::Writable && m.writable);
        if (!ok || m.end <= next)
            return false;
        next = m.end;
    }
    return true;
}

bool ProcessMemory::mapped(std::uint64_t address, std::size_t n) {
    error_ = EFAULT;
    return allows(address, n, Need::Mapped);
}

bool ProcessMemory::read(std::uint64_t address, void* buffer, std::size_t n) {
    error_ = EFAULT;
    if (mem_ < 0 || n == 0 || !allows(address, n, Need::Readable))
        return false;
    const ssize_t got = ::pread(mem_, buffer, n, static_cast<off_t>(address));
    error_ = got < 0 ? errno : got == 0 ? ESRCH : EFAULT;
    return got == static_cast<ssize_t>(n);
}

bool ProcessMemory::write(std::uint64_t address, const void* buffer, std::size_t n) {
    error_ = EFAULT;
    if (mem_ < 0 || n == 0 || !allows(address, n, Need::Writable))
        return false;
    const ssize_t put = ::pwrite(mem_, buffer, n, static_cast<off_t>(address));
    error_ = put < 0 ? errno : put == 0 ? ESRCH : EFAULT;
    return put == static_cast<ssize_t>(n);
}

} // namespace mdlvr

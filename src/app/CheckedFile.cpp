/*
 * Finds files that sit beside the running program, opens them so that the opened file is the one
 * that was checked, and executes them. ThisProgram gives the program's path and owner,
 * BesideProgram turns that path and a relative one into an absolute name, and OpenCheckedFile
 * walks that name and returns a descriptor for ExecuteChecked. The owner read at the start is the
 * one user besides root whom the walk accepts. Failures in the walk come back as -1 with a
 * sentence in why.
 */
#include "CheckedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mdlvr {

namespace {

bool OwnersOnly(const struct stat& st, uid_t owner) {
    return st.st_uid == 0 || st.st_uid == owner;
}

// Empty parts are dropped, so "/usr//bin/" gives "usr" and "bin". The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> Parts(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return parts;
}

} // namespace

OwnProgram ThisProgram() {
    OwnProgram self;
    char path[4096];
    // readlink writes no terminating null, so the path is built from the returned length n. Both
    // calls must succeed, otherwise path stays empty and owner stays 0.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    struct stat st {};
    if (n > 0 && ::stat("/proc/self/exe", &st) == 0) {
        self.path.assign(path, static_cast<std::size_t>(n));
        self.owner = st.st_uid;
    }
    return self;
}

std::string BesideProgram(const std::string& program, std::string_view relative) {
    std::vector<std::string_view> parts = Parts(program);
    if (!parts.empty())
        parts.pop_back(); // the program's own name
    // From "/opt/a/bin/prog" the folder parts are opt, a, bin; "../lib/x" drops bin and adds lib
    // and x, giving "/opt/a/lib/x". A ".." at the root changes nothing.
    for (const std::string_view part : Parts(relative)) {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
    }
    std::string path;
    for (const std::string_view part : parts)
        path.append("/").append(part);
    return path.empty() ? "/" : path;
}

int OpenCheckedFile(const std::string& path, uid_t owner, std::string& why) {
    const std::vector<std::string_view> parts = Parts(path);
    // The last test refuses a path of slashes alone, which names no file.
    if (path.empty() || path.front() != '/' || parts.empty()) {
        why = "'" + path + "' is no absolute file name";
        return -1;
    }
    std::string walked; // for the messages: the path up to the folder at hand
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (folder < 0 || ::fstat(folder, &st) != 0) {
        why = std::string("cannot open the root folder: ") + std::strerror(errno);
        if (folder >= 0)
            ::close(folder);
        return -1;
    }
    // folder is captured by reference, so this closes whichever descriptor the walk holds at that
    // moment.
    const auto othersMayChange = [&](const std::string& name) {
        why = name + " may be changed by others than root and the program's owner";
        ::close(folder);
        return -1;
    };
    // 022 is the write bit of group and others: a root folder of mode 0755 passes, 0775 is
    // refused, and 1777 passes because of its sticky bit.
    if (!OwnersOnly(st, owner) || ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0))
        return othersMayChange("/");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string name(parts[i]);
        walked += "/" + name;
        // The kernel would resolve ".." to another folder than the text in walked says, so callers
        // pass names already resolved, as BesideProgram returns them.
        if (name == "." || name == "..") {
            why = "'" + path + "' names a folder by . or ..";
            ::close(folder);
            return -1;
        }
        const bool last = i + 1 == parts.size();
        // O_PATH: nothing of the file is read or run by opening it (a FIFO does not block).
        // A symbolic link as the last part gives a descriptor of the link, refused below.
        const int next = ::openat(folder, name.c_str(),
                                  O_PATH | O_NOFOLLOW | O_CLOEXEC | (last ? 0 : O_DIRECTORY));
        // Saved before close, which may overwrite errno. The walk holds one descriptor at a time:
        // the parent is released once the entry below it has been opened.
        const int error = errno;
        ::close(folder);
        folder = next;
        if (folder < 0) {
            // With O_DIRECTORY and O_NOFOLLOW a symbolic link in the middle of the path fails with
            // ENOTDIR, as an ordinary file there does, hence one message for both.
            why = error == ENOENT ? walked + " is missing"
                  : error == ENOTDIR || error == ELOOP
                      ? walked + " is a symbolic link or no folder"
                      : "cannot open " + walked + ": " + std::strerror(error);
            return -1;
        }
        if (::fstat(folder, &st) != 0) {
            why = "cannot look at " + walked + ": " + std::strerror(errno);
            ::close(folder);
            return -1;
        }
        if (last) {
            if (!S_ISREG(st.st_mode)) {
                why =
                    walked + (S_ISLNK(st.st_mode) ? " is a symbolic link" : " is no regular file");
                ::close(folder);
                return -1;
            }
            // The sticky bit excuses nothing here: it protects a folder's entries, not a file's
            // content.
            if (!OwnersOnly(st, owner) || (st.st_mode & 022) != 0)
                return othersMayChange(walked);
        } else if (!OwnersOnly(st, owner) ||
                   ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0)) {
            // A sticky folder keeps each entry to its owner; its entries on the path are checked
            // as they come.
            return othersMayChange(walked);
        }
    }
    // Still open, and now the caller's to close or execute.
    return folder;
}

std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

void ExecuteChecked(int program, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment) {
    // The arrays point into argv and environment without copying, so both must stay unchanged
    // until the call. AT_EMPTY_PATH makes execveat run the file behind the descriptor, with no
    // name looked up again.
    const std::vector<char*> args = NullTerminated(argv), env = NullTerminated(environment);
    ::execveat(program, "", args.data(), env.data(), AT_EMPTY_PATH);
}

} // namespace mdlvr

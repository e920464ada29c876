#pragma once
// Linux: the programs and the module Velmor runs are found by descriptor. A file is opened by a
// walk from "/" that opens every folder relative to the one above without following a symbolic
// link, and every folder on the way and the file itself must be such that only root or the
// program's owner may change it; it is then executed or loaded through that descriptor, so no
// second look-up of its name can find another file. Whoever may change a folder on the path
// could otherwise put a program of theirs where Velmor looks, and under sudo root would run it.
// Plain C++: the launcher, which runs as root under sudo, uses it before anything else.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace mdlvr {

// The running program's own file as the system names it (/proc/self/exe), and its owner; an
// empty path when it cannot be told.
struct OwnProgram {
    std::string path;
    uid_t owner = 0;
};
OwnProgram ThisProgram();

// `relative` taken from the folder of `program` (an absolute path without symbolic links, as
// /proc/self/exe gives it), with "." and ".." resolved by name.
std::string BesideProgram(const std::string& program, std::string_view relative);

// Opens `path` (absolute) as described above: an O_PATH descriptor, close-on-exec, of a regular
// file, or -1 and `why` (one sentence naming what is wrong, no "velmor:" before it). A folder
// others may write is accepted only when it is sticky (as /tmp is) and the entry in it is root's
// or the owner's: then nobody else may rename or remove that entry.
int OpenCheckedFile(const std::string& path, uid_t owner, std::string& why);

// Executes the program behind a descriptor of OpenCheckedFile; returns only when that failed
// (errno set).
void ExecuteChecked(int program, const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment);

// Pointers to the strings, ending in a null one: an argv or environment for exec.
std::vector<char*> NullTerminated(const std::vector<std::string>& strings);

} // namespace mdlvr

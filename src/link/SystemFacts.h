#pragma once
// Facts about the system this program runs on that other folders decide by; read here, where
// the platform is reached, and nowhere else.

#ifdef _WIN32
#else
#include <fstream>
#include <unistd.h>
#endif

namespace mdlvr {

// Running as root (sudo, pkexec, a root session); never on Windows.
inline bool RunningAsRoot() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// Yama's kernel.yama.ptrace_scope, or -1 where there is no Yama (or no Linux).
inline int YamaPtraceScope() {
    int value = -1;
#ifndef _WIN32
    std::ifstream scope("/proc/sys/kernel/yama/ptrace_scope");
    if (!(scope >> value))
        value = -1;
#endif
    return value;
}

} // namespace mdlvr

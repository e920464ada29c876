#include "ProcessStart.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fstream>
#include <sstream>
#include <string>
#endif

namespace mdlvr {

#ifdef _WIN32

std::uint64_t ProcessStartTime(std::uint32_t pid) {
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (h == nullptr)
        return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    const BOOL ok = ::GetProcessTimes(h, &created, &exited, &kernel, &user);
    ::CloseHandle(h);
    if (!ok)
        return 0;
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

#else

std::uint64_t ProcessStartTime(std::uint32_t pid) {
    if (pid == 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return 0;
    // The name in parentheses may hold blanks and parentheses itself: fields count from the
    // last ")". The start time is field 22; the state after the name is field 3.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    for (int n = 3; n <= 22; ++n)
        if (!(rest >> field))
            return 0;
    try {
        return std::stoull(field);
    } catch (...) {
        return 0;
    }
}

#endif

} // namespace mdlvr

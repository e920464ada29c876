#pragma once
// When a process started, as the system counts it: with the pid it tells one run of a program
// from a later one that was given the same pid.

#include <cstdint>

namespace mdlvr {

// 0 when the process is not there or its start cannot be asked.
std::uint64_t ProcessStartTime(std::uint32_t pid);

} // namespace mdlvr

#pragma once

#include "ProcessBackend.h"

#include <memory>

namespace mdlvr {

// The backend of the platform this program was built for.
std::unique_ptr<ProcessBackend> CreatePlatformBackend();

} // namespace mdlvr

#pragma once

#include "ProcessBackend.h"
#include "RefusedProcess.h"

#include <memory>
#include <string>

namespace mdlvr {

// The backend of the platform this program was built for. display: on Linux the X display the
// game is looked for on (empty: the one DISPLAY names); Windows has only one desktop to look on.
// diagnostics: told why the game's process was not opened, once per cause (Linux).
std::unique_ptr<ProcessBackend> CreatePlatformBackend(const std::string& display = {},
                                                      RefusalDiagnostics diagnostics = {});

} // namespace mdlvr

#include "PlatformBackend.h"

#ifdef _WIN32
#include "Win32ProcessBackend.h"
#else
#include "LinuxProcessBackend.h"
#endif

namespace mdlvr {

std::unique_ptr<ProcessBackend>
CreatePlatformBackend([[maybe_unused]] const std::string& display,
                      [[maybe_unused]] RefusalDiagnostics diagnostics) {
#ifdef _WIN32
    return std::make_unique<Win32ProcessBackend>();
#else
    return std::make_unique<LinuxProcessBackend>(std::move(diagnostics), display);
#endif
}

} // namespace mdlvr

// The window program's game link backend, apart from the handover itself: the launcher uses the
// handover and must not pull in the X libraries a backend needs.

#include "WindowHandover.h"
#include "link/PlatformBackend.h"
#include "link/ServiceBackend.h"
#include "window/ProcessAdvice.h"

#include <utility>

namespace mdlvr {

std::unique_ptr<ProcessBackend> WindowBackend(Handover& handover, const std::string& display) {
    if (handover.linkSocket < 0)
        return CreatePlatformBackend(display, velmor::notices::WriteAdvice);
    // Only the look-up of this backend is used: the service opens the process, and says why
    // when it does not.
    const int socket = std::exchange(handover.linkSocket, -1);
    return std::make_unique<ServiceBackend>(socket, CreatePlatformBackend(display));
}

} // namespace mdlvr

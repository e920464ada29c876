#include "XcbConnection.h"

#include "XReplyReader.h"

namespace mdlvr {

XcbScreen ConnectXcb(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {nullptr, 0, XcbScreen::Failure::NoServer};
    }
    const std::optional<std::uint32_t> root = xreply::ReadRoot(xcb_get_setup(c), screenNumber);
    if (!root) {
        // A screen number the server does not have: there is no root window to look under.
        xcb_disconnect(c);
        return {nullptr, 0, XcbScreen::Failure::NoScreen};
    }
    return {c, *root, XcbScreen::Failure::None};
}

} // namespace mdlvr

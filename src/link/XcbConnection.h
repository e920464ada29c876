#pragma once
// The one way this program connects to an X server, and frees what libxcb hands back.

#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace mdlvr {

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
// A reply (or anything else libxcb allocates for its caller), freed with it.
template <typename Reply> using XcbReply = std::unique_ptr<Reply, XcbFree>;

struct XcbScreen {
    enum class Failure { None, NoServer, NoScreen };
    xcb_connection_t* connection = nullptr; // the caller's to disconnect; null on a failure
    xcb_window_t root = 0;
    Failure failure = Failure::None;
};

// Connects to `display` (empty: the one DISPLAY names) and finds the root window of the screen
// the name asks for. The server's setup is read within its real length: a setup that does not
// hold the screen it lists is no screen.
XcbScreen ConnectXcb(const std::string& display);

} // namespace mdlvr

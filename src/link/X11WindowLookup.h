#pragma once
// The game's window on the X server (a native game and a Windows game under Wine alike) and its
// owner's pid as the server itself knows it (X-Resource), in its own pid namespace whatever
// namespace the game lives in; the pid a window writes about itself (_NET_WM_PID) is used only
// on a server without that extension.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct xcb_connection_t;

namespace mdlvr {

class X11WindowLookup {
public:
    // display: the X display to look on, e.g. ":1"; empty for the one DISPLAY names.
    explicit X11WindowLookup(std::string display) : display_(std::move(display)) {}
    ~X11WindowLookup();
    X11WindowLookup(const X11WindowLookup&) = delete;
    X11WindowLookup& operator=(const X11WindowLookup&) = delete;

    // The owners of every top-level window titled exactly `title`, in the order the windows
    // are listed; a window whose owner cannot be told gives none. Empty when there is no
    // server, or when anything it answered does not add up.
    std::vector<std::uint32_t> find(std::string_view title);

private:
    struct ListCookies;
    struct WindowCookies;
    bool connect();
    void disconnect();
    ListCookies askList();
    std::optional<std::vector<std::uint32_t>> readList(const ListCookies& c);
    std::vector<WindowCookies> askWindows(const std::vector<std::uint32_t>& windows);
    void dropWindows(const std::vector<WindowCookies>& cookies);
    std::optional<std::vector<std::uint32_t>> readWindows(const std::vector<WindowCookies>& cookies,
                                                          std::string_view title);

    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t clientList_ = 0, netWmName_ = 0, utf8String_ = 0, netWmPid_ = 0;
    bool hasResource_ = false;
    // The windows the last lookup was told of: the next lookup asks about them in the same
    // round trip as the fresh list, and uses those answers only if the list is still the same.
    std::vector<std::uint32_t> lastWindows_;
};

} // namespace mdlvr

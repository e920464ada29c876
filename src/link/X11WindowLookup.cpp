#include "X11WindowLookup.h"

#include "XReplyReader.h"
#include "XcbConnection.h"

#include <cstring>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace mdlvr {

// Top-level windows: the window manager's client list when there is one, else the root's
// children. Both are asked for at once.
struct X11WindowLookup::ListCookies {
    xcb_get_property_cookie_t clientList;
    xcb_query_tree_cookie_t tree;
};

// A window's titles and owner, asked for; every request goes out before any reply is read.
struct X11WindowLookup::WindowCookies {
    xcb_get_property_cookie_t netName, name, pid;
    xcb_res_query_client_ids_cookie_t owner;
};

X11WindowLookup::~X11WindowLookup() {
    disconnect();
}

void X11WindowLookup::disconnect() {
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
    lastWindows_.clear();
}

bool X11WindowLookup::connect() {
    if (connection_ && !xcb_connection_has_error(connection_))
        return true;
    disconnect();
    const XcbScreen screen = ConnectXcb(display_);
    if (!screen.connection)
        return false; // asked afresh next time
    connection_ = screen.connection;
    root_ = screen.root;
    // The extension query travels with the atoms: one round trip for all of them.
    xcb_prefetch_extension_data(connection_, &xcb_res_id);
    const char* names[] = {"_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(connection_, 0,
                                     static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::uint32_t* atoms[] = {&clientList_, &netWmName_, &utf8String_, &netWmPid_};
    for (int i = 0; i < 4; ++i) {
        XcbReply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        *atoms[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_, &xcb_res_id);
    hasResource_ = res && res->present;
    return true;
}

X11WindowLookup::ListCookies X11WindowLookup::askList() {
    return {xcb_get_property(connection_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 4096),
            xcb_query_tree(connection_, root_)};
}

std::optional<std::vector<std::uint32_t>> X11WindowLookup::readList(const ListCookies& c) {
    XcbReply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(connection_, c.clientList, nullptr));
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, c.tree, nullptr));
    std::vector<std::uint32_t> windows;
    if (list) {
        const std::optional<xreply::Property> p = xreply::ReadProperty(list.get());
        if (!p)
            return std::nullopt;
        if (p->type == XCB_ATOM_WINDOW)
            windows = xreply::Words(*p);
    }
    if (tree) {
        std::optional<std::vector<std::uint32_t>> children = xreply::ReadChildren(tree.get());
        if (!children)
            return std::nullopt;
        if (windows.empty())
            windows = std::move(*children);
    }
    return windows;
}

std::vector<X11WindowLookup::WindowCookies>
X11WindowLookup::askWindows(const std::vector<std::uint32_t>& windows) {
    std::vector<WindowCookies> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) {
        WindowCookies c{xcb_get_property(connection_, 0, w, netWmName_, utf8String_, 0, 64),
                        xcb_get_property(connection_, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64),
                        {},
                        {}};
        if (hasResource_) {
            const xcb_res_client_id_spec_t creatorPidRequest{
                w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            c.owner = xcb_res_query_client_ids(connection_, 1, &creatorPidRequest);
        } else {
            c.pid = xcb_get_property(connection_, 0, w, netWmPid_, XCB_ATOM_CARDINAL, 0, 1);
        }
        cookies.push_back(c);
    }
    return cookies;
}

// Answers that will not be used still leave the connection.
void X11WindowLookup::dropWindows(const std::vector<WindowCookies>& cookies) {
    for (const WindowCookies& c : cookies) {
        xcb_discard_reply(connection_, c.netName.sequence);
        xcb_discard_reply(connection_, c.name.sequence);
        xcb_discard_reply(connection_, hasResource_ ? c.owner.sequence : c.pid.sequence);
    }
}

std::optional<std::vector<std::uint32_t>>
X11WindowLookup::readWindows(const std::vector<WindowCookies>& cookies, std::string_view title) {
    bool addsUp = true;
    // A title property of this exact text; a missing property is no title.
    auto matches = [&](const XcbReply<xcb_get_property_reply_t>& r) {
        if (!r)
            return false;
        const std::optional<xreply::Property> p = xreply::ReadProperty(r.get());
        if (!p) {
            addsUp = false;
            return false;
        }
        return p->format == 8 && std::string_view(reinterpret_cast<const char*>(p->value.data()),
                                                  p->value.size()) == title;
    };
    std::vector<std::uint32_t> found;
    for (const WindowCookies& c : cookies) {
        // Every reply is taken off the connection, used or not.
        XcbReply<xcb_get_property_reply_t> netName(
            xcb_get_property_reply(connection_, c.netName, nullptr));
        XcbReply<xcb_get_property_reply_t> name(
            xcb_get_property_reply(connection_, c.name, nullptr));
        const bool netMatch = matches(netName);
        const bool match = matches(name) || netMatch;
        std::uint32_t owner = 0;
        if (hasResource_) {
            XcbReply<xcb_res_query_client_ids_reply_t> ids(
                xcb_res_query_client_ids_reply(connection_, c.owner, nullptr));
            if (ids) {
                const std::optional<std::uint32_t> pid = xreply::ReadClientPid(ids.get());
                addsUp = addsUp && pid.has_value();
                owner = pid.value_or(0);
            }
        } else {
            XcbReply<xcb_get_property_reply_t> pid(
                xcb_get_property_reply(connection_, c.pid, nullptr));
            if (pid) {
                const std::optional<xreply::Property> p = xreply::ReadProperty(pid.get());
                addsUp = addsUp && p.has_value();
                const std::vector<std::uint32_t> words =
                    p ? xreply::Words(*p) : std::vector<std::uint32_t>{};
                owner = words.empty() ? 0 : words.front();
            }
        }
        if (match && owner != 0)
            found.push_back(owner);
    }
    if (!addsUp)
        return std::nullopt;
    return found;
}

// Every answer is the server's of this lookup. When the windows are those of the last lookup (a
// hold asks ten times a second, and the desktop rarely changes in between), one round trip
// does: the questions about them travel with the question for the list. Otherwise a second
// round trip asks about the windows the list names.
std::vector<std::uint32_t> X11WindowLookup::find(std::string_view title) {
    if (!connect())
        return {};
    const ListCookies list = askList();
    std::vector<WindowCookies> guessed = askWindows(lastWindows_);
    std::optional<std::vector<std::uint32_t>> windows = readList(list);
    if (!windows) {
        // A server whose answers do not add up is not asked further on this connection.
        disconnect();
        return {};
    }
    if (*windows != lastWindows_) {
        dropWindows(guessed);
        guessed = askWindows(*windows);
        lastWindows_ = std::move(*windows);
    }
    std::optional<std::vector<std::uint32_t>> owners = readWindows(guessed, title);
    if (!owners) {
        disconnect();
        return {};
    }
    return std::move(*owners);
}

} // namespace mdlvr

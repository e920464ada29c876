#include "X11Hotkeys.h"

#include "link/XcbConnection.h"

#include <QSocketNotifier>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace velmor::hotkeys {

namespace {

// Keysyms (X11/keysymdef.h).
constexpr std::uint32_t KeysymNumLock = 0xff7f;
constexpr std::uint32_t KeysymAltL = 0xffe9;
constexpr std::uint32_t KeysymAltR = 0xffea;

constexpr std::uint8_t BadAccess = 10;

template <typename T> using Reply = mdlvr::XcbReply<T>;

} // namespace

X11Hotkeys::X11Hotkeys(const std::string& display, Pressed pressed, Diagnostics diagnostics)
    : pressed_(std::move(pressed)), diagnostics_(std::move(diagnostics)) {
    const mdlvr::XcbScreen screen = mdlvr::ConnectXcb(display);
    if (screen.failure == mdlvr::XcbScreen::Failure::NoServer) {
        if (diagnostics_)
            diagnostics_(std::string("Velmor: ") +
                         (display.empty() ? "no X display (DISPLAY is not set)"
                                          : "cannot reach the X display " + display) +
                         "; the keys " + AllKeysText() + " are off.");
        return;
    }
    if (!screen.connection) {
        // A screen number the server does not have: there is no root window to grab on.
        if (diagnostics_)
            diagnostics_("Velmor: the X display " + display + " has no such screen; the keys " +
                         AllKeysText() + " are off.");
        return;
    }
    xcb_connection_t* c = screen.connection;
    connection_ = c;
    root_ = screen.root;

    // With detectable auto-repeat a held key sends presses only, no release between them; the
    // press/release pairing below then sees a key that stays down. Without XKB, the pairs of a
    // release and a press with the same time are recognised instead. A client that uses XKB
    // gets no core MappingNotify: it asks for XKB's own notices of a changed keyboard instead.
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (xkb && xkb->present) {
        Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        if (use && use->supported) {
            xkbEvents_ = xkb->first_event;
            Reply<xcb_xkb_per_client_flags_reply_t>(xcb_xkb_per_client_flags_reply(
                c,
                xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
                nullptr));
            const std::uint16_t notices =
                XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
            xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, notices, 0, notices, 0xffff, 0xffff,
                                  nullptr);
        }
    }

    symbols_ = xcb_key_symbols_alloc(c);
    // A Latin letter's keysym is its lower-case code.
    for (const KeyName& k : Keys)
        grabs_.push_back({k.key, static_cast<std::uint32_t>(k.letter - 'A' + 'a'), {}});
    grabAll();

    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { ReadEvents(); });
    // The grabs' replies may have brought events along, which the socket will not announce.
    ReadEvents();
}

X11Hotkeys::~X11Hotkeys() {
    notifier_.reset();
    if (!connection_)
        return;
    ungrabAll();
    xcb_flush(connection_);
    if (symbols_)
        xcb_key_symbols_free(symbols_);
    xcb_disconnect(connection_);
}

bool X11Hotkeys::Holds(Hotkey key) const {
    for (const Grab& g : grabs_)
        if (g.key == key)
            return g.held;
    return false;
}

void X11Hotkeys::readModifiers() {
    // Alt and NumLock are whichever modifiers the server's mapping puts those keys on.
    altMask_ = XCB_MOD_MASK_1;
    numLockMask_ = 0;
    Reply<xcb_get_modifier_mapping_reply_t> map(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!map)
        return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    bool altFound = false;
    for (int mod = 0; mod < 8; ++mod) {
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t code = codes[mod * perModifier + k];
            if (code == 0)
                continue;
            for (int col = 0; col < 4; ++col) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, col);
                if (sym == KeysymNumLock)
                    numLockMask_ = static_cast<std::uint16_t>(1u << mod);
                if ((sym == KeysymAltL || sym == KeysymAltR) && mod >= 3 && !altFound) {
                    altMask_ = static_cast<std::uint16_t>(1u << mod);
                    altFound = true;
                }
            }
        }
    }
}

void X11Hotkeys::grabAll() {
    readModifiers();
    const std::uint16_t base = XCB_MOD_MASK_CONTROL | altMask_;
    std::vector<std::uint16_t> locks{0, XCB_MOD_MASK_LOCK};
    if (numLockMask_ != 0) {
        locks.push_back(numLockMask_);
        locks.push_back(static_cast<std::uint16_t>(numLockMask_ | XCB_MOD_MASK_LOCK));
    }
    for (Grab& g : grabs_) {
        g.keycodes.clear();
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, g.keysym)) {
            for (xcb_keycode_t* c = codes; *c != XCB_NO_SYMBOL; ++c)
                g.keycodes.push_back(*c);
            std::free(codes);
        }
        // Every request first, then every answer: one round trip for all combinations.
        std::vector<xcb_void_cookie_t> cookies;
        for (std::uint8_t code : g.keycodes)
            for (std::uint16_t lock : locks)
                cookies.push_back(xcb_grab_key_checked(
                    connection_, 1, root_, static_cast<std::uint16_t>(base | lock), code,
                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool taken = false;
        bool failed = false;
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* e = xcb_request_check(connection_, cookie)) {
                failed = true;
                taken = taken || e->error_code == BadAccess;
                std::free(e);
            }
        }
        g.held = !g.keycodes.empty() && !failed;
        if (failed) {
            // Half a key (some lock combinations only) would work by chance: go without it.
            for (std::uint8_t code : g.keycodes)
                for (std::uint16_t lock : locks)
                    xcb_ungrab_key(connection_, code, root_,
                                   static_cast<std::uint16_t>(base | lock));
            if (reported_.insert(g.key).second && diagnostics_)
                diagnostics_(taken ? TakenMessage(g.key)
                                   : std::string("Velmor: the X server refused the key ") +
                                         KeyText(g.key) + "; Velmor carries on without it.");
        }
    }
    xcb_flush(connection_);
}

void X11Hotkeys::ungrabAll() {
    for (Grab& g : grabs_) {
        if (g.held)
            for (std::uint8_t code : g.keycodes)
                xcb_ungrab_key(connection_, code, root_, XCB_MOD_MASK_ANY);
        g.held = false;
    }
    down_.clear();
}

void X11Hotkeys::remap() {
    ++mappingChanges_;
    // The keysym table is read afresh as a whole: the notices do not all say which keys changed.
    xcb_key_symbols_free(symbols_);
    symbols_ = xcb_key_symbols_alloc(connection_);
    ungrabAll();
    grabAll();
}

void X11Hotkeys::ReadEvents() {
    if (!connection_)
        return;
    // Handling a mapping change makes round trips, during which xcb may read further events
    // into its own queue: the socket will not signal those again, so they are taken here.
    std::vector<void*> events;
    xcb_generic_event_t* e = xcb_poll_for_event(connection_);
    while (e) {
        for (; e; e = xcb_poll_for_queued_event(connection_))
            events.push_back(e);
        handle(events);
        for (void* handled : events)
            std::free(handled);
        events.clear();
        e = xcb_poll_for_queued_event(connection_);
    }
    if (xcb_connection_has_error(connection_)) {
        // The X server went away: nothing more will come.
        notifier_->setEnabled(false);
        return;
    }
    xcb_flush(connection_);
}

void X11Hotkeys::handle(const std::vector<void*>& events) {
    auto typeOf = [&](std::size_t i) {
        return static_cast<std::uint8_t>(
            static_cast<const xcb_generic_event_t*>(events[i])->response_type & 0x7f);
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::uint8_t type = typeOf(i);
        if (type == XCB_MAPPING_NOTIFY) {
            auto* m = static_cast<xcb_mapping_notify_event_t*>(events[i]);
            if (m->request == XCB_MAPPING_KEYBOARD || m->request == XCB_MAPPING_MODIFIER)
                remap();
            continue;
        }
        if (xkbEvents_ != 0 && type == xkbEvents_) {
            // One change comes as several notices in a row: grab again once, after the last.
            if (i + 1 >= events.size() || typeOf(i + 1) != xkbEvents_)
                remap();
            continue;
        }
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            continue;
        auto* k = static_cast<xcb_key_press_event_t*>(events[i]);
        if (type == XCB_KEY_RELEASE) {
            // Auto-repeat without XKB: a release at once followed by a press of the same key
            // with the same time. The key is still down; skip both.
            if (i + 1 < events.size() && typeOf(i + 1) == XCB_KEY_PRESS) {
                auto* next = static_cast<xcb_key_press_event_t*>(events[i + 1]);
                if (next->detail == k->detail && next->time == k->time) {
                    ++i;
                    continue;
                }
            }
            down_.erase(k->detail);
            continue;
        }
        ++pressesReceived_;
        if (!down_.insert(k->detail).second)
            continue; // a repeat of a key that is still down
        for (const Grab& g : grabs_) {
            if (!g.held)
                continue;
            for (std::uint8_t code : g.keycodes)
                if (code == k->detail && pressed_)
                    pressed_(g.key);
        }
    }
}

std::unique_ptr<GlobalHotkeys> StartGlobalHotkeys(const std::string& display, Pressed pressed,
                                                  Diagnostics diagnostics) {
    auto keys = std::make_unique<X11Hotkeys>(display, std::move(pressed), std::move(diagnostics));
    if (!keys->Connected())
        return nullptr;
    return keys;
}

} // namespace velmor::hotkeys

// Another program that takes a key first: grabs one key with Ctrl+Alt on the root window of
// $DISPLAY, says "grabbed" (or "refused"), then writes "pressed" for every press it receives
// until its standard input ends.
//
//     KeyGrabber h

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][1] != '\0') {
        std::fprintf(stderr, "usage: KeyGrabber LETTER\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "KeyGrabber: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes =
        xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(argv[1][0]));
    bool ok = codes && codes[0] != XCB_NO_SYMBOL;
    for (xcb_keycode_t* k = codes; ok && *k != XCB_NO_SYMBOL; ++k) {
        // Only the plain combination, as a program that does not care about lock keys would.
        xcb_generic_error_t* e = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, *k,
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        ok = e == nullptr;
        std::free(e);
    }
    std::free(codes);
    std::printf(ok ? "grabbed\n" : "refused\n");
    std::fflush(stdout);

    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
                std::printf("pressed\n");
                std::fflush(stdout);
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c))
            return 1;
        poll(fds, 2, -1);
        if (fds[1].revents != 0) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return 0;
}

#pragma once
// Linux: the keys grabbed on the root window of an X server, through a connection of this
// program's own. Its own connection, watched by a socket notifier, because the keys belong to
// the X server the game is shown on, which need not be the one Qt draws on (Qt may run on
// Wayland, or offscreen in the tests), and because a grab on Qt's connection would tie these
// keys to its window's lifetime.

#include "GlobalHotkeys.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;
struct _XCBKeySymbols;

namespace velmor::hotkeys {

class X11Hotkeys final : public GlobalHotkeys {
public:
    // Connects to `display` (empty: $DISPLAY) and grabs both keys; Connected() tells whether
    // the server could be reached.
    X11Hotkeys(const std::string& display, Pressed pressed, Diagnostics diagnostics);
    ~X11Hotkeys() override;

    bool Connected() const { return connection_ != nullptr; }
    bool Holds(Hotkey key) const override;
    // Handles every event that has come in (the socket notifier calls it).
    void ReadEvents();
    // Presses of the grabbed keys received, auto-repeats included.
    int PressesReceived() const { return pressesReceived_; }
    // Changes of the server's keyboard mapping followed (each one grabs the keys again).
    int MappingChanges() const { return mappingChanges_; }

private:
    struct Grab {
        Hotkey key;
        std::uint32_t keysym;
        std::vector<std::uint8_t> keycodes; // the keys that give the keysym, grabbed
        bool held = false;
    };
    void grabAll();
    void ungrabAll();
    void readModifiers();
    void remap();                                  // after a change of the keyboard mapping
    void handle(const std::vector<void*>& events); // xcb events, in arrival order

    Pressed pressed_;
    Diagnostics diagnostics_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    _XCBKeySymbols* symbols_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<Grab> grabs_;
    std::uint8_t xkbEvents_ = 0; // first XKB event code when XKB is in use, else 0
    std::uint16_t altMask_ = 0;
    std::uint16_t numLockMask_ = 0;
    std::set<std::uint8_t> down_; // keycodes pressed and not yet released
    std::set<Hotkey> reported_;   // keys already said to be taken
    int pressesReceived_ = 0;
    int mappingChanges_ = 0;
};

} // namespace velmor::hotkeys

#pragma once
// Windows: the keys registered with RegisterHotKey for a message-only window of this program's
// own, so WM_HOTKEY always has an addressee that no other code handles. Plain Win32, no Qt: the
// message loop that runs (Qt's, through a native event filter, or a test's own) hands each
// message to HandleMessage before dispatching it.

#include "GlobalHotkeys.h"

#include <windows.h>

namespace velmor::hotkeys {

class Win32Hotkeys final : public GlobalHotkeys {
public:
    Win32Hotkeys(Pressed pressed, Diagnostics diagnostics);
    ~Win32Hotkeys() override; // unregisters the keys and destroys the window

    bool Holds(Hotkey key) const override;
    // True when `msg` was one of these keys (then handled; do not dispatch it further).
    bool HandleMessage(const MSG& msg);
    // The window WM_HOTKEY is posted to.
    HWND Window() const { return window_; }
    // The id each key is registered under: 1, 2, 3 … in the order of the keys' table.
    static int IdOf(Hotkey key) { return static_cast<int>(key) + 1; }

private:
    Pressed pressed_;
    Diagnostics diagnostics_;
    HWND window_ = nullptr;
    bool held_[Keys.size()] = {};
};

} // namespace velmor::hotkeys

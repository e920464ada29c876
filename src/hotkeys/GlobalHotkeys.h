#pragma once
// The keys that work wherever the keyboard is, the game's window included: Ctrl+Alt+H holds
// every saved row again, Ctrl+Alt+S stops every hold, Ctrl+Alt+Z takes back the editors' newest
// write. One interface, one implementation per
// desktop: X11 key grabs on Linux, RegisterHotKey on Windows. Plain C++, so the Windows part
// builds without Qt.

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace velmor::hotkeys {

enum class Hotkey { HoldAgain, StopAll, Undo };

// The keys' one table: every name, letter and help line of a key comes from here.
struct KeyName {
    Hotkey key;
    const char* text; // as the help and the messages show it
    char letter;      // pressed with Ctrl and Alt: an upper-case Latin letter
    const char* help; // what --help says it does
};
inline constexpr std::array<KeyName, 3> Keys{{
    {Hotkey::HoldAgain, "Ctrl+Alt+H", 'H',
     "hold again: every person saved before is held for 50 seconds more,\n"
     "with the values of that save"},
    {Hotkey::StopAll, "Ctrl+Alt+S", 'S', "stop all holds"},
    {Hotkey::Undo, "Ctrl+Alt+Z", 'Z',
     "undo: take back the newest write of an editor not yet undone\n"
     "(a field the game has changed since is left alone)"},
}};

inline constexpr const KeyName& KeyOf(Hotkey key) {
    for (const KeyName& k : Keys)
        if (k.key == key)
            return k;
    return Keys[0];
}
inline const char* KeyText(Hotkey key) {
    return KeyOf(key).text;
}
// Every key's name in a row: "Ctrl+Alt+H and Ctrl+Alt+S".
inline std::string AllKeysText() {
    std::string all;
    for (std::size_t i = 0; i < Keys.size(); ++i)
        all += (i == 0 ? "" : i + 1 == Keys.size() ? " and " : ", ") + std::string(Keys[i].text);
    return all;
}

// Called once per press of a key (auto-repeat never calls it again while the key is down).
using Pressed = std::function<void(Hotkey)>;
// Receives one line for each key that could not be had, and for a desktop that cannot be reached.
using Diagnostics = std::function<void(const std::string&)>;

// The line written when another program already holds `key`.
std::string TakenMessage(Hotkey key);

class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;
    // True while the key is this program's.
    virtual bool Holds(Hotkey key) const = 0;
};

// Takes both keys for as long as the result lives (released when it is destroyed). On Linux,
// `display` names the X server to take them on (the one the game's window is on; empty for
// $DISPLAY), and key events are read from the Qt event loop. On Windows `display` is ignored.
// Gives null when there is no desktop to take keys on (said through `diagnostics`).
std::unique_ptr<GlobalHotkeys> StartGlobalHotkeys(const std::string& display, Pressed pressed,
                                                  Diagnostics diagnostics);

} // namespace velmor::hotkeys

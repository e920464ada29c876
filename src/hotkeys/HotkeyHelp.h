#pragma once
// The lines --help gives about the keys, made from the keys' table. Header only: the launcher
// prints them without the keys' library.

#include "GlobalHotkeys.h"

#include <string>

namespace velmor::hotkeys {

inline std::string HelpText() {
    std::string text = "Keys that work wherever the keyboard is, the game's window included:\n";
    constexpr std::size_t Column = 15;
    for (const KeyName& k : Keys) {
        std::string name = std::string("  ") + k.text;
        name.resize(Column, ' ');
        std::string help = k.help;
        // Continuation lines stand under the first line's text.
        for (std::size_t at = help.find('\n'); at != std::string::npos;
             at = help.find('\n', at + 1))
            help.insert(at + 1, Column, ' ');
        text += name + help + "\n";
    }
    return text;
}

} // namespace velmor::hotkeys

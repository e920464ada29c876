#include "Win32Hotkeys.h"

#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000
#endif

namespace velmor::hotkeys {

namespace {

const wchar_t* const WindowClass = L"VelmorHotkeys";

ATOM RegisterClassOnce() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = WindowClass;
        return RegisterClassExW(&wc);
    }();
    return atom;
}

// A Latin letter's virtual-key code is its upper-case code.
UINT VirtualKey(Hotkey key) {
    return static_cast<UINT>(KeyOf(key).letter);
}

} // namespace

Win32Hotkeys::Win32Hotkeys(Pressed pressed, Diagnostics diagnostics)
    : pressed_(std::move(pressed)), diagnostics_(std::move(diagnostics)) {
    if (RegisterClassOnce() != 0)
        window_ = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window_) {
        if (diagnostics_)
            diagnostics_("Velmor: could not create the window for the keys " + AllKeysText() +
                         "; they are off.");
        return;
    }
    for (const KeyName& k : Keys) {
        // MOD_NOREPEAT: a held key sends one WM_HOTKEY, not one per auto-repeat.
        const bool ok = RegisterHotKey(window_, IdOf(k.key), MOD_CONTROL | MOD_ALT | MOD_NOREPEAT,
                                       VirtualKey(k.key)) != 0;
        held_[IdOf(k.key) - 1] = ok;
        if (!ok && diagnostics_)
            diagnostics_(TakenMessage(k.key));
    }
}

Win32Hotkeys::~Win32Hotkeys() {
    if (!window_)
        return;
    for (const KeyName& k : Keys)
        if (held_[IdOf(k.key) - 1])
            UnregisterHotKey(window_, IdOf(k.key));
    DestroyWindow(window_);
}

bool Win32Hotkeys::Holds(Hotkey key) const {
    return held_[IdOf(key) - 1];
}

bool Win32Hotkeys::HandleMessage(const MSG& msg) {
    if (!window_ || msg.hwnd != window_ || msg.message != WM_HOTKEY)
        return false;
    for (const KeyName& k : Keys) {
        if (static_cast<int>(msg.wParam) == IdOf(k.key) && held_[IdOf(k.key) - 1]) {
            if (pressed_)
                pressed_(k.key);
            return true;
        }
    }
    return false;
}

} // namespace velmor::hotkeys

// The Windows keys, on Windows or under Wine: every key registered for the keys' own window,
// each WM_HOTKEY handled once as its key, nothing else taken for one, a key another program holds
// said once and gone without, and every key free again once the keys are destroyed.
//
//   Win32HotkeysTest
//
// Prints one line per failed check and a final "N passed, M failed"; exits non-zero on failure.

#include "hotkeys/Win32Hotkeys.h"

#include "Check.h"

#include <string>
#include <vector>

namespace {

using velmor::hotkeys::Hotkey;
using velmor::hotkeys::TakenMessage;
using velmor::hotkeys::Win32Hotkeys;

constexpr UINT CtrlAlt = MOD_CONTROL | MOD_ALT;

struct Recorder {
    std::vector<Hotkey> presses;
    std::vector<std::string> said;
    Win32Hotkeys make() {
        return Win32Hotkeys([this](Hotkey k) { presses.push_back(k); },
                            [this](const std::string& line) { said.push_back(line); });
    }
};

// Hands every waiting message to the keys first, as Qt's native event filter does, and
// dispatches the rest; gives how many messages the keys took.
int Pump(Win32Hotkeys& keys) {
    int taken = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (keys.HandleMessage(msg)) {
            ++taken;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return taken;
}

// A window of "another program": a message-only window with its own registrations.
struct OtherWindow {
    HWND hwnd =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~OtherWindow() { DestroyWindow(hwnd); }
};

void Post(HWND to, int id, UINT vk) {
    PostMessageW(to, WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(CtrlAlt, vk));
}

void RegistersReceivesAndReleases() {
    Recorder r;
    OtherWindow other;
    {
        Win32Hotkeys keys = r.make();
        CHECK(keys.Window() != nullptr);
        CHECK(keys.Holds(Hotkey::HoldAgain));
        CHECK(keys.Holds(Hotkey::StopAll));
        CHECK(keys.Holds(Hotkey::Undo));
        CHECK_EQ(static_cast<int>(r.said.size()), 0, "nothing said");

        // Registered for real: nobody else can have the same keys now.
        CHECK(!RegisterHotKey(other.hwnd, 1, CtrlAlt, 'H'));
        CHECK(!RegisterHotKey(other.hwnd, 2, CtrlAlt, 'S'));
        CHECK(!RegisterHotKey(other.hwnd, 3, CtrlAlt, 'Z'));

        Post(keys.Window(), Win32Hotkeys::IdOf(Hotkey::HoldAgain), 'H');
        CHECK_EQ(Pump(keys), 1, "Ctrl+Alt+H taken");
        Post(keys.Window(), Win32Hotkeys::IdOf(Hotkey::StopAll), 'S');
        CHECK_EQ(Pump(keys), 1, "Ctrl+Alt+S taken");
        Post(keys.Window(), Win32Hotkeys::IdOf(Hotkey::Undo), 'Z');
        CHECK_EQ(Pump(keys), 1, "Ctrl+Alt+Z taken");
        CHECK(r.presses == (std::vector<Hotkey>{Hotkey::HoldAgain, Hotkey::StopAll, Hotkey::Undo}));

        // Not ours: an unknown id, a WM_HOTKEY for another window, another message.
        Post(keys.Window(), 99, 'Q');
        Post(other.hwnd, Win32Hotkeys::IdOf(Hotkey::HoldAgain), 'H');
        PostMessageW(keys.Window(), WM_USER, Win32Hotkeys::IdOf(Hotkey::HoldAgain), 0);
        CHECK_EQ(Pump(keys), 0, "foreign messages taken");
        CHECK_EQ(static_cast<int>(r.presses.size()), 3, "presses after foreign messages");
    }
    // Released with the keys: another program may have them now.
    CHECK(RegisterHotKey(other.hwnd, 1, CtrlAlt, 'H'));
    CHECK(RegisterHotKey(other.hwnd, 2, CtrlAlt, 'S'));
    CHECK(RegisterHotKey(other.hwnd, 3, CtrlAlt, 'Z'));
    for (int id = 1; id <= 3; ++id)
        UnregisterHotKey(other.hwnd, id);
}

void KeyTakenByAnotherProgram() {
    OtherWindow other;
    CHECK(RegisterHotKey(other.hwnd, 7, CtrlAlt, 'H'));
    Recorder r;
    {
        Win32Hotkeys keys = r.make();
        CHECK(!keys.Holds(Hotkey::HoldAgain));
        CHECK(keys.Holds(Hotkey::StopAll));
        CHECK_EQ(static_cast<int>(r.said.size()), 1, "lines said");
        if (!r.said.empty())
            CHECK_EQ(r.said[0], TakenMessage(Hotkey::HoldAgain), "the line");

        // The other key works; a stray WM_HOTKEY with the taken key's id does nothing.
        Post(keys.Window(), Win32Hotkeys::IdOf(Hotkey::HoldAgain), 'H');
        Post(keys.Window(), Win32Hotkeys::IdOf(Hotkey::StopAll), 'S');
        CHECK_EQ(Pump(keys), 1, "messages taken");
        CHECK(r.presses == std::vector<Hotkey>{Hotkey::StopAll});
    }
    // The other program's key was never touched: it still holds it.
    CHECK(!RegisterHotKey(nullptr, 8, CtrlAlt, 'H'));
    UnregisterHotKey(other.hwnd, 7);
}

// Keyboard input as the system's input queue gets it: Ctrl+Alt+`vk` typed once.
void Type(UINT vk) {
    std::vector<INPUT> in;
    auto key = [&](WORD k, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    key(VK_CONTROL, false);
    key(VK_MENU, false);
    key(static_cast<WORD>(vk), false);
    key(static_cast<WORD>(vk), true);
    key(VK_MENU, true);
    key(VK_CONTROL, true);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// Pumps until the keys took one message or `ms` milliseconds passed, then a moment more for any
// second one; gives how many messages the keys took. A loaded machine may take long to deliver a
// typed key: `ms` is only the limit.
int PumpForOne(Win32Hotkeys& keys, DWORD ms) {
    int taken = 0;
    const DWORD end = GetTickCount() + ms;
    while (taken == 0 && GetTickCount() < end) {
        taken += Pump(keys);
        Sleep(10);
    }
    const DWORD more = GetTickCount() + 200;
    while (GetTickCount() < more) {
        taken += Pump(keys);
        Sleep(10);
    }
    return taken;
}

void RealKeyPresses() {
    Recorder r;
    Win32Hotkeys keys = r.make();
    // (A held key's repeats are left to MOD_NOREPEAT, which Windows honours; Wine 8 ignores the
    // flag and sends one WM_HOTKEY per repeat, so they are not counted here.)
    Type('S');
    CHECK_EQ(PumpForOne(keys, 10000), 1, "Ctrl+Alt+S typed");
    Type('H');
    CHECK_EQ(PumpForOne(keys, 10000), 1, "Ctrl+Alt+H typed");
    Type('Z');
    CHECK_EQ(PumpForOne(keys, 10000), 1, "Ctrl+Alt+Z typed");
    Type('Q');
    CHECK_EQ(PumpForOne(keys, 500), 0, "Ctrl+Alt+Q typed");
    CHECK(r.presses == (std::vector<Hotkey>{Hotkey::StopAll, Hotkey::HoldAgain, Hotkey::Undo}));
}

} // namespace

int main() {
    return velmor::check::RunTests({
        {"registers every key, takes their messages once each, releases them",
         RegistersReceivesAndReleases},
        {"a key another program holds is said once and gone without", KeyTakenByAnotherProgram},
        {"typed keys arrive once each", RealKeyPresses},
    });
}

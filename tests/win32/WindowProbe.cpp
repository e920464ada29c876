// WindowProbe: tells where a top-level window's client area is, for the scripts that drive a
// Windows program under Wine from outside (clicks go to screen points; the client area is what
// the program lays out). Plain Win32, no Qt.
//
//   WindowProbe.exe TITLE     prints "WIDTH HEIGHT LEFT TOP" of the visible window titled
//                             exactly TITLE, in screen pixels; exit 1 when there is none

// shellapi.h uses the types windows.h declares, so it comes after it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc != 2) {
        std::fputs("usage: WindowProbe.exe TITLE\n", stderr);
        return 2;
    }
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    if (!window || !::IsWindowVisible(window))
        return 1;
    RECT client{};
    POINT origin{0, 0};
    if (!::GetClientRect(window, &client) || !::ClientToScreen(window, &origin))
        return 1;
    std::printf("%ld %ld %ld %ld\n", client.right - client.left, client.bottom - client.top,
                origin.x, origin.y);
    return 0;
}

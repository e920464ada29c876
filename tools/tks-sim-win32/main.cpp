// tks-sim-win32: the stand-in game as a plain Win32 program, for Windows and for Wine. It keeps
// the game's memory at its fixed addresses, seeds a save game there, shows a window titled "TKS"
// with a live view of the values an editor changes, and answers the line protocol of SimCore.h
// on standard input / standard output.
//
//   tks-sim-win32 [--seed N] [--drain] [--drain-interval MS] [--drain-step N] [--quit-on-eof]
//
// "ready <pid>" (the Windows process id) is printed once the window exists; replies follow only
// after it.
//
// Where the memory comes from: a 64-bit Wine process already has its own files mapped around
// 0x750000 before main runs, so allocating there fails. The executable is linked at a fixed image
// base with dynamic base off, and a large zeroed array in its image covers the game's addresses,
// just as a real game's data section sits at fixed addresses.

#include "tks-sim/SimCore.h"

#define WIN32_LEAN_AND_MEAN
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <windows.h>

namespace {

// The image's own copy of the game's memory. Large enough that the game's addresses lie inside
// it wherever the linker puts it after the code; where it landed is checked at start.
constexpr std::size_t ImageArraySize = 4u << 20;
std::uint8_t g_imageArray[ImageArraySize];

constexpr UINT WM_APP_LINE = WM_APP + 1; // lParam: std::string* (one protocol line)
constexpr WPARAM LineTooLong = 1;        // wParam of WM_APP_LINE: the input was no command
constexpr UINT WM_APP_EOF = WM_APP + 2;  // standard input has ended
constexpr UINT_PTR LiveViewTimer = 1;
constexpr UINT_PTR DrainTimer = 2;
constexpr std::size_t MaxLineLength = 65536;

struct App {
    tks::Options options;
    tks::SimCore* core = nullptr;
    HANDLE out = INVALID_HANDLE_VALUE;
    HFONT font = nullptr;
    HFONT headerFont = nullptr;
};
App g_app;

[[noreturn]] void Die(const char* message) {
    std::fprintf(stderr, "tks-sim-win32: %s\n", message);
    std::fflush(stderr);
    std::exit(1);
}

// The game's memory inside the image array, after checking that the array covers the game's
// addresses and that those pages are committed, writable image pages.
std::uint8_t* GameMemory() {
    const auto first = reinterpret_cast<std::uintptr_t>(g_imageArray);
    const std::uintptr_t last = first + ImageArraySize;
    char why[256];
    if (first > tks::BaseAddress || last < std::uintptr_t{tks::BaseAddress} + tks::MappedSize) {
        std::snprintf(why, sizeof why,
                      "the image array lies at 0x%llX..0x%llX and does not cover the game's memory "
                      "at 0x%X..0x%X; link with a fixed image base 0x400000 and dynamic base off",
                      static_cast<unsigned long long>(first),
                      static_cast<unsigned long long>(last - 1), tks::BaseAddress,
                      tks::BaseAddress + tks::MappedSize - 1);
        Die(why);
    }
    auto* base = g_imageArray + (tks::BaseAddress - first);
    for (std::uint32_t offset = 0; offset < tks::MappedSize;) {
        MEMORY_BASIC_INFORMATION info{};
        if (!::VirtualQuery(base + offset, &info, sizeof info) || info.State != MEM_COMMIT ||
            info.Type != MEM_IMAGE || (info.Protect & (PAGE_READWRITE | PAGE_WRITECOPY)) == 0) {
            std::snprintf(why, sizeof why,
                          "the page at 0x%X is not committed, writable image memory "
                          "(state 0x%lX, type 0x%lX, protection 0x%lX)",
                          tks::BaseAddress + offset, info.State, info.Type, info.Protect);
            Die(why);
        }
        const auto regionEnd = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
        offset = static_cast<std::uint32_t>(regionEnd - tks::BaseAddress);
    }
    return base;
}

void Emit(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    // Unbuffered: the reply is in the pipe when WriteFile returns.
    ::WriteFile(g_app.out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Reads standard input on its own thread and hands each line to the window thread, which owns
// the game state.
DWORD WINAPI ReaderThread(LPVOID param) {
    const HWND window = static_cast<HWND>(param);
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char chunk[4096];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(in, chunk, sizeof chunk, &n, nullptr) || n == 0)
            break;
        pending.append(chunk, n);
        std::size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            auto* line = new std::string(pending, 0, eol);
            pending.erase(0, eol + 1);
            if (!::PostMessageW(window, WM_APP_LINE, 0, reinterpret_cast<LPARAM>(line))) {
                delete line;
                return 0; // the window is gone
            }
        }
        if (pending.size() > MaxLineLength) { // a "line" this long is not a command
            pending.clear();
            ::PostMessageW(window, WM_APP_LINE, LineTooLong,
                           reinterpret_cast<LPARAM>(new std::string));
        }
    }
    ::PostMessageW(window, WM_APP_EOF, 0, 0);
    return 0;
}

int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The first installed face of the list: a Windows machine has SimSun, Wine on Linux sees only
// the system's fonts, where a Noto CJK face draws the Chinese labels.
const wchar_t* InstalledFace(std::initializer_list<const wchar_t*> faces) {
    const HDC dc = ::GetDC(nullptr);
    const wchar_t* chosen = *faces.begin();
    for (const wchar_t* face : faces) {
        LOGFONTW query{};
        query.lfCharSet = DEFAULT_CHARSET;
        ::lstrcpynW(query.lfFaceName, face, LF_FACESIZE);
        bool found = false;
        ::EnumFontFamiliesExW(dc, &query, NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            chosen = face;
            break;
        }
    }
    ::ReleaseDC(nullptr, dc);
    return chosen;
}

std::wstring Widen(const std::string& utf8) {
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    const HDC screen = ::BeginPaint(window, &ps);
    RECT client;
    ::GetClientRect(window, &client);
    // Drawn off screen first, so the view does not flicker when it refreshes.
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);

    const HBRUSH background = ::CreateSolidBrush(RGB(0x1d, 0x23, 0x30));
    ::FillRect(dc, &client, background);
    ::DeleteObject(background);
    ::SetBkMode(dc, TRANSPARENT);

    RECT text = client;
    ::InflateRect(&text, -12, -10);
    const HGDIOBJ oldFont = ::SelectObject(dc, g_app.headerFont);
    ::SetTextColor(dc, RGB(0xf0, 0xc0, 0x60));
    const std::wstring header = L"TKS \u2014 Win32 stand-in game   pid " +
                                std::to_wstring(::GetCurrentProcessId()) + L"   seed " +
                                std::to_wstring(g_app.options.seed);
    const int headerHeight =
        ::DrawTextW(dc, header.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_NOPREFIX);
    text.top += headerHeight + 8;

    ::SelectObject(dc, g_app.font);
    ::SetTextColor(dc, RGB(0xe8, 0xe2, 0xcf));
    const std::wstring body = Widen(g_app.core->Summary(8));
    ::DrawTextW(dc, body.c_str(), -1, &text, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS);

    ::BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_APP_LINE: {
        std::string* line = reinterpret_cast<std::string*>(lParam);
        Emit(wParam == LineTooLong ? "error line too long" : g_app.core->Handle(*line));
        delete line;
        if (g_app.core->quitRequested())
            ::DestroyWindow(window);
        else
            ::InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_APP_EOF:
        // The window stays until it is closed, unless told otherwise.
        if (g_app.options.quitOnEof)
            ::DestroyWindow(window);
        return 0;
    case WM_TIMER:
        if (wParam == DrainTimer)
            g_app.core->DrainStep(g_app.options.drainStep);
        ::InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // Paint fills the whole window
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    const tks::ParsedOptions parsed = tks::ParseOptions(argc, argv);
    if (parsed.help) {
        std::fputs(tks::Usage("tks-sim-win32").c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty() || !parsed.otherArgs.empty()) {
        const std::string why = !parsed.error.empty()
                                    ? parsed.error
                                    : std::string("unknown argument ") + argv[parsed.otherArgs[0]];
        std::fprintf(stderr, "tks-sim-win32: %s\n%s", why.c_str(),
                     tks::Usage("tks-sim-win32").c_str());
        return 2;
    }
    g_app.options = parsed.options;
    g_app.out = ::GetStdHandle(STD_OUTPUT_HANDLE);

    std::uint8_t* const base = GameMemory();
    tks::SimCore core(base, [base](bool readOnly) {
        DWORD old = 0;
        return ::VirtualProtect(base, tks::MappedSize, readOnly ? PAGE_READONLY : PAGE_READWRITE,
                                &old) != 0;
    });
    core.Seed(g_app.options.seed);
    core.setDrainEnabled(g_app.options.drain);
    g_app.core = &core;

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"TksSimWin32";
    if (!::RegisterClassW(&windowClass))
        Die("cannot register the window class");

    g_app.font = ::CreateFontW(
        -15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN,
        InstalledFace({L"NSimSun", L"SimSun", L"Noto Sans Mono CJK SC", L"Noto Sans CJK SC"}));
    g_app.headerFont = ::CreateFontW(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                     DEFAULT_PITCH | FF_SWISS, L"Tahoma");

    const HWND window =
        ::CreateWindowExW(0, windowClass.lpszClassName, L"TKS", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                          CW_USEDEFAULT, 580, 520, nullptr, nullptr, instance, nullptr);
    if (!window)
        Die("cannot create the window");
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::UpdateWindow(window);
    ::SetTimer(window, LiveViewTimer, 250, nullptr);
    ::SetTimer(window, DrainTimer, static_cast<UINT>(g_app.options.drainInterval), nullptr);

    Emit("ready " + std::to_string(::GetCurrentProcessId()));
    const HANDLE reader = ::CreateThread(nullptr, 0, ReaderThread, window, 0, nullptr);
    if (!reader)
        Die("cannot start the thread reading standard input");
    ::CloseHandle(reader);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::DeleteObject(g_app.font);
    ::DeleteObject(g_app.headerFont);
    // The reader thread may still wait in ReadFile; ending the process ends it too.
    std::fflush(stdout);
    ::ExitProcess(0);
}

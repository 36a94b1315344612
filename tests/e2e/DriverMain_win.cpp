// A small command-line driver for scripts: waits for, closes and photographs windows.
//   e2e_driver wait-window TITLE SECONDS
//   e2e_driver close-window TITLE
//   e2e_driver screenshot FILE.bmp
//   e2e_driver hold               keeps Wine's desktop up until ended (each process that
//                                 finds none starts it anew, which costs about a second)
//   e2e_driver screensaver [ACTIVE TIMEOUT]   sets the screen saver when given; the exit
//                                            code is 1000000 when active, plus the timeout
#include <windows.h>

#include <cwchar>
#include <string>

#include "Driver_win.h"

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"hold") {
        HWND keeper = CreateWindowW(L"STATIC", L"pelbo-desktop-keeper", WS_POPUP, 0, 0, 1, 1,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        DestroyWindow(keeper);
        return 0;
    }
    if (argc >= 2 && std::wstring(argv[1]) == L"screensaver") {
        // Done in a fresh process: a process keeps the values it read once.
        if (argc == 4) {
            // Wine keeps the setting both in the display's own state, which windowed
            // programs like the client read, and in a copy that the others read: touching
            // the display first sets both.
            ReleaseDC(nullptr, GetDC(nullptr));
            SystemParametersInfoW(SPI_SETSCREENSAVETIMEOUT, wcstoul(argv[3], nullptr, 10), nullptr,
                                  SPIF_SENDCHANGE);
            SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, wcstoul(argv[2], nullptr, 10), nullptr,
                                  SPIF_SENDCHANGE);
        }
        BOOL active = FALSE;
        int timeout = 0;
        SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
        return (active ? 1000000 : 0) + timeout;
    }
    if (argc < 3) {
        fwprintf(stderr, L"usage: e2e_driver wait-window|close-window|screenshot ARG...\n");
        return 2;
    }
    std::wstring command = argv[1];
    if (command == L"wait-window") {
        DWORD seconds = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 10;
        return e2e::WaitForWindow(argv[2], seconds * 1000) ? 0 : 1;
    }
    if (command == L"close-window") {
        HWND hwnd = e2e::WaitForWindow(argv[2], 0);
        if (!hwnd) return 1;
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == L"screenshot") return e2e::SaveScreenshot(argv[2]) ? 0 : 1;
    return 2;
}

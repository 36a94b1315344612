// A small command-line driver for scripts: waits for, closes and photographs windows.
//   e2e_driver wait-window TITLE SECONDS
//   e2e_driver close-window TITLE
//   e2e_driver screenshot FILE.bmp
//   e2e_driver startup-time EXE RUNS [ARGS]   milliseconds from start to the first visible
//                                 window of the process, for each run and their median
//   e2e_driver hold               keeps Wine's desktop up until ended (each process that
//                                 finds none starts it anew, which costs about a second)
//   e2e_driver screensaver [ACTIVE TIMEOUT]   sets the screen saver when given; the exit
//                                            code is 1000000 when active, plus the timeout
#include <windows.h>

#include <cwchar>
#include <algorithm>
#include <string>
#include <vector>

#include "Driver_win.h"

namespace {

struct VisibleWindow {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM lParam) {
    auto* state = reinterpret_cast<VisibleWindow*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != state->processId || !IsWindowVisible(hwnd)) return TRUE;
    state->found = hwnd;
    return FALSE;
}

// Starts the program `runs` times; each run ends by closing the window it showed.
int StartupTime(const std::wstring& exe, int runs, const std::wstring& arguments) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        e2e::Process process;
        LARGE_INTEGER start, now;
        QueryPerformanceCounter(&start);
        if (!process.Start(exe, arguments)) {
            fwprintf(stderr, L"cannot start %ls\n", exe.c_str());
            return 1;
        }
        VisibleWindow state{process.Id(), nullptr};
        for (;;) {
            EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&state));
            QueryPerformanceCounter(&now);
            double ms = 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart;
            if (state.found || ms > 30000) break;
            Sleep(2);
        }
        if (!state.found) {
            fwprintf(stderr, L"no window within 30 s\n");
            process.Kill();
            return 1;
        }
        times.push_back(1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart);
        wprintf(L"run %d: %.0f ms\n", i + 1, times.back());
        PostMessageW(state.found, WM_CLOSE, 0, 0);
        if (!process.WaitForExit(10000)) process.Kill();
    }
    std::sort(times.begin(), times.end());
    wprintf(L"median: %.0f ms\n", times[times.size() / 2]);
    return 0;
}

}  // namespace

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
    if (command == L"startup-time" && argc >= 4) {
        int runs = std::max(1, _wtoi(argv[3]));
        return StartupTime(argv[2], runs, argc > 4 ? argv[4] : L"");
    }
    return 2;
}

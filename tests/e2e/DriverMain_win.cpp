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
//   e2e_driver post-message TITLE MESSAGE WPARAM LPARAM   posts to the window (numbers in
//                                 decimal or 0x hexadecimal)
//   e2e_driver post-garbage TITLE   posts and sends the program's private messages
//                                 (2025-2040) with garbage parameters to the window and
//                                 posts them to its thread, leaving out the two that end
//                                 the program by design (2025 with wParam 1, and 2029)
//   e2e_driver hide-window TITLE
//   e2e_driver wait-hidden TITLE SECONDS     until the window exists and is hidden
//   e2e_driver wait-process-window EXE-NAME SECONDS [TITLE]   until a process running
//                                 EXE-NAME shows a top-level window (with this title when
//                                 given); prints the window's title in UTF-8
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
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

// The ids of the running processes whose executable file is named `exeName`.
std::vector<DWORD> ProcessesNamed(const std::wstring& exeName) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

struct ProcessWindow {
    const std::vector<DWORD>* processIds;
    const std::wstring* title;  // null: any title
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND hwnd, LPARAM lParam) {
    auto* state = reinterpret_cast<ProcessWindow*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    const std::vector<DWORD>& ids = *state->processIds;
    if (std::find(ids.begin(), ids.end(), pid) == ids.end() || !IsWindowVisible(hwnd)) return TRUE;
    if (state->title && e2e::WindowText(hwnd) != *state->title) return TRUE;
    state->found = hwnd;
    return FALSE;
}

int WaitProcessWindow(const std::wstring& exeName, DWORD seconds, const wchar_t* title) {
    std::wstring wanted = title ? title : L"";
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<DWORD> ids = ProcessesNamed(exeName);
        ProcessWindow state{&ids, title ? &wanted : nullptr, nullptr};
        if (!ids.empty()) EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&state));
        if (state.found) {
            // Printed as UTF-8 bytes: the console code page of a Chinese locale is not.
            std::wstring text = e2e::WindowText(state.found);
            int size =
                WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(size > 0 ? size : 1, '\0');
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], size, nullptr, nullptr);
            printf("%s\n", utf8.c_str());
            return 0;
        }
        if (GetTickCount() - start > seconds * 1000) return 1;
        Sleep(50);
    }
}

int WaitHidden(const std::wstring& title, DWORD seconds) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND hwnd = e2e::WaitForWindow(title, 0);
        if (!hwnd) return 1;  // gone is not hidden
        if (!IsWindowVisible(hwnd)) return 0;
        if (GetTickCount() - start > seconds * 1000) return 1;
        Sleep(50);
    }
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
    if (command == L"post-message" && argc == 6) {
        HWND hwnd = e2e::WaitForWindow(argv[2], 0);
        if (!hwnd) return 1;
        UINT message = wcstoul(argv[3], nullptr, 0);
        WPARAM wParam = wcstoul(argv[4], nullptr, 0);
        LPARAM lParam = static_cast<LPARAM>(wcstoul(argv[5], nullptr, 0));
        return PostMessageW(hwnd, message, wParam, lParam) ? 0 : 1;
    }
    if (command == L"post-garbage" && argc == 3) {
        HWND hwnd = e2e::WaitForWindow(argv[2], 0);
        if (!hwnd) return 1;
        const e2e::GarbageThrown thrown = e2e::ThrowGarbageMessages(
            hwnd, WM_USER + 1001, WM_USER + 1016, 0, [](UINT message, WPARAM wParam, LPARAM) {
                return (message == WM_USER + 1001 && wParam == 1) || message == WM_USER + 1005;
            });
        wprintf(L"posted %d, sent %d, unanswered %d\n", thrown.posted, thrown.sent,
                thrown.sendFailed);
        return thrown.sendFailed == 0 ? 0 : 1;
    }
    if (command == L"hide-window") {
        HWND hwnd = e2e::WaitForWindow(argv[2], 0);
        if (!hwnd) return 1;
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    }
    if (command == L"wait-hidden") {
        return WaitHidden(argv[2], argc > 3 ? wcstoul(argv[3], nullptr, 10) : 10);
    }
    if (command == L"wait-process-window") {
        return WaitProcessWindow(argv[2], argc > 3 ? wcstoul(argv[3], nullptr, 10) : 10,
                                 argc > 4 ? argv[4] : nullptr);
    }
    if (command == L"screenshot") return e2e::SaveScreenshot(argv[2]) ? 0 : 1;
    if (command == L"startup-time" && argc >= 4) {
        int runs = std::max(1, _wtoi(argv[3]));
        return StartupTime(argv[2], runs, argc > 4 ? argv[4] : L"");
    }
    return 2;
}

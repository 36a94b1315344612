// Sends an injection to a running player window, as tests and the demo do:
//   player_inject [--window HWND] [--source] VERB FIELD...
//   player_inject event 208 close 0 0       raise the command event with the word "close"
//   player_inject event 5101 8              raise a play-state change to 8
//   player_inject state 3                   set the play state without an event
//   player_inject fullscreen 1              enter full screen as the user would
//   player_inject play p2p ADDRESS 5 NAME P1 P2 P3 P4
//                                           the play-request message to the client's window
// Without --window the first player window found is used (--source: the first hidden
// event-source control). The exit code is 0 when the player carried the injection out.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "Injection.h"
#include "player/PlayerDispatchIds.h"

namespace {

struct Search {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindChild(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, search->className) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK FindTop(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    FindChild(window, lParam);
    if (!search->found) EnumChildWindows(window, FindChild, lParam);
    return search->found ? FALSE : TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    HWND target = nullptr;
    const wchar_t* className = L"TamriPlayerWindow";
    int first = 1;
    while (first < argc && wcsncmp(argv[first], L"--", 2) == 0) {
        if (wcscmp(argv[first], L"--window") == 0 && first + 1 < argc) {
            target = reinterpret_cast<HWND>(
                static_cast<UINT_PTR>(wcstoull(argv[first + 1], nullptr, 0)));
            first += 2;
        } else if (wcscmp(argv[first], L"--source") == 0) {
            className = L"TamriPlayerEventSource";
            ++first;
        } else {
            fwprintf(stderr, L"unknown option %ls\n", argv[first]);
            return 2;
        }
    }
    std::vector<std::wstring> fields(argv + first, argv + argc);
    tamriplayer::Injection injection;
    std::string error;
    if (!tamriplayer::ParseInjection(fields, injection, error)) {
        fwprintf(stderr, L"usage: player_inject [--window HWND] [--source] VERB FIELD... (%hs)\n",
                 error.c_str());
        return 2;
    }
    if (!target) {
        Search search = {className, nullptr};
        EnumWindows(FindTop, reinterpret_cast<LPARAM>(&search));
        target = search.found;
    }
    if (!target || !IsWindow(target)) {
        fwprintf(stderr, L"no player window\n");
        return 3;
    }
    const std::wstring text = tamriplayer::JoinFields(fields);
    COPYDATASTRUCT data = {};
    data.dwData = player::kInjectionTag;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(text.data());
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, 10000, &answer)) {
        fwprintf(stderr, L"the player window did not answer\n");
        return 4;
    }
    return answer ? 0 : 1;
}

// A stand-in for the main window in the update scenarios: runs the update check with the
// Win32 services against the update service on 127.0.0.1:<port>, counts the "package
// processed" reports its inbox hands a message-only window, and exits with that count once
// the download thread has ended (or is stopped after <seconds>). With "handover" it then
// hands what was recorded to the updater, as the next start of the client would, and
// adds 100 to the count when the updater was started.
//
//   update_client.exe <port> [seconds] [handover]

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "settings/ConfigStore.h"
#include "settings/WindowInbox.h"
#include "settings/WindowMessages.h"
#include "platform/UpdatePlatform_win.h"
#include "platform/Win32Platform_win.h"
#include "formats/FileVersionReader.h"
#include "update/UpdateManager.h"

namespace {

int g_processed = 0;
std::shared_ptr<settings::WindowInbox> g_inbox;

LRESULT CALLBACK CounterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == settings::kWmUpdateProcessed) {
        if (g_inbox) g_processed += static_cast<int>(g_inbox->Drain().size());
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 100;
    const uint16_t port = static_cast<uint16_t>(_wtoi(argv[1]));
    const DWORD seconds = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 120;
    const bool handover = argc > 3 && std::wstring(argv[3]) == L"handover";

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CounterProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PelboUpdateClientCounter";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 101;

    platform::Win32Platform win32;
    settings::ConfigStore config(win32.Services(), L"update_client");
    std::unique_ptr<platform::IDownloadFiles> files = platform::MakeWin32DownloadFiles();
    std::unique_ptr<platform::IHttpTransport> http = platform::MakeWin32HttpTransport();
    std::unique_ptr<platform::IShell> shell = platform::MakeWin32Shell();
    std::unique_ptr<platform::IWindowPoster> windows = platform::MakeWin32WindowPoster();
    update::UpdateService service(*http, L"127.0.0.1", port);
    update::UpdateServices services{
        config, *files, *http, *shell, *windows, [](const std::wstring& path) {
            formats::FileVersionReader reader;
            if (path.empty()) {
                reader.LoadSelf();
            } else {
                reader.Load(path);
            }
            return reader.ClientVersionString();
        }};
    auto manager = std::make_unique<update::UpdateManager>(services, service);
    g_inbox = std::make_shared<settings::WindowInbox>(
        [window](unsigned wake) { return PostMessageW(window, wake, 0, 0) != FALSE; });
    manager->SetWindow(window);
    manager->SetReports(g_inbox);
    manager->StartUpdateCheck(false);

    const DWORD start = GetTickCount();
    bool stopped = false;
    while (!manager->Join(0)) {
        if (!stopped && GetTickCount() - start > seconds * 1000) {
            manager->Stop();
            stopped = true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    g_processed += static_cast<int>(g_inbox->Drain().size());
    bool started = false;
    if (handover) {
        bool restart = false;
        bool exitNeeded = false;
        manager->SetUpdaterPause(0);
        started = manager->PrepareInstall(window, &restart) && manager->RunUpdater(&exitNeeded);
    }
    manager.reset();
    DestroyWindow(window);
    return g_processed + (started ? 100 : 0);
}

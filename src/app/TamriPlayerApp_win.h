#pragma once
// The application object: decides at start whether this process may run, runs the main
// window, and puts back at exit what start-up changed.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "settings/ConfigStore.h"
#include "settings/WindowMessages.h"
#include "framework/WinApp_win.h"
#include "platform/Handle_win.h"
#include "platform/Platform.h"

namespace platform {
class Win32Platform;
}

namespace app {

class IModuleRegistrar;

constexpr const wchar_t* kInstanceMutexName = L"{E02D94D6-E89C-4d9f-9C96-B592093948A1}";

class CTamriPlayerApp : public framework::CWinAppEx {
public:
    // Without services the application uses the Win32 ones.
    explicit CTamriPlayerApp(platform::Platform* services = nullptr);
    ~CTamriPlayerApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    LRESULT ProcessWndProcException(const std::exception* error, const MSG* message) override;

    // The folder of the running executable, with a trailing backslash.
    const std::wstring& ProgramFolder() const { return m_programFolder; }
    const std::wstring& ProductName() const { return m_productName; }
    settings::ConfigStore& Config();
    // Puts back the screen saver that start-up switched off; once.
    void RestoreScreenSaver();

    // How the process ends after an escaped exception has been reported and the exit
    // clean-up has run, or after an exit that left a worker thread running: at once,
    // without static destructors. Replaceable so that the report can be tested in a
    // running process.
    std::function<void(int exitCode)> m_endProcess;

private:
    void PrepareServices();
    bool RunForcedUpdateIfPending();
    void SwitchOffScreenSaver();
    bool HandOverToRunningInstance();
    void StartGdiplus();

    std::unique_ptr<platform::Win32Platform> m_ownPlatform;
    platform::Platform* m_services;
    std::unique_ptr<settings::ConfigStore> m_config;
    std::wstring m_productName;
    std::wstring m_programFolder;

    ULONG_PTR m_gdiplusToken = 0;
    platform::UniqueKernelHandle m_instanceMutex;
    bool m_screenSaverActive = false;
    int m_screenSaverTimeout = 60;
    bool m_oleStarted = false;
    bool m_exitDone = false;
    bool m_workersOutlived = false;     // the main window left a worker thread running
    bool m_reportingException = false;  // the error box is up, or the process is ending
};

// The text shown when an exception escapes a message handler: the FAQ page's address
// follows it.
std::wstring UnexpectedErrorText();

}  // namespace app

/*
 * Starts and ends the application process. InitInstance prepares the services first, then runs
 * these steps in order: a forced update if the registry asks for one, switching off the screen
 * saver, handing over to a running instance, common controls, GDI+ and OLE, and the
 * companion-module check. Last, it runs the main window as a modal dialog and returns FALSE.
 * ExitInstance undoes what start-up changed and does so only once. When the window left a worker
 * thread running, it ends the process at once. ProcessWndProcException shows a box for an
 * exception that escaped a message handler. On OK it runs that same exit and ends the process.
 */
#include "app/TamriPlayerApp_win.h"

#include <commctrl.h>
#include <objbase.h>
// objbase.h first: GDI+'s headers need the COM types that WIN32_LEAN_AND_MEAN leaves out.
#include <gdiplus.h>

#include "app/CompanionModules.h"
#include "app/ModuleRegistrar_win.h"
#include "dialogs/CloseSetting_win.h"
#include "dialogs/ForceUpdate_win.h"
#include "dialogs/Setting_win.h"
#include "formats/FileVersionReader.h"
#include "mainwnd/StartupChoices.h"
#include "mainwnd/TamriPlayerDlg_win.h"
#include "platform/UpdatePlatform_win.h"
#include "platform/Win32Platform_win.h"
#include "res/resource.h"
#include "services/UsageReports_win.h"
#include "skin/SkinList.h"
#include "update/UpdateManager.h"
#include "update/UpdateService.h"

// The pair is posted to another process's window in HandOverToRunningInstance, so neither side can
// change it alone.
static_assert(settings::kWmTrayNotify == WM_USER + 1001 &&
                  settings::kRestoreFromTray == WM_LBUTTONDBLCLK,
              "the tray callback and its restore click are the window system's numbers");

namespace app {

namespace {

std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut, and 0 means failure; both give an empty folder
    // rather than a wrong one. Example: "C:\P\app.exe" gives "C:\P\".
    std::wstring folder(path, length < MAX_PATH ? length : 0);
    size_t slash = folder.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

// A prompt ended from outside (the exit ends the window's dialogs with 0) is a cancel.
mainwnd::ClosePromptChoice RunClosePrompt(settings::ConfigStore& config, HWND owner,
                                          const std::wstring& skinFolder) {
    framework::CWnd parent(owner);
    dialogs::CCloseSetting prompt(config, &parent);
    prompt.SetSkinFolder(skinFolder);
    // Only IDOK counts as a choice; ExitChosen then picks between exiting and the configured close
    // action.
    if (prompt.DoModal() != IDOK) return mainwnd::ClosePromptChoice::kCancel;
    return prompt.ExitChosen() ? mainwnd::ClosePromptChoice::kExit
                               : mainwnd::ClosePromptChoice::kCloseAction;
}

bool RunSettingsDialog(settings::ConfigStore& config, const std::wstring& programFolder, HWND owner,
                       const std::wstring& skinFolder) {
    framework::CWnd parent(owner);
    dialogs::CSETTING settings(config, &parent);
    settings.SetSkinFolder(skinFolder);
    // Read afresh, so that a skin installed since the start is offered.
    settings.SetSkinList(
        skin::BuildSkinList(config.Services().files, programFolder + mainwnd::kSkinBase, L"xml"));
    return settings.DoModal() == IDOK;
}

// The update client of the process with the Win32 services it reaches. Its threads may
// outlive the main window by a bounded wait, so it and its services are never destroyed.
update::UpdateManager& ProcessUpdateClient(settings::ConfigStore& config) {
    // The four services are created on the first call only and shared by every later call;
    // release() gives up ownership, so no destructor ever runs for them.
    static platform::IHttpTransport* transport = platform::MakeWin32HttpTransport().release();
    static platform::IDownloadFiles* files = platform::MakeWin32DownloadFiles().release();
    static platform::IShell* shell = platform::MakeWin32Shell().release();
    static platform::IWindowPoster* windows = platform::MakeWin32WindowPoster().release();
    update::UpdateServices services{
        config, *files, *transport, *shell, *windows, [](const std::wstring& path) {
            formats::FileVersionReader version;
            // An empty path asks for this executable's own version, and any other path asks for
            // that file's version.
            if (path.empty()) {
                version.LoadSelf();
            } else {
                version.Load(path);
            }
            return version.ClientVersionString();
        }};
    return update::UpdateManager::Process(services, update::UpdateService::Process(*transport));
}

}  // namespace

std::wstring UnexpectedErrorText() {
    return std::wstring(L"程序运行出错，关闭程序或访问Pelbo常见问题页面查找解决方案，\n\n网址:") +
           PELBO_WEB_HOST + L"/sub_faq.shtml";
}

CTamriPlayerApp::CTamriPlayerApp(platform::Platform* services) : m_services(services) {
    // TerminateProcess ends the process without running static destructors or atexit handlers.
    m_endProcess = [](int exitCode) {
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    };
}

CTamriPlayerApp::~CTamriPlayerApp() = default;

settings::ConfigStore& CTamriPlayerApp::Config() {
    // Config may be called before InitInstance, because the store is made on first use.
    PrepareServices();
    return *m_config;
}

void CTamriPlayerApp::PrepareServices() {
    // m_config is set last, so its presence means the services, product name and folder are all
    // ready.
    if (m_config) return;
    if (!m_services) {
        // Without injected services the Win32 platform is created and owned here, and m_services
        // points into it.
        m_ownPlatform = std::make_unique<platform::Win32Platform>();
        m_services = &m_ownPlatform->Services();
    }
    formats::FileVersionReader version;
    version.LoadSelf();
    m_productName = version.ProductName();
    m_programFolder = ExecutableFolder();
    m_config = std::make_unique<settings::ConfigStore>(*m_services, m_productName);
}

BOOL CTamriPlayerApp::InitInstance() {
    PrepareServices();
    // These are reset before the switch-off, so RestoreScreenSaver acts only on what this run
    // changed.
    m_screenSaverTimeout = 60;
    m_screenSaverActive = false;

    // A pending forced update replaces the client entirely: the screen saver is left alone and no
    // running instance is looked for.
    if (RunForcedUpdateIfPending()) return FALSE;
    SwitchOffScreenSaver();
    // This comes before this process creates any window, so a window found by title belongs to
    // another process.
    if (HandOverToRunningInstance()) return FALSE;

    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinAppEx::InitInstance();
    StartGdiplus();
    // The main window hosts ActiveX controls, which need OLE on this thread.
    m_oleStarted = SUCCEEDED(OleInitialize(nullptr));

    Win32ModuleRegistrar registrar;
    platform::IStringTable& strings = m_services->strings;
    // A damaged install ends start-up; the check itself shows the box, with the text and caption
    // given here.
    if (!CheckCompanionModules(m_programFolder, registrar, m_services->messages,
                               strings.Text(IDS_DAMAGED_INSTALL),
                               m_productName + strings.Text(IDS_WARNING_SUFFIX))) {
        return FALSE;
    }

    mainwnd::MainWindowServices services(*m_config, m_programFolder);
    services.updates = &ProcessUpdateClient(*m_config);
    services.restoreScreenSaver = [this]() { RestoreScreenSaver(); };
    std::unique_ptr<platform::IShell> shell = platform::MakeWin32Shell();
    services.shell = shell.get();
    // The cancellation flag is ignored, so the report runs to its end once started.
    services.installReport = [](const std::atomic<bool>&) { ::services::SendInstallReportNow(); };
    services.systemReport = [this] {
        formats::FileVersionReader version;
        version.LoadSelf();
        return ::services::SystemReport(
            ::services::GatherSystemFacts(*m_config, version.ClientVersionString()));
    };
    services.closePrompt = [this](HWND owner, const std::wstring& skinFolder) {
        return RunClosePrompt(*m_config, owner, skinFolder);
    };
    services.settingsDialog = [this](HWND owner, const std::wstring& skinFolder) {
        return RunSettingsDialog(*m_config, m_programFolder, owner, skinFolder);
    };
    mainwnd::CTamriPlayerDlg dialog(std::move(services));
    // m_pMainWnd points at this stack dialog only while DoModal runs, and it is cleared before the
    // dialog is destroyed. ProcessWndProcException relies on this when it picks the owner of its
    // box.
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // This is read before the dialog is destroyed, and ExitInstance uses it to end the process at
    // once.
    m_workersOutlived = dialog.WorkersOutlived();
    return FALSE;
}

bool CTamriPlayerApp::RunForcedUpdateIfPending() {
    std::optional<uint32_t> force = m_config->ReadDword(
        platform::RegRoot::CurrentUser, settings::ProductPath(settings::kMainSetupKeyTemplate),
        L"Force", platform::RegAccess::AllAccess);
    // Only exactly 1 forces the update; a missing value or any other number lets start-up go on.
    if (!force || *force != 1) return false;
    dialogs::ForceUpdate prompt(*m_config);
    m_pMainWnd = &prompt;
    prompt.DoModal();
    m_pMainWnd = nullptr;
    return true;
}

void CTamriPlayerApp::SwitchOffScreenSaver() {
    BOOL active = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    if (!active) return;
    int timeout = m_screenSaverTimeout;
    // If this read fails, timeout keeps the 60 set in InitInstance, and that value is what gets
    // restored.
    SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    m_screenSaverTimeout = timeout;
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
    // The flag records that this run switched the saver off, so RestoreScreenSaver puts it back
    // once.
    m_screenSaverActive = true;
}

void CTamriPlayerApp::RestoreScreenSaver() {
    if (!m_screenSaverActive) return;
    // The active flag is put back first, then the timeout read at start-up.
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
    SystemParametersInfoW(SPI_SETSCREENSAVETIMEOUT, static_cast<UINT>(m_screenSaverTimeout),
                          nullptr, 0);
    m_screenSaverActive = false;
}

bool CTamriPlayerApp::HandOverToRunningInstance() {
    const std::wstring title = m_services->strings.Text(IDS_MAIN_TITLE);
    HWND running = FindWindowW(nullptr, title.c_str());
    m_instanceMutex.Reset(CreateMutexW(nullptr, FALSE, kInstanceMutexName));
    // GetLastError must be read straight after CreateMutexW. The handle is kept either way, so
    // this instance also holds the name.
    const bool mutexExisted = GetLastError() == ERROR_ALREADY_EXISTS;
    const bool windowFound = running && IsWindow(running);
    // Either sign is enough to hand over, but only a found window is posted to and brought
    // forward.
    if (!mutexExisted && !windowFound) return false;
    if (windowFound) {
        PostMessageW(running, settings::kWmTrayNotify, 0, settings::kRestoreFromTray);
        SetForegroundWindow(running);
    }
    return true;
}

void CTamriPlayerApp::StartGdiplus() {
    Gdiplus::GdiplusStartupInput input;
    // A zero token tells ExitInstance there is no GDI+ to shut down.
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
        m_gdiplusToken = 0;
}

int CTamriPlayerApp::ExitInstance() {
    // This can be reached both from ProcessWndProcException and as the exit override; the flag
    // makes any second call return 0 at once.
    if (m_exitDone) return 0;
    m_exitDone = true;
    RestoreScreenSaver();
    m_instanceMutex.Reset();
    if (m_gdiplusToken) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
    if (m_oleStarted) {
        OleUninitialize();
        m_oleStarted = false;
    }
    // The base exit runs after this class's own clean-up, and its code is the one the process ends
    // with.
    const int exitCode = CWinAppEx::ExitInstance();
    // A worker thread that missed its wait may wake from the network at any moment and
    // reach the configuration store and the platform objects, which static destruction
    // would free under it. Everything the program keeps is written by now: it ends here.
    if (m_workersOutlived && m_endProcess) m_endProcess(exitCode);
    return exitCode;
}

LRESULT CTamriPlayerApp::ProcessWndProcException(const std::exception*, const MSG*) {
    // The box runs its own message loop: a handler failing again meanwhile is not
    // reported with a second box.
    if (m_reportingException) return 0;
    m_reportingException = true;
    // This makes sure the messages service and m_productName are ready whenever this runs.
    PrepareServices();
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    int answer = m_services->messages.Show(owner, UnexpectedErrorText(), m_productName,
                                           platform::kMbIconError);
    // Any answer but OK clears the flag, so a later failure is reported again.
    if (answer != platform::kIdOk) {
        m_reportingException = false;
        return 0;
    }
    ExitInstance();
    // The clean-up has run: the process ends here rather than going back into a loop
    // whose mutex and GDI+ are gone.
    if (m_endProcess) m_endProcess(0);
    return 0;
}

}  // namespace app

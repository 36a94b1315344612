#include "mainwnd/TamriPlayerDlg_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "settings/WindowInbox.h"
#include "settings/WindowMessages.h"
#include "mainwnd/FrameHitTest.h"
#include "mainwnd/MainLayout.h"
#include "mainwnd/StartSequence.h"
#include "mainwnd/StartupChoices.h"
#include "player/PlayerDispatchIds.h"
#include "res/resource.h"
#include "platform/UpdatePlatform_win.h"
#include "formats/FileVersionReader.h"
#include "update/UpdateFolder.h"
#include "update/UpdateManager.h"
#include "update/UpdatePrompt_win.h"

namespace mainwnd {

namespace {

// The folder the update client downloads into, as it names it.
std::wstring UpgradeFolderOfThisProgram() {
    const std::unique_ptr<platform::IDownloadFiles> files = platform::MakeWin32DownloadFiles();
    return update::UpgradeFolder(files->TempFolder(), files->ProgramFileName());
}

// The colour of a bitmap's top-left pixel.
COLORREF CornerColour(HGDIOBJ bitmap) {
    COLORREF colour = RGB(0, 0, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return colour;
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF pixel = GetPixel(dc, 0, 0);
    if (pixel != CLR_INVALID) colour = pixel;
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

std::vector<std::wstring> ProcessArguments() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

// The program's file version, which the page may ask for.
std::wstring ProgramVersion() {
    formats::FileVersionReader version;
    version.LoadSelf();
    return version.FileVersion();
}

}  // namespace

void ChangeStyle(HWND window, int index, LONG_PTR remove, LONG_PTR add) {
    const LONG_PTR style = GetWindowLongPtrW(window, index);
    const LONG_PTR changed = (style & ~remove) | add;
    if (changed != style) SetWindowLongPtrW(window, index, changed);
}

CTamriPlayerDlg::CTamriPlayerDlg(MainWindowServices services)
    : CDialog(IDD_MAIN, nullptr),
      m_services(std::move(services)),
      m_config(m_services.config),
      m_programFolder(m_services.programFolder),
      m_settingsKey(settings::ProductPath(settings::kSettingsKeyTemplate)),
      m_setupKey(settings::ProductPath(settings::kMainSetupKeyTemplate)),
      m_icon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP))),
      m_accelerators(
          LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_ACCEL))),
      m_background(CreateSolidBrush(RGB(0, 0, 0))),
      m_skinFolder(ChooseSkin()),
      m_skin(m_config.Services(), m_skinGraphics, m_config.ProductName()),
      m_page(m_services.browserPage ? *m_services.browserPage : m_hostedPage),
      m_playerCalls(m_player, [this]() { return PlayerWindowDispatch(); }),
      m_pageScripts(m_page, [this] { return GuideShown(); }),
      m_tvWall(m_programFolder),
      m_bridge(m_playerCalls, *this, m_pageScripts, m_tvWall, m_config, ProgramVersion()),
      m_dispatch(*this, m_bridge),
      m_player(m_programFolder, m_skinFolder, m_config.ProductName(), &m_dispatch),
      m_guideAddress(std::wstring(PELBO_WEB_HOST) + L"/sports.html"),
      m_upgradeFolder(UpgradeFolderOfThisProgram()) {
    ReadCloseAction();
    m_grayPeriod = m_config.IsGrayPeriod();
    m_skin.SetFolder(m_programFolder + m_skinFolder);
    m_skin.SetGray(m_grayPeriod);
    m_skinLoaded = m_skin.Load();
    m_bridge.SetAppliedGrayState(m_grayPeriod);
    m_config.WriteLastRunDay();
    // No tracking limits until the window has its opening size.
    m_modes.minTrackWidth = 0;
}

CTamriPlayerDlg::~CTamriPlayerDlg() {
    // A window that never ran its exit sequence (it could not be created) still lets go
    // of its threads before the objects they use go.
    StopWorkers();
    if (m_inbox) m_inbox->Close();
}

std::wstring CTamriPlayerDlg::ChooseSkin() {
    m_previousSkinIndex = m_skinIndex;
    const std::optional<std::uint32_t> stored = m_config.ReadDword(
        platform::RegRoot::CurrentUser, settings::ProductPath(settings::kSkinKeyTemplate), L"skin");
    if (stored) m_skinIndex = *stored;
    SkinChoiceServices choice;
    choice.skinList = [this]() -> const skin::SkinList& {
        if (!m_skinList) {
            m_skinList =
                skin::BuildSkinList(m_config.Services().files, m_programFolder + kSkinBase, L"xml");
        }
        return *m_skinList;
    };
    choice.folderExists = [this](const std::wstring& folder) {
        const DWORD attributes = GetFileAttributesW((m_programFolder + folder).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    return ChooseSkinFolder(stored, choice);
}

void CTamriPlayerDlg::ReadCloseAction() {
    const std::optional<std::uint32_t> action =
        m_config.ReadDword(platform::RegRoot::CurrentUser, m_settingsKey, L"CloseAction");
    if (action) {
        m_closeAction = *action;
        return;
    }
    m_closeAction = 0;
    m_config.WriteDword(m_settingsKey, L"CloseAction", 0, true);
}

BOOL CTamriPlayerDlg::CreateControlSite(framework::COleControlContainer* container,
                                        framework::COleControlSite** site, UINT id,
                                        REFCLSID clsid) {
    if (id == kBrowserId) {
        *site = new (std::nothrow) framework::CBrowserSite(container, this);
        return TRUE;
    }
    if (id != IDC_EVENT_SOURCE) return CDialog::CreateControlSite(container, site, id, clsid);
    *site = m_player.CreateSite(container);
    return TRUE;
}

// The start-up steps on this window, once its skin has loaded.
class CTamriPlayerDlg::StartSteps final : public IStartSteps {
public:
    explicit StartSteps(CTamriPlayerDlg& window) : m_window(window) {}

    void ShowWithTrayIcon() override {
        m_window.m_tray.Add();
        ShowWindow(m_window.m_hWnd, SW_SHOW);
        m_window.ReplanRemindersSoon();
    }
    void StartLoadingPictureTimer() override {
        m_window.m_loadingTimer =
            SetTimer(m_window.m_hWnd, kLoadingPictureTimer, kLoadingPictureMs, nullptr);
    }
    void SendInstallReport() override {
        CTamriPlayerDlg& w = m_window;
        if (!w.m_config.IsFlagPresent(platform::RegRoot::CurrentUser, w.m_settingsKey,
                                      L"FirstRun")) {
            return;
        }
        if (w.m_services.installReport) w.m_installReport.Start(w.m_services.installReport);
        w.m_config.DeleteValue(w.m_settingsKey, L"FirstRun");
    }
    bool InitPlayer() override {
        return m_window.m_player.InitPlayer(m_window.m_hWnd, m_window.GetControlUnknown(IDC_PLAYER),
                                            m_window.m_grayPeriod);
    }
    void RequestClose() override { PostMessageW(m_window.m_hWnd, WM_CLOSE, 0, 0); }
    void RequestUpdateCheck() override {
        m_window.m_updateCheckDue = true;
        PostMessageW(m_window.m_hWnd, settings::kWmStartUpdateCheck, 0, 0);
    }
    void StartGuidePoller() override {
        m_window.m_tvWall.Start([inbox = m_window.m_inbox](std::wstring text, bool offer) {
            inbox->Push(settings::GuideAddressReport{std::move(text), offer});
        });
    }
    void RequestGuideScripts() override {
        if (GuideScripts::Named().empty()) return;
        PostMessageW(m_window.m_hWnd, settings::kWmRunGuideScripts, 0, 0);
    }

private:
    CTamriPlayerDlg& m_window;
};

BOOL CTamriPlayerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CreateBrowser();
    m_switches = settings::ParseStartSwitches(ProcessArguments());
    // The template is a tool window; the running program has a task-bar button.
    ChangeStyle(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
    SetIcon(m_icon, true);
    SetIcon(m_icon, false);
    ChangeStyle(m_hWnd, GWL_STYLE, WS_SYSMENU, 0);
    m_playerWindow = GetDlgItem(IDC_PLAYER);
    m_toggle.SubclassDlgItem(IDC_SIDE_TOGGLE, this);
    PlaceWindow();
    ShowLoadingPicture();
    ChangeStyle(m_hWnd, GWL_STYLE, 0, WS_THICKFRAME);
    CreateTooltip();
    m_tray.Attach(m_hWnd, settings::kWmTrayNotify,
                  m_config.Services().strings.Text(IDS_MAIN_TITLE));
    m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    // A client started by the elevated updater still hears the shell, which runs
    // unelevated, when a restarted task bar asks for the tray icons again; nothing else
    // from a lower level is let through.
    ChangeWindowMessageFilterEx(m_hWnd, m_taskbarCreated, MSGFLT_ALLOW, nullptr);

    m_inbox = std::make_shared<settings::WindowInbox>([window = m_hWnd](unsigned message) {
        return PostMessageW(window, message, 0, 0) != FALSE;
    });

    if (m_skinLoaded) {
        StartSteps steps(*this);
        // A player that cannot start leaves the window closing, with nothing more to do.
        if (!RunStartSequence(steps)) return TRUE;
    }
    ApplyStartupFlags();
    return TRUE;
}

void CTamriPlayerDlg::PlaceWindow() {
    const Placement placement =
        InitialPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    m_modes = InitialModeState(GetSystemMetrics(SM_CXSCREEN));
    m_modes.minTrackWidth = placement.width;
    m_modes.minTrackHeight = placement.height;
    m_modes.borders = {m_skin.TopHeight(), m_skin.LeftWidth(), m_skin.RightWidth(),
                       m_skin.BottomHeight()};
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, placement.x, placement.y, placement.width,
                 placement.height, SWP_SHOWWINDOW);
    // Centred again on the work area, which leaves out the task bar.
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;
    SetWindowPos(m_hWnd, nullptr, x < work.left ? work.left : x, y < work.top ? work.top : y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTamriPlayerDlg::ShowLoadingPicture() {
    HWND picture = GetDlgItem(IDC_LOADING);
    if (!picture) return;
    ChangeStyle(picture, GWL_STYLE, SS_TYPEMASK, SS_BITMAP);
    LoadLoadingPicture();
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    MoveWindow(picture, client.right - kPageWidth, 0, kPageWidth, client.bottom, TRUE);
    ShowWindow(picture, SW_SHOW);
}

// The picture is loaded with the skin (grey in the gray period), not at every layout.
void CTamriPlayerDlg::LoadLoadingPicture() {
    HWND picture = GetDlgItem(IDC_LOADING);
    if (!picture) return;
    platform::UniqueGdiObject image(static_cast<HGDIOBJ>(
        m_skinGraphics.LoadBitmapFile(m_programFolder + m_skinFolder + L"load.bmp")));
    if (image && m_grayPeriod) m_skinGraphics.TurnGray(image.Get());
    m_loadingBackground.Reset(image ? CreateSolidBrush(CornerColour(image.Get())) : nullptr);
    HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image.Get())));
    // The static hands back what it showed: ours, freed as the member takes the new one,
    // or a copy it made of it, freed here.
    if (previous && previous != m_loadingPicture.Get() && previous != image.Get()) {
        DeleteObject(previous);
    }
    m_loadingPicture = std::move(image);
}

void CTamriPlayerDlg::CreateTooltip() {
    if (!m_tips.Create(m_hWnd, TTS_ALWAYSTIP)) return;
    m_tips.AddTool(m_hWnd, L"");
    m_tips.SetDelayTime(TTDT_AUTOMATIC, 200);
    m_tips.Activate(true);
}

void CTamriPlayerDlg::ApplyStartupFlags() {
    // Script errors of the page raise no boxes.
    m_browser.SetSilent(true);
    // After an update the page is loaded fresh, past every cache.
    if (m_config.IsFlagPresent(platform::RegRoot::CurrentUser, m_settingsKey, L"ClearCache",
                               platform::RegAccess::AllAccess)) {
        m_browser.Refresh(REFRESH_COMPLETELY);
        m_config.DeleteValue(m_settingsKey, L"ClearCache");
    }
}

BOOL CTamriPlayerDlg::PreTranslateMessage(MSG* message) {
    if (!message) return FALSE;
    // A play request arrives sent by a component in this thread, never posted: a posted
    // one comes from elsewhere and its pointer means nothing here.
    if (message->message == settings::kWmPlayRequest && message->hwnd == m_hWnd) return TRUE;
    if (m_tips.m_hWnd) {
        MSG relayed = *message;
        // The caption buttons' tips follow the mouse over the drawn frame too: the tool is
        // the whole window, so a move in its frame is relayed as a move in the window.
        // A press on a caption button hides the tip, as a press in the window does.
        if (message->message >= WM_NCMOUSEMOVE && message->message <= WM_NCMBUTTONDBLCLK &&
            message->hwnd == m_hWnd) {
            POINT at = {static_cast<short>(LOWORD(message->lParam)),
                        static_cast<short>(HIWORD(message->lParam))};
            ScreenToClient(m_hWnd, &at);
            relayed.message = WM_MOUSEMOVE + (message->message - WM_NCMOUSEMOVE);
            relayed.wParam = 0;
            relayed.lParam = MAKELPARAM(at.x, at.y);
        }
        m_tips.RelayEvent(&relayed);
    }
    if ((message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) && m_accelerators &&
        TranslateAcceleratorW(m_hWnd, m_accelerators, message)) {
        return TRUE;
    }
    return CDialog::PreTranslateMessage(message);
}

bool CTamriPlayerDlg::OnCommand(UINT id, UINT code, HWND) {
    switch (id) {
        case IDOK:
        case IDCANCEL:
        case IDHELP:
            return true;  // Enter and Esc never end the main window
        case IDC_SIDE_TOGGLE:
            if (code == STN_CLICKED) ToggleSidePanel();
            return true;
        case kCmdHideToTray:
            HideToTray();
            return true;
        case kCmdTrayOpenOrHide:
            OpenOrHide();
            return true;
        case kCmdTrayOfficialSite:
            OpenOfficialSite();
            return true;
        case kCmdTrayAbout:
            OpenAboutBox();
            return true;
        case kCmdTrayExit:
            RunExitSequence();
            return true;
        case kCmdTrayReminders:
            ToggleReminders();
            return true;
        default:
            return OnTaskbarCommand(id);
    }
}

HBRUSH CTamriPlayerDlg::OnCtlColor(HDC dc, HWND control, UINT message) {
    if (message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC) return nullptr;
    // Around the centred loading picture, its own background colour.
    if (control && control == GetDlgItem(IDC_LOADING) && m_loadingBackground) {
        return static_cast<HBRUSH>(m_loadingBackground.Get());
    }
    SetTextColor(dc, RGB(200, 200, 200));
    SetBkColor(dc, RGB(0, 0, 0));
    return static_cast<HBRUSH>(m_background.Get());
}

bool CTamriPlayerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (OnFrameMessage(message, wParam, lParam, result)) return true;
    if (m_taskbarCreated && message == m_taskbarCreated) {
        // The shell restarted: the icon comes back.
        if (!m_closing) m_tray.Restore();
        return false;
    }
    switch (message) {
        case settings::kWmTrayNotify:
            OnTrayNotify(wParam, lParam);
            return true;
        case WM_WINDOWPOSCHANGING:
            OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
            return false;  // the default handling goes on
        case WM_SIZE:
            OnSize(static_cast<UINT>(wParam));
            return false;
        case WM_MOUSEMOVE:
            OnMiniMouseMove(wParam);
            return false;
        case WM_LBUTTONUP:
            OnMiniButtonUp(wParam, lParam);
            return false;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return false;  // then the default processing
        case WM_PAINT:
            OnPaint();
            result = 0;
            return true;
        case kWmPopupSystemMenu:
            // The task-bar button's menu instead of the system menu, which the default
            // processing would show first.
            if (!m_closing) ShowTaskbarMenu();
            result = 0;
            return true;
        case WM_TIMER:
            OnTimer(wParam);
            return false;  // then the default processing
        case WM_TIMECHANGE:
            ReplanRemindersSoon();
            return false;
        case WM_POWERBROADCAST:
            // Back from sleep: the reminder timer did not run meanwhile.
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) {
                ReplanRemindersSoon();
            }
            return false;
        case WM_CLOSE:
            RunExitSequence();
            result = 0;
            return true;
        case settings::kWmUpdateExit:
            RunExitSequence();
            result = 1;
            return true;
        case settings::kWmPlayRequest:
            OnPlayRequest(wParam);
            result = 0;
            return true;
        case settings::kWmUpdateProcessed:
        case settings::kWmGuideAddress:
            // Only a wake-up: what the workers report waits in the inbox.
            TakeWorkerReports();
            result = message == settings::kWmUpdateProcessed ? 1 : 0;
            return true;
        case settings::kWmRunGuideScripts:
            RunGuideScripts();
            result = 0;
            return true;
        case settings::kWmStartUpdateCheck:
            OnStartUpdateCheck();
            result = 1;
            return true;
        default:
            return false;
    }
}

// While the program starts in the tray, nothing may show the window.
void CTamriPlayerDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    if (m_switches.startHidden && pos) pos->flags &= ~SWP_SHOWWINDOW;
}

void CTamriPlayerDlg::OnPaint() {
    ChangeStyle(m_hWnd, GWL_STYLE, WS_SYSMENU, 0);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (!dc) return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    if (IsIconic(m_hWnd)) {
        SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, m_icon);
    } else {
        DrawFrameLines(dc, ComputeMainLayout(client.right, client.bottom, m_modes.panelCollapsed,
                                             m_modes.mini));
    }
    EndPaint(m_hWnd, &paint);
}

LRESULT CTamriPlayerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    // After the default processing: a restore may put the player back into full screen.
    if (message == WM_SYSCOMMAND && m_hWnd) AfterSysCommand(wParam);
    return result;
}

void CTamriPlayerDlg::AfterSysCommand(WPARAM command) {
    if ((command & 0xFFF0) == SC_RESTORE && m_fullScreenOnRestore) {
        PutPlayerFullScreen(1);
        m_fullScreenOnRestore = 0;
    }
}

void CTamriPlayerDlg::OnTimer(UINT_PTR id) {
    if (id == kLoadingPictureTimer) {
        HideLoadingPicture();
    } else if (id == kPlayQueueTimer) {
        m_bridge.AdvancePlayQueue();
    } else if (id == kTrayMenuTimer) {
        OnTrayMenuTimer();
    } else if (id == kReminderTimer) {
        PlanReminders();
    }
}

void CTamriPlayerDlg::HideLoadingPicture() {
    if (HWND picture = GetDlgItem(IDC_LOADING)) ShowWindow(picture, SW_HIDE);
    if (m_loadingTimer) {
        KillTimer(m_hWnd, kLoadingPictureTimer);
        m_loadingTimer = 0;
    }
}

void CTamriPlayerDlg::StartPlayQueueTimer(std::uint32_t milliseconds) {
    KillPlayQueueTimer();
    m_playQueueTimer = SetTimer(m_hWnd, kPlayQueueTimer, milliseconds, nullptr);
}

void CTamriPlayerDlg::KillPlayQueueTimer() {
    if (!m_playQueueTimer) return;
    KillTimer(m_hWnd, kPlayQueueTimer);
    m_playQueueTimer = 0;
}

void CTamriPlayerDlg::TakeWorkerReports() {
    if (!m_inbox) return;
    for (const settings::WorkerReport& report : m_inbox->Drain()) {
        if (m_closing) return;
        if (const auto* processed = std::get_if<settings::UpdateProcessedReport>(&report)) {
            OnUpdateProcessed(processed->forced, processed->popup);
        } else if (const auto* guide = std::get_if<settings::GuideAddressReport>(&report)) {
            m_bridge.UpdateGuideAddress(guide->text, guide->offer);
        }
    }
}

void CTamriPlayerDlg::OnUpdateProcessed(bool forced, std::uint32_t popup) {
    if (m_closing) return;
    if (forced) {
        m_forcedUpdate = true;
    } else {
        // The frame shows the update button when a downloaded setup waits.
        m_forcedUpdate = false;
        RepaintFrame();
    }
    m_config.WriteDword(m_settingsKey, L"UpgradePopup", popup, true);
}

void CTamriPlayerDlg::OnStartUpdateCheck() {
    // Only the window's own request, once the player is up, starts the check.
    if (!m_updateCheckDue || m_updateCheckStarted || m_closing || !m_services.updates) return;
    m_updateCheckDue = false;
    m_updatePrompt =
        std::make_unique<update::Win32UpdatePrompt>(m_hWnd, m_config.Services().strings);
    m_services.updates->SetReports(m_inbox);
    m_updateCheckStarted = m_services.updates->StartOfferThread(m_hWnd, *m_updatePrompt);
}

}  // namespace mainwnd

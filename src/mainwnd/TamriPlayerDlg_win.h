#pragma once
// The program's one top-level window: it hosts the player control and its hidden event
// source, keeps the tray icon, starts the worker threads and runs the exit sequence. The
// guide page's side goes through the page bridge; window modes and the drawn frame come
// in through the player-window operations.

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/CommandLine.h"
#include "settings/ConfigStore.h"
#include "settings/WindowInbox.h"
#include "dialogs/About_win.h"
#include "framework/BrowserHost_win.h"
#include "framework/Dialog_win.h"
#include "framework/ToolTipCtrl_win.h"
#include "framework/ScriptHost_win.h"
#include "mainwnd/ExitSequence.h"
#include "mainwnd/FrameHitTest.h"
#include "mainwnd/MainLayout.h"
#include "mainwnd/TrayIcon_win.h"
#include "mainwnd/TrayMenus.h"
#include "mainwnd/WindowModes.h"
#include "platform/Handle_win.h"
#include "platform/Shell.h"
#include "platform/WorkerThread_win.h"
#include "mainwnd/GuideScripts_win.h"
#include "mainwnd/PageAdapters_win.h"
#include "player/GuardedGuideCalls.h"
#include "player/GuidePageBridge.h"
#include "player/GuideExternal_win.h"
#include "player/GuideOrigin.h"
#include "player/PageBridge.h"
#include "player/PlayerEventDispatch.h"
#include "player/PlayerHost_win.h"
#include "player/PlayerWindow.h"
#include "services/ReminderSchedule.h"
#include "services/TvWallPoller_win.h"
#include "skin/LabelEx_win.h"
#include "skin/SkinList.h"
#include "skin/SkinPlatform_win.h"
#include "skin/SkinSet.h"
#include "skin/SplitterControl_win.h"

namespace update {
class UpdateManager;
class Win32UpdatePrompt;
}  // namespace update

namespace mainwnd {

// Timers of the main window.
constexpr UINT_PTR kLoadingPictureTimer = 2;
constexpr UINT kLoadingPictureMs = 120000;
constexpr UINT_PTR kPlayQueueTimer = 3;
constexpr UINT_PTR kTrayMenuTimer = 4;
constexpr UINT kTrayMenuWaitMs = 500;
// Set to the next reminder of a reserved programme; a short one plans the reminders again.
constexpr UINT_PTR kReminderTimer = 5;

// Commands of the main window's menus and accelerator.
constexpr UINT kCmdTrayOpenOrHide = 32775;
constexpr UINT kCmdTrayOfficialSite = 32776;
constexpr UINT kCmdTrayAbout = 32777;
constexpr UINT kCmdTrayExit = 32778;
constexpr UINT kCmdTrayReminders = 32779;
constexpr UINT kCmdHideToTray = 32781;  // Alt+F4
constexpr UINT kCmdTaskbarClose = 32789;
// The task-bar button asks for the window's menu.
constexpr UINT kWmPopupSystemMenu = 0x0313;

// What the user chose in the close prompt.
enum class ClosePromptChoice { kCancel, kExit, kCloseAction };

// What the window needs from the application.
struct MainWindowServices {
    MainWindowServices(settings::ConfigStore& store, std::wstring folder)
        : config(store), programFolder(std::move(folder)) {}

    settings::ConfigStore& config;
    std::wstring programFolder;  // with a trailing backslash
    // The update client; null runs no update check.
    update::UpdateManager* updates = nullptr;
    // Body of the install-report thread; an empty one is not started.
    platform::WorkerThread::Body installReport;
    // Puts back the screen saver the application switched off.
    std::function<void()> restoreScreenSaver;
    // Opens the help and feedback pages; null opens nothing.
    platform::IShell* shell = nullptr;
    // The settings dialog, given the owner and the full skin folder: true when the user
    // confirmed it. Empty: the settings button does nothing.
    std::function<bool(HWND owner, const std::wstring& skinFolder)> settingsDialog;
    // Asks what closing means when the user has not decided yet. Empty: the stored close
    // action applies.
    std::function<ClosePromptChoice(HWND owner, const std::wstring& skinFolder)> closePrompt;
    // The query string describing this system, for the feedback page.
    std::function<std::wstring()> systemReport;
    // What the guide page shows and where status scripts run; null: the hosted browser.
    // Tests present documents and frames of their own.
    IBrowserPage* browserPage = nullptr;
};

// The guide page's child window id.
constexpr UINT kBrowserId = 102;

// The one-pixel lines around the player.
void DrawFrameLines(HDC dc, const MainLayout& layout);

// Removes and adds bits of a window's style (GWL_STYLE) or extended style (GWL_EXSTYLE).
void ChangeStyle(HWND window, int index, LONG_PTR remove, LONG_PTR add);

class CTamriPlayerDlg : public framework::CDialog,
                        private player::IPlayerWindow,
                        private player::IPageWindow,
                        private framework::IBrowserOwner {
public:
    explicit CTamriPlayerDlg(MainWindowServices services);
    ~CTamriPlayerDlg() override;

    bool StartHidden() const { return m_switches.startHidden; }
    bool SkinLoaded() const { return m_skinLoaded; }
    const std::wstring& SkinFolder() const { return m_skinFolder; }
    bool Closing() const { return m_closing; }
    // A worker thread missed its bounded wait at exit and may still be running: the
    // process must end without destroying what such a thread may still use.
    bool WorkersOutlived() const { return m_workersOutlived; }
    // "vod" or "p2p": the kind of what plays, set by the page bridge.
    void SetPlayMode(const std::wstring& mode) override { m_playMode = mode; }
    const std::wstring& PlayMode() const override { return m_playMode; }
    player::CPlayerHost& Player() { return m_player; }
    framework::CBrowserHost& Browser() { return m_browser; }
    // The address of the page the browser shows (the guide address until it navigates).
    const std::wstring& CurrentAddress() const override { return m_currentAddress; }
    bool ErrorPageShown() const override { return m_errorPage; }
    player::GuidePageBridge& Bridge() { return m_bridge; }

    // Starts timer 3 (replacing a running one) or stops it, for the page bridge.
    void StartPlayQueueTimer(std::uint32_t milliseconds) override;
    void KillPlayQueueTimer() override;

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}      // Enter does not end the main window
    void OnCancel() override {}  // nor does Esc
    bool OnCommand(UINT id, UINT code, HWND control) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL CreateControlSite(framework::COleControlContainer* container,
                           framework::COleControlSite** site, UINT id, REFCLSID clsid) override;

private:
    class ExitSteps;
    class StartSteps;

    // Start-up.
    std::wstring ChooseSkin();
    void ReadCloseAction();
    void PlaceWindow();
    void ShowLoadingPicture();
    void LoadLoadingPicture();
    void CreateTooltip();
    void StartServices();
    void ApplyStartupFlags();

    // Messages.
    void OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnPaint();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT type);
    void OnTimer(UINT_PTR id);
    void AfterSysCommand(WPARAM command);
    void OnPlayRequest(WPARAM record);
    void TakeWorkerReports();
    void OnUpdateProcessed(bool forced, std::uint32_t popup);
    void OnStartUpdateCheck();
    void ShowAndRestore();
    void OnTrayMenuTimer();
    void ShowTrayMenu();
    void OpenOrHide();
    void OpenOfficialSite();
    void OpenAboutBox();
    void ShowTaskbarMenu();
    bool OnTaskbarCommand(UINT id);
    void PopupMenu(UINT menuId, POINT at);
    void HideLoadingPicture();

    // Reminders of reserved programmes.
    void ReplanRemindersSoon();
    void PlanReminders();
    void ShowReminders(const std::vector<services::Reminder>& due, services::LocalSeconds now);
    void OnReminderClick();
    void ToggleReminders();

    // The guide page.
    void CreateBrowser();
    IDispatch* ExternalObject() override;
    std::wstring OptionKeyPath() override;
    bool OnBeforeNavigate(const std::wstring& address, bool topFrame) override;
    bool OnNavigateComplete(const std::wstring& address, bool topFrame) override;
    void OnDocumentComplete(const std::wstring& address, bool topFrame) override;
    void OnNavigateError(const std::wstring& address, bool topFrame, std::int32_t status) override;
    bool OnNewWindow(const std::wstring& address) override;
    void OnElementClick(const std::wstring& className,
                        framework::IElementAttributes& element) override;
    // Whether the page may reach the client now: the window is ready for it and the
    // browser shows the guide's origin only.
    bool GuideShown();
    void RunGuideScripts();

    // Layout and modes.
    void Layout();
    void ToggleSidePanel();
    void SetToggleImage(const std::wstring& file);
    void ResizeKeepingPlace(int width, HWND insertAfter);
    void OnMiniMouseMove(WPARAM keys);
    void OnMiniButtonUp(WPARAM keys, LPARAM point);

    // The drawn frame.
    void RepaintFrame();
    void PaintFrame(HDC dc);
    // The frame's rectangles for the window as it is; returns the window rectangle drawn.
    RECT MeasureFrame();
    void DrawCaptionButtons(HDC dc, bool pressed, int state);
    void RedrawTopmostButton();
    void ApplyWindowRegion();
    bool UpdateOffered();
    void RunDownloadedSetup();
    POINT ToWindowPoint(LPARAM screenPoint) const;
    LRESULT OnNcHitTest(LPARAM point);
    void OnNcCalcSize(NCCALCSIZE_PARAMS* sizes);
    void OnNcMouseMove(WPARAM hit, LPARAM point);
    bool OnNcLButtonDown(WPARAM hit, LPARAM point);
    bool OnNcLButtonUp(WPARAM hit, LPARAM point);
    void OnNcLButtonDblClk(WPARAM hit, LPARAM point);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    void OnCloseButton();
    bool OnSettingsButton();
    void OpenMenuPage(FrameButton button);
    void SetTipText(const std::wstring& text);

    // The exit sequence and what it stops.
    void RunExitSequence();
    void EndOwnDialogs();
    void StopWorkers();

    // The player-window operations the player's events ask for.
    void SetMuteFlag(bool mute) override { m_mute = mute; }
    void ToggleTopmost() override;
    std::int32_t GetPlayerFullScreen() override;
    void PutPlayerFullScreen(std::int32_t value) override;
    void SetFullScreenOnRestore(std::int32_t value) override { m_fullScreenOnRestore = value; }
    void SaveNormalRect() override;
    bool IsMaximised() override;
    void SendSystemCommand(player::SystemCommand command, std::uint32_t lParam) override;
    void EnterMiniMode() override;
    void LeaveMiniMode() override;
    void SizeOneX() override;
    bool IsMiniMode() override { return m_modes.mini; }
    void SetPanelCollapsed(bool collapsed) override { m_modes.panelCollapsed = collapsed; }
    std::int32_t QueryCloseAction() override;
    void PostClose() override;
    void HideToTray() override;
    void StartMiniDrag() override;
    IDispatch* PlayerWindowDispatch();

    // What the page bridge asks of the window.
    bool IsMuted() override { return m_mute; }
    std::wstring ConnectingText(const std::wstring& name) override;
    bool IsGrayPeriod() override;
    void ApplyGraySkin(bool gray) override;
    void ReservationsChanged() override { ReplanRemindersSoon(); }

    MainWindowServices m_services;
    settings::ConfigStore& m_config;
    const std::wstring m_programFolder;
    const std::wstring m_settingsKey;
    const std::wstring m_setupKey;

    HICON m_icon;
    HACCEL m_accelerators;
    platform::UniqueGdiObject m_background;
    platform::UniqueGdiObject m_loadingPicture;
    platform::UniqueGdiObject m_loadingBackground;  // the picture's corner colour
    framework::CToolTipCtrl m_tips;
    TrayIcon m_tray;
    TrayClicks m_trayClicks;
    dialogs::CAbout m_about;  // modeless, at most one
    POINT m_trayMenuPoint = {};
    UINT m_taskbarCreated = 0;  // the shell's restart message
    settings::StartSwitches m_switches;

    // The skin.
    std::optional<skin::SkinList> m_skinList;
    std::uint32_t m_skinIndex = 0;
    std::uint32_t m_previousSkinIndex = 2;
    std::wstring m_skinFolder;  // chosen from the three members above
    skin::Win32SkinPlatform m_skinGraphics;
    skin::SkinSet m_skin;
    bool m_skinLoaded = false;
    bool m_grayPeriod = false;
    std::uint32_t m_closeAction = 0;

    // The player and the page. The bridge and the player's event dispatch only keep
    // references to what comes after them; nothing is called before the window starts.
    framework::CBrowserHost m_browser;
    HostedBrowserPage m_hostedPage{m_browser};
    IBrowserPage& m_page;
    PlayerCalls m_playerCalls;
    PageScripts m_pageScripts;
    services::TvWallPoller m_tvWall;
    player::GuidePageBridge m_bridge;
    player::PlayerEventDispatch m_dispatch;
    player::CPlayerHost m_player;
    HWND m_playerWindow = nullptr;
    std::wstring m_guideAddress;
    std::wstring m_currentAddress;
    bool m_errorPage = false;
    std::unique_ptr<player::GuardedGuideCalls> m_guarded;
    std::unique_ptr<GuideScripts> m_guideScripts;  // the development build's only
    platform::ComPtr<player::CGuideExternal> m_external;
    const player::GuideOrigin m_guideOrigin = player::GuideOrigin::FromBuild();
    std::wstring m_playMode = L"vod";

    // Reminders: what was shown (read once, written after each), and what a click on the
    // balloon now up plays.
    std::optional<services::ShownReminders> m_shownReminders;
    std::optional<player::PlayRequest> m_reminderPlay;

    // Timers and threads.
    UINT_PTR m_loadingTimer = 0;
    UINT_PTR m_playQueueTimer = 0;
    platform::WorkerThread m_installReport;
    std::unique_ptr<update::Win32UpdatePrompt> m_updatePrompt;
    // What the worker threads report; shared with them, closed when the window goes.
    std::shared_ptr<settings::WindowInbox> m_inbox;
    bool m_updateCheckDue = false;  // the window asked for the update check
    bool m_updateCheckStarted = false;
    bool m_workersOutlived = false;
    bool m_forcedUpdate = false;

    // Modes and layout.
    ModeState m_modes;
    bool m_mute = false;
    std::int32_t m_fullScreenOnRestore = 0;
    RECT m_normalRect = {};
    MiniDrag m_drag;
    HWND m_clickTarget = nullptr;
    skin::CLabelEx m_toggle;     // control 1002, the side-panel toggle
    std::wstring m_toggleImage;  // the file it shows
    // A splitter the window keeps without a window of its own.
    skin::CSplitterControl m_splitter;

    // The drawn frame, measured before every paint.
    skin::FrameRects m_frame;
    std::wstring m_lastTip;
    // Where the update client keeps its downloads: the update button starts only a file
    // from there.
    const std::wstring m_upgradeFolder;
    bool m_hoverTracking = true;

    std::atomic<bool> m_closing{false};
    ExitSequence m_exit;
};

}  // namespace mainwnd

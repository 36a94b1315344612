// The main window in the notification area and on the task bar: the tray icon's callback
// with its menu, showing and hiding the window from the tray, and the menu of the task-bar
// button. What a menu item does is decided in TrayMenus.

#include "mainwnd/TamriPlayerDlg_win.h"

#include <shellapi.h>

#include "settings/WindowMessages.h"
#include "player/PlayerDispatchIds.h"
#include "res/resource.h"

namespace mainwnd {

namespace {

constexpr const wchar_t* kOfficialSitePath = L"/sports/";

}  // namespace

void CTamriPlayerDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    // The icon's own callbacks carry its id 0: 1 comes from a sender that wants the
    // program closed.
    if (wParam == 1) {
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    switch (lParam) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // The menu waits half a second for a double click, without holding the thread.
            GetCursorPos(&m_trayMenuPoint);
            m_trayClicks.Pressed();
            SetTimer(m_hWnd, kTrayMenuTimer, kTrayMenuWaitMs, nullptr);
            break;
        case settings::kRestoreFromTray:
            m_trayClicks.DoubleClicked();
            KillTimer(m_hWnd, kTrayMenuTimer);
            ShowAndRestore();
            break;
        case NIN_BALLOONUSERCLICK:
            OnReminderClick();
            break;
        case NIN_BALLOONTIMEOUT:
            m_reminderPlay.reset();  // a later click on the icon is no answer to it
            break;
        default:
            break;
    }
}

void CTamriPlayerDlg::OnTrayMenuTimer() {
    KillTimer(m_hWnd, kTrayMenuTimer);
    if (!m_trayClicks.WaitEnded() || m_closing) return;
    // Without a notification area there is no icon to hang the menu on.
    if (!FindWindowW(L"Shell_TrayWnd", nullptr) &&
        !FindWindowW(L"NotifyIconOverflowWindow", nullptr)) {
        return;
    }
    ShowTrayMenu();
}

void CTamriPlayerDlg::ShowTrayMenu() { PopupMenu(IDR_TRAY_MENU, m_trayMenuPoint); }

void CTamriPlayerDlg::PopupMenu(UINT menuId, POINT at) {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(menuId));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu, 0);
    if (popup && menuId == IDR_TRAY_MENU) {
        const std::wstring text =
            m_config.Services().strings.Text(OpenOrHideText(IsWindowVisible(m_hWnd) != FALSE));
        if (!text.empty()) {
            ModifyMenuW(popup, IDM_TRAY_OPEN_OR_HIDE, MF_BYCOMMAND | MF_STRING,
                        IDM_TRAY_OPEN_OR_HIDE, text.c_str());
        }
        CheckMenuItem(popup, IDM_TRAY_REMINDERS,
                      MF_BYCOMMAND | (m_config.RemindersOn() ? MF_CHECKED : MF_UNCHECKED));
    }
    if (popup) {
        // The menu closes when the user clicks elsewhere only when its owner is in front,
        // and the message after it lets the menu's loop end.
        SetForegroundWindow(m_hWnd);
        TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
        PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
    DestroyMenu(menu);
}

// A double click on the icon, a second start of the program or a play request brings the
// window back.
void CTamriPlayerDlg::ShowAndRestore() {
    if (m_closing) return;
    const ComeBack steps =
        ComeBackFromTray(IsWindowVisible(m_hWnd) != FALSE, m_fullScreenOnRestore == 1);
    if (steps.fullScreenRestore) {
        // The player goes back to full screen with the restore.
        if (steps.showFirst) {
            m_switches.startHidden = false;
            ShowWindow(m_hWnd, SW_SHOW);
            ChangeStyle(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
            SetForegroundWindow(m_hWnd);
        }
        SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    }
    m_switches.startHidden = false;
    if (!IsZoomed(m_hWnd)) SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(m_hWnd, IsWindowVisible(m_hWnd) ? SW_SHOWNORMAL : SW_RESTORE);
    ChangeStyle(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
    SetForegroundWindow(m_hWnd);
    OnSize(SIZE_RESTORED);
}

void CTamriPlayerDlg::OpenOrHide() {
    m_switches.startHidden = false;
    if (IsWindowVisible(m_hWnd)) {
        if (m_playerWindow) m_player.CallMethod(player::dispatch::kStopAll);
        ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    OnSize(SIZE_RESTORED);
    // Only a window that shows puts the player back into full screen.
    if (m_fullScreenOnRestore == 1) PutPlayerFullScreen(1);
}

void CTamriPlayerDlg::OpenOfficialSite() {
    if (m_services.shell) {
        m_services.shell->Open(std::wstring(PELBO_WEB_HOST) + kOfficialSitePath, L"",
                               platform::kShowNormal);
    }
}

void CTamriPlayerDlg::OpenAboutBox() {
    if (!m_closing) m_about.Open(m_hWnd, m_programFolder + m_skinFolder);
}

void CTamriPlayerDlg::ShowTaskbarMenu() {
    POINT at = {};
    GetCursorPos(&at);
    PopupMenu(IDR_TASKBAR_MENU, at);
}

bool CTamriPlayerDlg::OnTaskbarCommand(UINT id) {
    const TaskbarStep step = TaskbarCommand(id);
    switch (step.kind) {
        case TaskbarStep::kRestore:
            if (IsZoomed(m_hWnd)) SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            if (m_fullScreenOnRestore == 1) PutPlayerFullScreen(1);
            return true;
        case TaskbarStep::kSystemCommand:
            SendMessageW(m_hWnd, WM_SYSCOMMAND, step.systemCommand, 0);
            return true;
        case TaskbarStep::kExit:
            RunExitSequence();
            return true;
        case TaskbarStep::kNone:
            return false;
    }
    return false;
}

}  // namespace mainwnd

#include "mainwnd/TamriPlayerDlg_win.h"

#include <shellapi.h>

#include <vector>

#include "app/WindowMessages.h"
#include "res/resource.h"

namespace mainwnd {

namespace {

std::vector<std::wstring> ProcessArguments() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

}  // namespace

CTamriPlayerDlg::CTamriPlayerDlg(app::ConfigStore& config, std::wstring programFolder,
                                 framework::CWnd* parent)
    : CDialog(IDD_MAIN, parent),
      m_config(config),
      m_programFolder(std::move(programFolder)),
      m_icon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP))),
      m_background(CreateSolidBrush(RGB(0, 0, 0))) {
    m_config.WriteLastRunDay();
}

BOOL CTamriPlayerDlg::OnInitDialog() {
    m_switches = app::ParseStartSwitches(ProcessArguments());
    // The template is a tool window; the running program shows on the task bar.
    LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW);
    SetIcon(m_icon, true);
    SetIcon(m_icon, false);
    return CDialog::OnInitDialog();
}

HBRUSH CTamriPlayerDlg::OnCtlColor(HDC dc, HWND, UINT) {
    SetTextColor(dc, RGB(200, 200, 200));
    SetBkColor(dc, RGB(0, 0, 0));
    return static_cast<HBRUSH>(m_background.Get());
}

bool CTamriPlayerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case app::kWmTrayNotify:
            OnTrayNotify(wParam, lParam);
            return true;
        case WM_WINDOWPOSCHANGING:
            OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
            return false;  // the default handling goes on
        case WM_CLOSE:
            EndDialog(IDCANCEL);
            return true;
        default:
            (void)result;
            return false;
    }
}

void CTamriPlayerDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam == 1) {
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    if (lParam == app::kRestoreFromTray) ShowAndRestore();
}

// While the program starts in the tray, nothing may show the window.
void CTamriPlayerDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    if (m_switches.startHidden && pos) pos->flags &= ~SWP_SHOWWINDOW;
}

void CTamriPlayerDlg::ShowAndRestore() {
    m_switches.startHidden = false;
    ShowWindow(m_hWnd, SW_SHOW);
    if (IsIconic(m_hWnd)) ShowWindow(m_hWnd, SW_RESTORE);
    SetForegroundWindow(m_hWnd);
}

}  // namespace mainwnd

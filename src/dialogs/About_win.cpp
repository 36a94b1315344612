/*
 * Builds the modeless about box. The constructor fills its texts from the running program's
 * version resource. Open closes any open box and recreates the window with the given skin folder,
 * then CentreOn places it over a visible parent, or else over the monitor's work area, keeping it
 * inside that work area.
 */
#include "dialogs/About_win.h"

#include <algorithm>

#include "res/resource.h"
#include "formats/FileVersionReader.h"

namespace dialogs {

CAbout::CAbout()
    : SkinnedDialog(IDD_ABOUT, L"Copyright.bmp", {IDC_ABOUT_VERSION, IDC_ABOUT_COPYRIGHT}) {
    formats::FileVersionReader version;
    version.LoadSelf();
    // The product name, the word Beta and the file version are joined with no spaces between them.
    m_strProductVersion = version.ProductName() + L"Beta" + version.FileVersion();
    m_strCopyright = version.LegalCopyright();
    m_strVersion = m_strProductVersion;
}

void CAbout::DoDataExchange(framework::CDataExchange& dx) {
    SkinnedDialog::DoDataExchange(dx);
    framework::DDX_Text(dx, IDC_ABOUT_VERSION, m_strVersion);
    framework::DDX_Text(dx, IDC_ABOUT_COPYRIGHT, m_strCopyright);
}

bool CAbout::Open(HWND parent, const std::wstring& skinFolder) {
    Close();
    SetSkinFolder(skinFolder);
    m_owner.Attach(parent);
    if (!Create(&m_owner)) return false;
    ShowWindow(m_hWnd, SW_SHOW);
    CentreOn(parent);
    return true;
}

void CAbout::Close() {
    if (m_hWnd) DestroyWindow(m_hWnd);
}

void CAbout::CentreOn(HWND parent) {
    RECT box = {};
    GetWindowRect(m_hWnd, &box);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(parent ? parent : m_hWnd, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    RECT area = monitor.rcWork;
    // A hidden or minimised parent gives no useful rectangle, so its monitor's work area is used
    // instead.
    if (parent && IsWindowVisible(parent) && !IsIconic(parent)) GetWindowRect(parent, &area);
    const LONG width = box.right - box.left;
    const LONG height = box.bottom - box.top;
    LONG x = area.left + (area.right - area.left - width) / 2;
    LONG y = area.top + (area.bottom - area.top - height) / 2;
    // Clamped to the work area. For example, a 400-wide box over a parent spanning 0 to 200 gives
    // x = 0 + (200 - 400) / 2 = -100, which is pulled back to a work-area left edge of 0.
    x = std::max(monitor.rcWork.left, std::min(x, monitor.rcWork.right - width));
    y = std::max(monitor.rcWork.top, std::min(y, monitor.rcWork.bottom - height));
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace dialogs

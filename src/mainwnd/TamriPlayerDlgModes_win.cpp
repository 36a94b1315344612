// The main window's layout and modes: the side panel, mini mode with its drag, the 1x size,
// topmost and the tracking sizes. The decisions are in WindowModes; this file measures the
// window, calls the system with their results and moves the children.

#include "mainwnd/TamriPlayerDlg_win.h"

#include "mainwnd/FrameHitTest.h"
#include "mainwnd/MainLayout.h"
#include "player/PlayerDispatchIds.h"
#include "res/resource.h"

namespace mainwnd {

namespace {

constexpr COLORREF kFrameLineColour = RGB(85, 82, 79);

void MoveChild(HWND child, const Box& box, bool repaint) {
    if (child) MoveWindow(child, box.x, box.y, box.width, box.height, repaint ? TRUE : FALSE);
}

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

void DrawFrameLines(HDC dc, const MainLayout& layout) {
    platform::UniqueGdiObject brush(CreateSolidBrush(kFrameLineColour));
    for (const Box& line : layout.lines) {
        RECT rect = {line.x, line.y, line.x + line.width, line.y + line.height};
        FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
    }
}

void CTamriPlayerDlg::OnSize(UINT type) {
    // A minimised window has no client area to lay out; the restore brings its own size.
    if (type == SIZE_MINIMIZED || !m_hWnd) return;
    ApplyWindowRegion();
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    OnClientSized(m_modes, client.right, client.bottom);
    Layout();
}

void CTamriPlayerDlg::Layout() {
    if (!m_hWnd || m_closing || IsIconic(m_hWnd)) return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const RECT window = WindowRect(m_hWnd);
    if (const std::optional<int> width =
            PanelGeometryStep(m_modes, client.right, window.right - window.left)) {
        // The resize lays the window out again; a topmost window stays topmost.
        ResizeKeepingPlace(*width, m_modes.topmost ? HWND_TOPMOST : HWND_NOTOPMOST);
    }
    SetToggleImage(ToggleImageFile(m_modes.panelCollapsed, IsZoomed(m_hWnd) != FALSE));

    GetClientRect(m_hWnd, &client);
    const MainLayout layout =
        ComputeMainLayout(client.right, client.bottom, m_modes.panelCollapsed, m_modes.mini);
    if (HDC dc = GetDC(m_hWnd)) {
        DrawFrameLines(dc, layout);
        ReleaseDC(m_hWnd, dc);
    }
    // Repainted as it moves: a player that is not playing draws only when asked.
    MoveChild(m_playerWindow, layout.player, true);
    HWND loading = GetDlgItem(IDC_LOADING);
    HWND toggle = GetDlgItem(IDC_SIDE_TOGGLE);
    MoveChild(loading, layout.loading, true);
    if (toggle) {
        MoveChild(toggle, layout.toggle, true);
        InvalidateRect(toggle, nullptr, TRUE);
    }
    HWND page = m_browser.Window();
    MoveChild(page, layout.page, !m_modes.panelCollapsed);
    if (page && !m_modes.panelCollapsed) UpdateWindow(page);
    // The page paints over its siblings: the loading picture in front of it paints again.
    if (loading && IsWindowVisible(loading)) {
        RedrawWindow(loading, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    if (m_playerWindow) ShowWindow(m_playerWindow, SW_SHOW);
}

// The toggle's picture is loaded when it changes, not at every layout.
void CTamriPlayerDlg::SetToggleImage(const std::wstring& file) {
    if (file == m_toggleImage || !m_toggle.m_hWnd) return;
    m_toggleImage = file;
    m_toggle.SetGray(m_grayPeriod);
    m_toggle.SetImage(m_programFolder + m_skinFolder + file);
}

void CTamriPlayerDlg::ResizeKeepingPlace(int width, HWND insertAfter) {
    const RECT window = WindowRect(m_hWnd);
    SetWindowPos(m_hWnd, insertAfter, window.left, window.top, width, window.bottom - window.top,
                 SWP_SHOWWINDOW);
}

void CTamriPlayerDlg::ToggleSidePanel() {
    const RECT window = WindowRect(m_hWnd);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const std::optional<int> width =
        mainwnd::ToggleSidePanel(m_modes, window.right - window.left, IsZoomed(m_hWnd) != FALSE,
                                 client.right, client.bottom);
    if (!width) {
        Layout();
        return;
    }
    ResizeKeepingPlace(*width, m_modes.topmost ? HWND_TOPMOST : HWND_NOTOPMOST);
}

void CTamriPlayerDlg::ToggleTopmost() {
    SetWindowPos(m_hWnd, m_modes.topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
    m_player.CallMethod(player::dispatch::kSetText,
                        {framework::Variant(static_cast<long>(player::text_code::kTopmost)),
                         framework::Variant(std::wstring(m_modes.topmost ? player::kTopmostOff
                                                                         : player::kTopmostOn))});
    m_modes.topmost = !m_modes.topmost;
    if (!m_modes.mini) RedrawTopmostButton();
}

void CTamriPlayerDlg::EnterMiniMode() {
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const std::optional<Box> box =
        mainwnd::EnterMiniMode(m_modes, desktop.right - desktop.left, desktop.bottom - desktop.top);
    if (!box) return;
    ChangeStyle(m_hWnd, GWL_STYLE, WS_CAPTION, 0);
    SetWindowPos(m_hWnd, nullptr, box->x, box->y, box->width, box->height,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    RepaintFrame();
}

void CTamriPlayerDlg::LeaveMiniMode() {
    // Without a rectangle saved by mini mode the window takes its 1x size where it is.
    if (IsRectEmpty(&m_normalRect)) {
        SizeOneX();
        return;
    }
    const Box box = mainwnd::LeaveMiniMode(m_modes, m_normalRect.left, m_normalRect.top,
                                           m_normalRect.right, m_normalRect.bottom);
    ChangeStyle(m_hWnd, GWL_STYLE, 0, WS_CAPTION);
    SetWindowPos(m_hWnd, nullptr, box.x, box.y, box.width, box.height,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    RepaintFrame();
}

void CTamriPlayerDlg::SizeOneX() {
    const RECT window = WindowRect(m_hWnd);
    const Box box = mainwnd::SizeOneX(m_modes, window.left, window.top);
    ChangeStyle(m_hWnd, GWL_STYLE, 0, WS_CAPTION);
    SetWindowPos(m_hWnd, nullptr, box.x, box.y, box.width, box.height,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    RepaintFrame();
}

void CTamriPlayerDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    if (!info || m_modes.minTrackWidth <= 0) return;
    int width = 0;
    int height = 0;
    MinimumTrackSize(m_modes, width, height);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const MinMax sizes =
        ComputeMinMax(width, height, {work.left, work.top, work.right, work.bottom});
    info->ptMinTrackSize = {sizes.minTrackWidth, sizes.minTrackHeight};
    info->ptMaxPosition = {sizes.maxPositionX, sizes.maxPositionY};
    info->ptMaxSize = {sizes.maxWidth, sizes.maxHeight};
}

// The player reported a press in mini mode: the window follows the mouse until the release.
void CTamriPlayerDlg::StartMiniDrag() {
    if (!m_modes.mini) return;
    POINT cursor = {};
    GetCursorPos(&cursor);
    mainwnd::StartMiniDrag(m_drag, cursor.x, cursor.y);
    SetCapture(m_hWnd);
}

void CTamriPlayerDlg::OnMiniMouseMove(WPARAM keys) {
    if (!m_modes.mini || !(keys & MK_LBUTTON)) return;
    POINT cursor = {};
    GetCursorPos(&cursor);
    const std::optional<Offset> offset = MoveMiniDrag(m_drag, cursor.x, cursor.y);
    if (!offset) return;
    const RECT window = WindowRect(m_hWnd);
    MoveWindow(m_hWnd, window.left + offset->dx, window.top + offset->dy,
               window.right - window.left, window.bottom - window.top, TRUE);
}

// A press and release without movement is a click on the player: the release goes to the
// player's window, at the same place in its own coordinates.
void CTamriPlayerDlg::OnMiniButtonUp(WPARAM keys, LPARAM point) {
    if (!m_modes.mini) return;
    const bool click = EndMiniDrag(m_drag);
    if (click && m_playerWindow && IsWindow(m_playerWindow)) {
        POINT at = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
        MapWindowPoints(m_hWnd, m_playerWindow, &at, 1);
        PostMessageW(m_playerWindow, WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    }
    if (GetCapture() == m_hWnd) ReleaseCapture();
}

}  // namespace mainwnd

// The main window's drawn frame: the non-client area sized and painted from the skin, the
// caption buttons with their states and tooltips, the menu row, the update button, the
// cursors and the rounded window region. Which button a point is on comes from
// FrameHitTest; the skin set draws.

#include "mainwnd/TamriPlayerDlg_win.h"

#include <shellapi.h>
#include <commctrl.h>

#include "mainwnd/FrameHitTest.h"
#include "mainwnd/MenuPages.h"
#include "framework/WindowRegion_win.h"
#include "platform/UpdatePlatform_win.h"
#include "update/RecordedPackages.h"
#include "update/UpdateFolder.h"

namespace mainwnd {

namespace {

// Below this width the frame bitmaps would overlap: nothing is drawn.
constexpr int kNarrowestFramedWindow = 270;
constexpr int kCornerRound = 8;

// The window's device context, released with the object.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_window(window), m_dc(GetWindowDC(window)) {
        if (!m_dc) m_dc = GetWindowDC(window);
    }
    ~WindowDc() {
        if (m_dc) ReleaseDC(m_window, m_dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

POINT ScreenPoint(LPARAM point) {
    return {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
}

// A maximised window reaches past the screen's right edge; its frame ends there.
void LimitMaximisedRight(HWND window, RECT& rect) {
    if (!IsZoomed(window)) return;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (rect.right > screenWidth) rect.right = screenWidth;
}

}  // namespace

POINT CTamriPlayerDlg::ToWindowPoint(LPARAM screenPoint) const {
    POINT point = ScreenPoint(screenPoint);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    point.x -= window.left;
    point.y -= window.top;
    return point;
}

bool CTamriPlayerDlg::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_NCCALCSIZE:
            if (!wParam || m_skin.TopHeight() <= 0) return false;
            OnNcCalcSize(reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
            result = 0;
            return true;
        case WM_NCPAINT: {
            WindowDc dc(m_hWnd);
            if (dc.Get()) PaintFrame(dc.Get());
            result = 1;
            return true;
        }
        case WM_NCACTIVATE:
            // The system never paints its own caption over the drawn one.
            ChangeStyle(m_hWnd, GWL_STYLE, WS_SYSMENU, 0);
            result = TRUE;
            return true;
        case WM_NCMOUSEMOVE:
            if (wParam != HTCAPTION || m_modes.mini) return false;
            OnNcMouseMove(wParam, lParam);
            return false;
        case WM_NCLBUTTONDOWN:
            if (!OnNcLButtonDown(wParam, lParam)) return false;
            result = 0;
            return true;
        case WM_NCLBUTTONUP:
            if (m_modes.mini) {
                result = 0;
                return true;
            }
            if (!OnNcLButtonUp(wParam, lParam)) return false;
            result = 0;
            return true;
        case WM_NCLBUTTONDBLCLK:
            OnNcLButtonDblClk(wParam, lParam);
            result = 0;
            return true;
        case WM_NCHITTEST:
            result = OnNcHitTest(lParam);
            return true;
        case WM_SETCURSOR:
            result = OnSetCursor(wParam, lParam);
            return true;
        default:
            return false;
    }
}

// The system's hit test knows only its own caption height; the drawn caption is taller,
// and all of it moves the window and holds the buttons.
LRESULT CTamriPlayerDlg::OnNcHitTest(LPARAM point) {
    const LRESULT hit = DefWindowProcW(m_hWnd, WM_NCHITTEST, 0, point);
    if (m_modes.mini || (hit != HTNOWHERE && hit != HTBORDER)) return hit;
    const POINT at = ToWindowPoint(point);
    return at.y >= 0 && at.y < m_skin.TopHeight() ? HTCAPTION : hit;
}

void CTamriPlayerDlg::OnNcCalcSize(NCCALCSIZE_PARAMS* sizes) {
    if (!sizes) return;
    RECT& proposed = sizes->rgrc[0];
    LimitMaximisedRight(m_hWnd, proposed);
    if (m_modes.mini) {
        InflateRect(&proposed, -kMiniFrame, -kMiniFrame);
        return;
    }
    proposed.top += m_skin.TopHeight();
    proposed.left += m_skin.LeftWidth();
    proposed.right -= m_skin.RightWidth();
    proposed.bottom -= m_skin.BottomHeight();
}

RECT CTamriPlayerDlg::MeasureFrame() {
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    LimitMaximisedRight(m_hWnd, window);
    m_skin.ComputeFrameRects(window.left, window.right);
    m_frame = m_skin.Rects();
    m_modes.borders = {m_skin.TopHeight(), m_skin.LeftWidth(), m_skin.RightWidth(),
                       m_skin.BottomHeight()};
    return window;
}

void CTamriPlayerDlg::PaintFrame(HDC dc) {
    if (!m_skinLoaded) {
        ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    const RECT window = MeasureFrame();
    if (window.right - window.left < kNarrowestFramedWindow) return;
    if (m_modes.mini) {
        m_skin.DrawMiniFrame(dc, window.left, window.top, window.right, window.bottom);
        return;
    }
    const bool offerUpdate = UpdateOffered();
    // The page and the player follow the gray period as the frame is painted.
    if (!m_closing) m_bridge.SyncColourScheme();
    m_skin.DrawFrame(dc, window.left, window.top, window.right, window.bottom, offerUpdate);
    DrawCaptionButtons(dc, false, kStateNone);
}

void CTamriPlayerDlg::DrawCaptionButtons(HDC dc, bool pressed, int state) {
    if (!m_skinLoaded) return;
    if (dc) {
        m_skin.DrawCaptionButtons(dc, m_modes.topmost, IsZoomed(m_hWnd) != FALSE, pressed, state);
        return;
    }
    WindowDc window(m_hWnd);
    if (window.Get()) {
        m_skin.DrawCaptionButtons(window.Get(), m_modes.topmost, IsZoomed(m_hWnd) != FALSE, pressed,
                                  state);
    }
}

void CTamriPlayerDlg::RepaintFrame() {
    WindowDc dc(m_hWnd);
    // Without a device context nothing is drawn and nothing moves.
    if (!dc.Get()) return;
    PaintFrame(dc.Get());
    Layout();
}

// The topmost button's picture follows the flag; the other buttons keep theirs.
void CTamriPlayerDlg::RedrawTopmostButton() {
    if (!m_skinLoaded) return;
    MeasureFrame();
    DrawCaptionButtons(nullptr, false, kStateNone);
}

void CTamriPlayerDlg::ApplyWindowRegion() {
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    if (m_modes.mini) {
        framework::SetRoundedWindowRegion(m_hWnd, width, height, 0);
    } else {
        framework::SetRoundedWindowRegion(m_hWnd, width + 1, height + 1, kCornerRound);
    }
}

// A downloaded setup waits: the update client recorded a file of its own download folder,
// and no mandatory update is pending.
bool CTamriPlayerDlg::UpdateOffered() {
    if (m_forcedUpdate) return false;
    const std::wstring path = m_config.ReadMainUpdatePath();
    if (!update::IsInFolder(path, m_upgradeFolder)) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One read of the record: the path that is checked (inside the download folder, and
// signed when the client holds a key) is the path that is started. A record that fails is
// purged, and the next paint leaves the button out.
void CTamriPlayerDlg::RunDownloadedSetup() {
    std::optional<std::wstring> setup;
    if (!m_forcedUpdate) {
        const std::unique_ptr<platform::IDownloadFiles> files = platform::MakeWin32DownloadFiles();
        setup = update::TrustedMainPackage(m_config.Services().registry, *files,
                                           update::BuiltInVerifier(), m_upgradeFolder);
    }
    if (!setup) {
        RepaintFrame();
        return;
    }
    ShellExecuteW(nullptr, L"open", setup->c_str(), nullptr, nullptr, SW_SHOW);
}

void CTamriPlayerDlg::SetTipText(const std::wstring& text) {
    if (text == m_lastTip || !m_tips.m_hWnd) return;
    m_tips.UpdateTipText(text, m_hWnd);
    m_lastTip = text;
}

void CTamriPlayerDlg::OnNcMouseMove(WPARAM, LPARAM point) {
    if (!m_hoverTracking) {
        m_hoverTracking = true;
        return;
    }
    const POINT at = ToWindowPoint(point);
    if (!m_frame.captionRow.Contains(at.x, at.y) && !m_frame.menuRow.Contains(at.x, at.y)) {
        SetTipText(L"");
        return;
    }
    const CaptionHit hit =
        HitCaptionButton(m_frame, at.x, at.y, IsZoomed(m_hWnd) != FALSE, m_modes.topmost);
    DrawCaptionButtons(nullptr, false, hit.state);
    SetTipText(hit.tooltip ? m_config.Services().strings.Text(hit.tooltip) : std::wstring());
}

bool CTamriPlayerDlg::OnNcLButtonDown(WPARAM, LPARAM point) {
    m_hoverTracking = false;
    // A press acts on the button: its tip goes, and no stale text comes back after the
    // window moved under the cursor (a maximise).
    SetTipText(L"");
    if (m_tips.m_hWnd) SendMessageW(m_tips.m_hWnd, TTM_POP, 0, 0);
    const bool offerUpdate = UpdateOffered();
    const POINT at = ToWindowPoint(point);
    const FrameButton button = HitFrameButton(m_frame, at.x, at.y, offerUpdate);
    const bool maximised = IsZoomed(m_hWnd) != FALSE;
    // Off the buttons the press moves or sizes the window; a maximised window stays put.
    if (button == FrameButton::kNone && !maximised) return false;
    if (!m_modes.mini &&
        (m_frame.captionRow.Contains(at.x, at.y) || m_frame.menuRow.Contains(at.x, at.y))) {
        const CaptionHit hit = HitCaptionButton(m_frame, at.x, at.y, maximised, m_modes.topmost);
        DrawCaptionButtons(nullptr, true, hit.state);
    }
    return true;
}

bool CTamriPlayerDlg::OnNcLButtonUp(WPARAM, LPARAM point) {
    m_hoverTracking = true;
    const POINT at = ToWindowPoint(point);
    const bool maximised = IsZoomed(m_hWnd) != FALSE;
    if (m_frame.captionRow.Contains(at.x, at.y)) {
        switch (HitCaptionButton(m_frame, at.x, at.y, maximised, m_modes.topmost).state) {
            case kStateClose:
                OnCloseButton();
                return false;
            case kStateMinimise:
                SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, point);
                return false;
            case kStateMaximise:
                if (maximised) {
                    RestoredFromButton(m_modes);
                    SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, point);
                } else {
                    SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, point);
                    MaximisedFromButton(m_modes);
                }
                return true;
            case kStateTopmost:
                ToggleTopmost();
                return false;
            case kStateFirstSlot:
                return false;
            default:
                return maximised;
        }
    }
    if (m_frame.menuRow.Contains(at.x, at.y)) {
        const FrameButton button = HitFrameButton(m_frame, at.x, at.y, false);
        switch (button) {
            case FrameButton::kSettings:
                return !OnSettingsButton();
            case FrameButton::kHelp:
            case FrameButton::kFeedback:
                OpenMenuPage(button);
                break;
            default:
                break;
        }
        return false;
    }
    if (m_frame.updateButton.Contains(at.x, at.y)) RunDownloadedSetup();
    return false;
}

void CTamriPlayerDlg::OnNcLButtonDblClk(WPARAM hit, LPARAM point) {
    if (m_modes.mini || hit != HTCAPTION) return;
    SendMessageW(m_hWnd, WM_SYSCOMMAND, IsZoomed(m_hWnd) ? SC_RESTORE : SC_MAXIMIZE, point);
}

LRESULT CTamriPlayerDlg::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    // The system's own processing first (the dialog's would come back here).
    DefWindowProcW(m_hWnd, WM_SETCURSOR, wParam, lParam);
    if (m_modes.mini) return 0;
    if (LOWORD(lParam) != HTCAPTION) {
        // Leaving the caption clears any highlight.
        DrawCaptionButtons(nullptr, false, kStateNone);
        return TRUE;
    }
    // Window coordinates against window-coordinate rectangles, on the button row's line.
    POINT cursor = {};
    GetCursorPos(&cursor);
    POINT at = ToWindowPoint(MAKELPARAM(cursor.x, cursor.y));
    at.y = m_frame.menuRow.bottom - m_frame.menuRow.top - 2;
    const FrameButton button = HitFrameButton(m_frame, at.x, at.y, UpdateOffered());
    if (button == FrameButton::kUpdate || button == FrameButton::kSettings ||
        button == FrameButton::kHelp || button == FrameButton::kFeedback) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
    } else if (!m_frame.menuRow.Contains(at.x, at.y)) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    return TRUE;
}

void CTamriPlayerDlg::OnCloseButton() {
    if (QueryCloseAction() == 0 && m_services.closePrompt) {
        switch (m_services.closePrompt(m_hWnd, m_programFolder + m_skinFolder)) {
            case ClosePromptChoice::kCancel:
                return;
            case ClosePromptChoice::kExit:
                SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
                return;
            case ClosePromptChoice::kCloseAction:
                break;
        }
        if (m_closing) return;
        QueryCloseAction();
    }
    if (m_closeAction == 1) {
        PostClose();
    } else {
        HideToTray();
    }
}

// The settings dialog; false when it ended the handling early (cancelled or a skin that
// failed to load).
bool CTamriPlayerDlg::OnSettingsButton() {
    if (!m_services.settingsDialog) return true;
    if (!m_services.settingsDialog(m_hWnd, m_programFolder + m_skinFolder) || m_closing) {
        return false;
    }
    m_skinFolder = ChooseSkin();
    m_skin.Unload();
    m_skin.SetFolder(m_programFolder + m_skinFolder);
    m_skinLoaded = m_skin.Load();
    if (!m_skinLoaded) return false;
    m_toggleImage.clear();
    LoadLoadingPicture();
    RepaintFrame();
    QueryCloseAction();
    if (m_skinIndex != m_previousSkinIndex) {
        m_player.ReconfigurePlayer(m_programFolder + m_skinFolder, m_grayPeriod);
        m_previousSkinIndex = m_skinIndex;
    }
    return true;
}

void CTamriPlayerDlg::OpenMenuPage(FrameButton button) {
    if (!m_services.shell) return;
    const std::wstring report = button == FrameButton::kFeedback && m_services.systemReport
                                    ? m_services.systemReport()
                                    : std::wstring();
    mainwnd::OpenMenuPage(*m_services.shell, button, {PELBO_WEB_HOST, PELBO_SUPPORT_HOST}, report);
}

}  // namespace mainwnd

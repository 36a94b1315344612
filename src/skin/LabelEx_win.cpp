/*
 * Paints the label's bitmap and tracks whether the mouse is over it. WindowProc sends WM_PAINT and
 * WM_PRINTCLIENT to the same Paint routine, so a label printed into another device context looks
 * like one painted on screen. Mouse tracking rests on the capture: the first move inside takes it
 * and sets m_bInside, and later moves, which still arrive outside the client area because of the
 * capture, release it once the point leaves. A capture lost to another window clears the state
 * too, and every change is redrawn at once through RedrawNow.
 */
#include "skin/LabelEx_win.h"

#include <windowsx.h>

#include "skin/ControlGeometry.h"
#include "skin/SkinPlatform_win.h"

namespace skin {

// The hand cursor is a system cursor, loaded once per label and shown on entry.
CLabelEx::CLabelEx() : m_hHandCursor(LoadCursorW(nullptr, IDC_HAND)) {}

bool CLabelEx::SetImage(const std::wstring& path) {
    // A null result still replaces the old picture, so Paint then draws nothing.
    m_image.Reset(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (m_image && m_bGray) TurnBitmapGray(static_cast<HBITMAP>(m_image.Get()));
    // Before the window exists there is nothing to invalidate; its first WM_PAINT draws the new
    // picture.
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    return static_cast<bool>(m_image);
}

LRESULT CLabelEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_MOUSEMOVE:
            // Moves while already inside are consumed here; only the first move into the label
            // goes on to the static's handling.
            if (!OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
            break;
        case WM_LBUTTONDOWN:
            OnLButtonDown();
            break;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(reinterpret_cast<HWND>(lParam));
            break;
        default:
            break;
    }
    return framework::CStatic::WindowProc(message, wParam, lParam);
}

void CLabelEx::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (!dc) return;
    Paint(dc);
    EndPaint(m_hWnd, &paint);
}

void CLabelEx::Paint(HDC dc) {
    BITMAP info = {};
    // A null image or a failed GetObjectW skips painting entirely.
    if (dc && m_image && GetObjectW(m_image.Get(), sizeof(info), &info)) {
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        // The fill area and the image position come from the client rectangle, the bitmap height
        // and the border metric.
        const LabelPicture picture =
            PlaceLabelPicture({client.left, client.top, client.right, client.bottom}, info.bmHeight,
                              GetSystemMetrics(SM_CYBORDER));
        HDC memory = CreateCompatibleDC(dc);
        if (memory) {
            HGDIOBJ old = SelectObject(memory, m_image.Get());
            // The source is the bitmap's top row only (height 1), stretched over the fill area, so
            // that area takes the colours of the picture's first line; the whole bitmap is then
            // copied unscaled on top.
            StretchBlt(dc, picture.fill.x, picture.fill.y, picture.fill.width, picture.fill.height,
                       memory, 0, 0, info.bmWidth, 1, SRCCOPY);
            BitBlt(dc, picture.imageX, picture.imageY, info.bmWidth, info.bmHeight, memory, 0, 0,
                   SRCCOPY);
            // The old object goes back before DeleteDC so the bitmap is not left selected in a
            // destroyed context.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    }
}

bool CLabelEx::OnMouseMove(POINT point) {
    if (m_bInside) {
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        // Because the capture is held, moves outside the client area still arrive here in client
        // coordinates, which is how leaving is noticed.
        if (!PtInRect(&client, point)) {
            m_bInside = false;
            RedrawNow();
            ReleaseCapture();
        }
        return false;
    }
    m_bInside = true;
    RedrawNow();
    SetCapture(m_hWnd);
    SetCursor(m_hHandCursor);
    return true;
}

void CLabelEx::OnLButtonDown() {
    // Each press flips the state, so two presses restore it; the immediate redraw shows the change
    // before the static's own handling of the press runs.
    m_bToggled = !m_bToggled;
    RedrawNow();
}

// The capture can be taken away while the mouse is inside (another window captures, the
// program is switched away from); the label then stops following the mouse until it comes
// back, instead of staying inside for good.
void CLabelEx::OnCaptureChanged(HWND gaining) {
    // A capture passing to this window itself is not a loss.
    if (!m_bInside || gaining == m_hWnd) return;
    m_bInside = false;
    RedrawNow();
}

void CLabelEx::RedrawNow() {
    // RDW_UPDATENOW paints before returning, so the new state shows at once instead of at the next
    // idle paint.
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

}  // namespace skin

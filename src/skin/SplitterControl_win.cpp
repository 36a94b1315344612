/*
 * Runs the drag of a splitter bar. A press takes the capture and draws a pair of guide lines on
 * the screen at the bar's centre; each move erases them by drawing them again, clamps the mouse to
 * the range in the parent's client coordinates and draws them at the new place. Release erases
 * them, moves the bar and sends the parent a WM_NOTIFY with the distance moved. m_nX and m_nY hold
 * the screen position of the drawn lines, and m_nSavePos the centre where the drag began.
 */
#include "skin/SplitterControl_win.h"

#include <windowsx.h>

#include "platform/Handle_win.h"
#include "skin/ControlGeometry.h"

namespace skin {

namespace {

// kLineColour serves both the bar's outline and the guide lines.
const COLORREF kLineColour = RGB(200, 200, 200);
const COLORREF kFillColour = RGB(200, 220, 220);

Rect ToRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

// Static so one pair of cursors serves every bar; while null, SetCursor leaves no cursor shown
// over a bar.
HCURSOR CSplitterControl::s_hCursorVertical = nullptr;
HCURSOR CSplitterControl::s_hCursorHorizontal = nullptr;

bool CSplitterControl::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    // A square rectangle counts as horizontal; only a strictly narrower one is vertical.
    m_nType = rect.right - rect.left < rect.bottom - rect.top ? kVertical : kHorizontal;
    // Without SS_NOTIFY a static lets the mouse through to its parent.
    return CreateEx(0, L"STATIC", L"", style | WS_CHILD | SS_NOTIFY, rect, parent, id);
}

void CSplitterControl::SetRange(int minimum, int maximum) {
    m_nMin = minimum;
    m_nMax = maximum;
}

LRESULT CSplitterControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_SETCURSOR:
            // Outside the client area the static's own cursor handling applies.
            if (OnSetCursor(LOWORD(lParam))) return TRUE;
            break;
        case WM_LBUTTONDOWN: {
            // The static handles the press first, then the drag starts.
            const LRESULT result = framework::CStatic::WindowProc(message, wParam, lParam);
            OnLButtonDown();
            return result;
        }
        case WM_MOUSEMOVE:
            OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            break;
        case WM_LBUTTONUP: {
            // The move and the notification happen before the static sees the release, and the
            // capture is released last.
            OnLButtonUp();
            const LRESULT result = framework::CStatic::WindowProc(message, wParam, lParam);
            ReleaseCapture();
            return result;
        }
        default:
            break;
    }
    return framework::CStatic::WindowProc(message, wParam, lParam);
}

void CSplitterControl::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (!dc) return;
    RECT rect = {};
    GetClientRect(m_hWnd, &rect);
    // BF_ADJUST shrinks rect to inside the edge, so the filled rectangle does not paint over it.
    DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
    platform::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, kLineColour));
    platform::UniqueGdiObject brush(CreateSolidBrush(kFillColour));
    // If either GDI object cannot be made, only the edge is drawn.
    if (pen && brush) {
        HGDIOBJ oldPen = SelectObject(dc, pen.Get());
        HGDIOBJ oldBrush = SelectObject(dc, brush.Get());
        Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    }
    EndPaint(m_hWnd, &paint);
}

bool CSplitterControl::OnSetCursor(UINT hitTest) {
    if (hitTest != HTCLIENT) return false;
    SetCursor(m_nType == kVertical ? s_hCursorVertical : s_hCursorHorizontal);
    return true;
}

void CSplitterControl::OnLButtonDown() {
    m_bIsPressed = true;
    SetCapture(m_hWnd);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    const bool vertical = m_nType == kVertical;
    // The guide starts at the bar's own centre in screen coordinates, along x for a vertical bar
    // and y for a horizontal one.
    const int centre = SplitterCentre(vertical, ToRect(window));
    if (vertical) {
        m_nX = centre;
    } else {
        m_nY = centre;
    }
    m_nSavePos = centre;
    DrawLineOnScreen();
}

void CSplitterControl::OnMouseMove(POINT point) {
    if (!m_bIsPressed) return;
    HWND parent = GetParent(m_hWnd);
    // Drawing the old lines again removes them before the new ones are drawn.
    DrawLineOnScreen();
    // The mouse point arrives in the bar's client coordinates; it passes through the screen into
    // the parent's, where m_nMin and m_nMax apply, and back to the screen for drawing.
    ClientToScreen(m_hWnd, &point);
    ScreenToClient(parent, &point);
    const Point clamped = ClampSplitterPoint({point.x, point.y}, m_nMin, m_nMax);
    POINT screen = {clamped.x, clamped.y};
    ClientToScreen(parent, &screen);
    m_nX = screen.x;
    m_nY = screen.y;
    DrawLineOnScreen();
}

void CSplitterControl::OnLButtonUp() {
    if (!m_bIsPressed) return;
    // The last guide lines go before anything moves.
    DrawLineOnScreen();
    const bool vertical = m_nType == kVertical;
    POINT position = {m_nX, m_nY};
    m_bIsPressed = false;
    // The position is measured against the owner when there is one, else the parent.
    HWND target = GetWindow(m_hWnd, GW_OWNER);
    if (!target) target = GetParent(m_hWnd);
    // With no usable target the drag ends without moving the bar or notifying; WindowProc still
    // releases the capture.
    if (!target || !IsWindow(target)) return;
    ScreenToClient(target, &position);
    RECT rect = {};
    GetWindowRect(m_hWnd, &rect);
    // Maps both corners of the window rectangle from the screen into the target's client
    // coordinates.
    MapWindowPoints(nullptr, target, reinterpret_cast<POINT*>(&rect), 2);
    const Rect moved = MoveSplitter(vertical, ToRect(rect), vertical ? position.x : position.y);
    MoveWindow(m_hWnd, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top,
               TRUE);
    SplitterNotify notify = {};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
    notify.hdr.code = kSplitterMoved;
    // The delta compares the final screen position with the centre saved at the press; the unused
    // coordinate of the saved point is 0.
    notify.delta = SplitterDelta(vertical, {m_nX, m_nY},
                                 vertical ? Point{m_nSavePos, 0} : Point{0, m_nSavePos});
    // The notification always goes to the parent, even when the position was measured against the
    // owner.
    SendMessageW(GetParent(m_hWnd), WM_NOTIFY, notify.hdr.idFrom,
                 reinterpret_cast<LPARAM>(&notify));
}

void CSplitterControl::DrawLineOnScreen() {
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    DrawLine(screen, m_nX, m_nY);
    ReleaseDC(nullptr, screen);
}

void CSplitterControl::DrawLine(HDC dc, int x, int y) {
    RECT rect = {};
    GetWindowRect(m_hWnd, &rect);
    platform::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, kLineColour));
    if (!pen) return;
    // With R2_NOTXORPEN, drawing the same line twice restores the pixels, which is how each move
    // erases the previous guide.
    const int oldRop = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ oldPen = SelectObject(dc, pen.Get());
    if (m_nType == kVertical) {
        // Two lines, one pixel either side of the position, span the bar's full length as given by
        // its current window rectangle.
        for (int lineX : {x - 1, x + 1}) {
            MoveToEx(dc, lineX, rect.top, nullptr);
            LineTo(dc, lineX, rect.bottom);
        }
    } else {
        for (int lineY : {y - 1, y + 1}) {
            MoveToEx(dc, rect.left, lineY, nullptr);
            LineTo(dc, rect.right, lineY);
        }
    }
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
}

}  // namespace skin

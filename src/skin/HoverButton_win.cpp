/*
 * An owner-drawn button that shows one of three looks cut from a horizontal bitmap strip.
 * LoadBitmap reads the strip from a file and sizes the window to one look. WindowProc arms mouse
 * tracking on a move, and the hover and leave messages set m_bHover and repaint. DrawItem copies
 * the look chosen from pressed and hover state, and falls back to DrawPlain, a standard push
 * button with its text, while no image is loaded.
 */
#include "skin/HoverButton_win.h"

#include "skin/ControlGeometry.h"

namespace skin {

bool CHoverButton::LoadBitmap(const std::wstring& path) {
    // The old image and sizes are cleared first, so a failed load leaves no image and DrawItem
    // draws the plain button; the repaint shows that at once.
    m_image.Reset();
    m_nFrameWidth = 0;
    m_nHeight = 0;
    platform::UniqueGdiObject loaded(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    BITMAP info = {};
    // GetObjectW fills the BITMAP with the loaded image's pixel size.
    if (!loaded || !GetObjectW(loaded.Get(), sizeof(info), &info)) {
        if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
        return false;
    }
    const StripFrame frame = HoverStripFrame(info.bmWidth, info.bmHeight);
    // A bitmap less than three pixels wide gives frames 0 wide and is refused like a failed load.
    if (frame.width <= 0 || frame.height <= 0) {
        if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
        return false;
    }
    // Only a usable bitmap replaces m_image, together with the frame size taken from it.
    m_image = std::move(loaded);
    m_nFrameWidth = frame.width;
    m_nHeight = frame.height;
    if (m_hWnd) {
        // The window becomes one look wide, keeping its place and z-order.
        SetWindowPos(m_hWnd, nullptr, 0, 0, m_nFrameWidth, m_nHeight, SWP_NOZORDER | SWP_NOMOVE);
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return true;
}

LRESULT CHoverButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // A mouse move still goes on to the base procedure, while hover and leave are handled
            // here and return 0.
            OnMouseMove();
            break;
        case WM_MOUSEHOVER:
            OnMouseHover();
            return 0;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return 0;
        default:
            break;
    }
    return framework::CButton::WindowProc(message, wParam, lParam);
}

void CHoverButton::OnMouseMove() {
    // Tracking is armed once on entry; m_bTracking stays set until WM_MOUSELEAVE clears it, so
    // moves inside the button do not arm it again.
    if (m_bTracking) return;
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_hWnd;
    // A hover time of 1 ms makes WM_MOUSEHOVER follow almost as soon as the pointer enters.
    track.dwHoverTime = 1;
    // If TrackMouseEvent fails, m_bTracking stays false and the next move tries again.
    m_bTracking = TrackMouseEvent(&track) != FALSE;
}

void CHoverButton::OnMouseHover() {
    m_bHover = true;
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CHoverButton::OnMouseLeave() {
    // Clearing the flag lets the next move arm hover and leave tracking again.
    m_bTracking = false;
    m_bHover = false;
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CHoverButton::DrawItem(const DRAWITEMSTRUCT& item) {
    if (!m_image) {
        DrawPlain(item);
        return;
    }
    // The strip is selected into a memory DC so that one look can be copied from it.
    HDC memory = CreateCompatibleDC(item.hDC);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, m_image.Get());
    // ODS_SELECTED means the button is held down, and pressed wins over hover.
    const ButtonLook look = HoverButtonLook((item.itemState & ODS_SELECTED) != 0, m_bHover);
    // A frame-sized area is copied from x = look index * frame width, e.g. 66 for Hover with
    // 33-wide frames.
    BitBlt(item.hDC, 0, 0, m_nFrameWidth, m_nHeight, memory, LookSourceX(look, m_nFrameWidth), 0,
           SRCCOPY);
    // The old bitmap is put back before DeleteDC, so m_image is no longer selected into the
    // deleted DC.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CHoverButton::DrawPlain(const DRAWITEMSTRUCT& item) {
    RECT rect = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    UINT state = DFCS_BUTTONPUSH;
    if (pressed) state |= DFCS_PUSHED;
    if (item.itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
    DrawFrameControl(item.hDC, &rect, DFC_BUTTON, state);
    const std::wstring text = GetText();
    if (!text.empty()) {
        RECT textRect = item.rcItem;
        // Pressed text moves one pixel right and down, along with the pushed frame.
        if (pressed) OffsetRect(&textRect, 1, 1);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
        // A font is selected only when the control has one, and only then restored.
        HGDIOBJ oldFont = font ? SelectObject(item.hDC, font) : nullptr;
        const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(
            item.hDC, GetSysColor(item.itemState & ODS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Text colour, background mode and font are restored so the DC leaves as it came.
        SetTextColor(item.hDC, oldColour);
        SetBkMode(item.hDC, oldMode);
        if (oldFont) SelectObject(item.hDC, oldFont);
    }
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        // The focus rectangle is drawn 3 pixels inside the button's edge.
        InflateRect(&focus, -3, -3);
        DrawFocusRect(item.hDC, &focus);
    }
}

}  // namespace skin

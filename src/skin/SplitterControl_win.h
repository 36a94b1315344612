#pragma once
// A bar that the user drags along one axis: a vertical bar left and right, a horizontal
// one up and down. While it is dragged a line follows the mouse within the allowed range;
// on release the bar moves there and tells its parent how far it moved.

#include <windows.h>
#include <commctrl.h>

#include "framework/Controls_win.h"

namespace skin {

// The notification code of a moved splitter.
constexpr UINT kSplitterMoved = WM_USER + 1;

// What the parent receives with WM_NOTIFY (wParam: the splitter's id).
struct SplitterNotify {
    NMHDR hdr;
    int delta;  // in pixels along the bar's axis
};

class CSplitterControl : public framework::CStatic {
public:
    enum Orientation { kVertical = 1, kHorizontal = 2 };

    // Creates the bar as a child of `parent`: vertical when `rect` is taller than wide.
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id);
    // The range of positions, in the parent's client coordinates.
    void SetRange(int minimum, int maximum);
    Orientation GetOrientation() const { return m_nType; }
    bool IsDragging() const { return m_bIsPressed; }

    // Draws the two guide lines around (x, y) on the screen's device context; drawing
    // them again takes them away.
    virtual void DrawLine(HDC dc, int x, int y);

    // The cursors the bars show; none unless the program sets them.
    static HCURSOR s_hCursorVertical;
    static HCURSOR s_hCursorHorizontal;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    bool OnSetCursor(UINT hitTest);
    void OnLButtonDown();
    void OnMouseMove(POINT point);
    void OnLButtonUp();
    void DrawLineOnScreen();

    bool m_bIsPressed = false;
    Orientation m_nType = kVertical;
    int m_nX = 0;
    int m_nY = 0;
    // No limits until SetRange.
    int m_nMin = 1;
    int m_nMax = 0;
    int m_nSavePos = 0;
};

}  // namespace skin

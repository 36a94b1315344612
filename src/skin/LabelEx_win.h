#pragma once
// A static control that paints a picture from a bitmap file instead of text. While the
// mouse is over it, it holds the capture and shows the hand cursor; every left-button
// press flips its toggled state. A label with SS_NOTIFY still tells its parent of clicks
// (STN_CLICKED) through the static's own handling.

#include <windows.h>

#include <string>

#include "framework/Controls_win.h"
#include "platform/Handle_win.h"

namespace skin {

class CLabelEx : public framework::CStatic {
public:
    CLabelEx();

    // Replaces the picture with the bitmap file at `path`, grey when the gray flag is
    // set. The picture before is freed either way; false when the file gives no bitmap,
    // and the label then paints none.
    bool SetImage(const std::wstring& path);
    // Images loaded afterwards are grey; the current one keeps its colours until loaded
    // again.
    void SetGray(bool gray) { m_bGray = gray; }
    bool IsGray() const { return m_bGray; }

    bool IsToggled() const { return m_bToggled; }
    bool IsInside() const { return m_bInside; }
    HBITMAP Image() const { return static_cast<HBITMAP>(m_image.Get()); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void Paint(HDC dc);
    // True when the message goes on to the static's own handling.
    bool OnMouseMove(POINT point);
    void OnLButtonDown();
    void OnCaptureChanged(HWND gaining);
    void RedrawNow();

    bool m_bGray = false;
    HCURSOR m_hHandCursor = nullptr;
    bool m_bToggled = false;
    bool m_bInside = false;
    platform::UniqueGdiObject m_image;
};

}  // namespace skin

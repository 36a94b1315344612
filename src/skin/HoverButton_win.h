#pragma once
// An owner-drawn button painted from one bitmap file holding three looks side by side:
// normal, pressed and hover. It follows the mouse to show the hover look. Without a
// bitmap it draws a plain push button with its text, so that its dialog stays usable.

#include <windows.h>

#include <string>

#include "framework/Controls_win.h"
#include "platform/Handle_win.h"

namespace skin {

class CHoverButton : public framework::CButton {
public:
    CHoverButton() = default;

    // Loads the strip from `path` and sizes the button to one look. The image loaded
    // before is freed either way; false when the file gives no usable bitmap, and the
    // button then keeps its size and draws the plain look.
    bool LoadBitmap(const std::wstring& path);

    void DrawItem(const DRAWITEMSTRUCT& item) override;

    bool HasImage() const { return static_cast<bool>(m_image); }
    bool IsHovering() const { return m_bHover; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnMouseMove();
    void OnMouseHover();
    void OnMouseLeave();
    void DrawPlain(const DRAWITEMSTRUCT& item);

    bool m_bHover = false;
    int m_nFrameWidth = 0;
    int m_nHeight = 0;
    platform::UniqueGdiObject m_image;
    bool m_bTracking = false;
};

}  // namespace skin

#pragma once
// The standard controls as classes of ours: an owner-drawn button or static draws itself
// in DrawItem, which its parent's WM_DRAWITEM reaches through reflection.

#include <windows.h>

#include "framework/Wnd_win.h"

namespace framework {

// A control that draws itself when it is owner-drawn.
class COwnerDrawn : public CWnd {
public:
    // Draws the control (the parent received WM_DRAWITEM for it).
    virtual void DrawItem(const DRAWITEMSTRUCT& item);
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CButton : public COwnerDrawn {};

class CStatic : public COwnerDrawn {};

}  // namespace framework

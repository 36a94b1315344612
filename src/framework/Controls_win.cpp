/*
 * Reflected WM_DRAWITEM goes to the control's own DrawItem and is reported handled; every other
 * reflected message goes to CWnd.
 */
#include "framework/Controls_win.h"

namespace framework {

void COwnerDrawn::DrawItem(const DRAWITEMSTRUCT&) {}

bool COwnerDrawn::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    if (result) *result = TRUE;
    return true;
}

}  // namespace framework

/*
 * Builds a rounded-rectangle region and gives it to the window, deleting it only when SetWindowRgn
 * fails, since a set region belongs to the system.
 */
#include "framework/WindowRegion_win.h"

namespace framework {

bool SetRoundedWindowRegion(HWND window, int right, int bottom, int ellipse, bool redraw) {
    if (!window || right <= 0 || bottom <= 0 || ellipse < 0) return false;
    HRGN region = CreateRoundRectRgn(0, 0, right, bottom, ellipse, ellipse);
    if (!region) return false;
    if (!SetWindowRgn(window, region, redraw ? TRUE : FALSE)) {
        DeleteObject(region);
        return false;
    }
    return true;
}

}  // namespace framework

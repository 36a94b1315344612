#pragma once
// The shape of a window: a region from (0, 0) to (right, bottom) in window coordinates,
// with corners rounded by an ellipse of `ellipse` pixels (0: square corners).

#include <windows.h>

namespace framework {

// Gives `window` that region. Once set the window owns it; when it cannot be set it is
// freed here and the window keeps the shape it had. True when set.
bool SetRoundedWindowRegion(HWND window, int right, int bottom, int ellipse, bool redraw = true);

}  // namespace framework

/*
 * Computes fixed-size boxes for the client area from its size and two flags, clamping negative
 * sizes to 0.
 */
#include "mainwnd/MainLayout.h"

#include <algorithm>

namespace mainwnd {

MainLayout ComputeMainLayout(int clientWidth, int clientHeight, bool panelCollapsed, bool mini) {
    MainLayout layout;
    panelCollapsed = panelCollapsed || mini;
    const int gap = mini ? 0 : kPanelGap;
    const int right = std::max(clientWidth, 0);
    const int bottom = std::max(clientHeight, 0);
    // Example, 800 by 600 expanded: pageLeft is 500 and lineRight is 491, so the player is {1, 1,
    // 489, 598}, the toggle {491, 0, 9, 600}, the page {500, 0, 300, 600} and the loading box
    // {491, 0, 309, 600}.
    const int pageLeft = panelCollapsed ? right : std::max(right - kPageWidth, 0);
    const int available = pageLeft;
    const int lineRight = std::max(pageLeft - gap, 0);

    // available equals pageLeft, so the player's x is always 1, just inside the one-pixel left
    // line.
    layout.player = {(available - pageLeft) / 2 + 1, 1, std::max(lineRight - 2, 0),
                     std::max(bottom - 2, 0)};
    if (panelCollapsed) {
        // In mini mode gap is 0, so the toggle has no width and the lines reach the right edge.
        layout.toggle = {std::max(right - kPanelGap, 0), 0, gap, bottom};
        layout.page = {right, 0, 0, 0};
        layout.loading = {right, 0, 0, 0};
    } else {
        const int stripLeft = std::max(right - kPageWidth - kPanelGap, 0);
        layout.toggle = {stripLeft, 0, kPanelGap, bottom};
        layout.page = {pageLeft, 0, right - pageLeft, bottom};
        layout.loading = {stripLeft, 0, right - stripLeft, bottom};
    }
    layout.lines[0] = {0, 0, 1, bottom};
    layout.lines[1] = {0, 0, lineRight, 1};
    layout.lines[2] = {std::max(lineRight - 1, 0), 0, 1, bottom};
    layout.lines[3] = {0, std::max(bottom - 1, 0), lineRight, 1};
    return layout;
}

}  // namespace mainwnd

#pragma once
// Where the main window's client area puts the player, the side-panel toggle, the guide
// page strip and the loading picture, and where the frame lines around the player go.

namespace mainwnd {

constexpr int kPageWidth = 300;
constexpr int kPanelGap = 9;

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

struct MainLayout {
    Box player;
    Box toggle;
    Box page;     // empty while the panel is collapsed
    Box loading;  // empty while the panel is collapsed
    // The one-pixel frame lines: left, top, right, bottom.
    Box lines[4];
};

// The layout of a client area of this size with the side panel expanded or collapsed. In
// mini mode the player has the whole client area and the toggle column has no width.
MainLayout ComputeMainLayout(int clientWidth, int clientHeight, bool panelCollapsed,
                             bool mini = false);

}  // namespace mainwnd

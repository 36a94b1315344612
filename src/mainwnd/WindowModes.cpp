/*
 * Computes the main window's mode changes on a ModeState the caller owns, without calling Windows.
 * Layout calls OnClientSized on each resize and PanelGeometryStep first in each layout, while the
 * caption button's maximise and restore set the markers that this step reads. The panel toggle,
 * mini mode and the 1x size return a width or a box for the caller to apply. MinimumTrackSize
 * overwrites the stored minimum in mini mode, so leaving it recomputes the normal one.
 */
#include "mainwnd/WindowModes.h"

#include "mainwnd/MainLayout.h"

namespace mainwnd {

namespace {

// At or above this screen width the player and the window minimum are 60 pixels wider: 1366 gives
// 755 and 1080, 1024 gives 695 and 1020.
constexpr int kWideScreen = 1280;

void Expand(ModeState& state, int clientRight, int clientBottom) {
    state.pageLeft = clientRight - kPageWidth;
    state.playerAreaHeight = clientBottom;
    state.panelCollapsed = false;
}

void Collapse(ModeState& state, int clientRight, int clientBottom) {
    state.pageLeft = clientRight;
    state.playerAreaHeight = clientBottom;
    state.panelCollapsed = true;
}

// The normal window's minimum size: the frame around the 1x player and the page strip.
void NormalMinimumTrack(ModeState& state) {
    const Borders& b = state.borders;
    // With borders left 3 and right 3 and a 755-wide player, this is 3 + 3 + 755 + 309 = 1070.
    state.minTrackWidth = b.right + b.left + state.playerWidth + kPanelStrip;
    state.minTrackHeight = b.bottom + 2 * b.top + state.playerHeight;
}

}  // namespace

ModeState InitialModeState(int screenWidth) {
    ModeState state;
    const bool wide = screenWidth >= kWideScreen;
    state.playerWidth = wide ? 755 : 695;
    state.pageLeft = state.playerWidth;
    state.minTrackWidth = wide ? 1080 : 1020;
    return state;
}

const wchar_t* ToggleImageFile(bool panelCollapsed, bool maximised) {
    // The arrow points where the page strip will go.
    return panelCollapsed != maximised ? L"op_left.bmp" : L"op_right.bmp";
}

void OnClientSized(ModeState& state, int clientRight, int clientBottom) {
    // Keeps the panel state and only moves the strip, so a resize never changes whether the panel
    // is collapsed.
    state.pageLeft = state.panelCollapsed ? clientRight : clientRight - kPageWidth;
    state.playerAreaHeight = clientBottom;
}

std::optional<int> PanelGeometryStep(ModeState& state, int clientWidth, int windowWidth) {
    std::optional<int> newWidth;
    if (state.panelCollapsed) {
        state.availableWidth = clientWidth;
        if (state.justRestored == 1 && state.panelAtMaximise == kMarkerExpanded) {
            // Collapsed while maximised: the restored window gives the strip back. Its
            // minimum follows its new width, as after a collapse by the toggle.
            newWidth = windowWidth - kPageWidth;
            state.minTrackWidth = *newWidth;
            state.panelAtMaximise = kMarkerSettled;
        }
    } else {
        state.availableWidth = clientWidth - kPageWidth;
        if (state.justRestored == 1 && state.panelAtMaximise == kMarkerCollapsed) {
            state.minTrackWidth = kRestoredMinTrackWidth;
            state.panelAtMaximise = kMarkerSettled;
            newWidth = windowWidth + kPageWidth;
        }
    }
    // Setting 3 here means only the first layout after a caption-button restore can resize the
    // window; later layouts only set availableWidth.
    state.justRestored = kMarkerSettled;
    return newWidth;
}

std::optional<int> ToggleSidePanel(ModeState& state, int windowWidth, bool maximised,
                                   int clientRight, int clientBottom) {
    if (maximised) {
        if (state.panelCollapsed) {
            Expand(state, clientRight, clientBottom);
        } else {
            Collapse(state, clientRight, clientBottom);
        }
        return std::nullopt;
    }
    if (state.panelCollapsed) {
        const Borders& b = state.borders;
        // Expanding from collapsed raises the minimum back to the full frame plus the strip before
        // the window widens by kPageWidth.
        state.minTrackWidth = b.right + b.left + state.playerWidth + kPanelStrip;
        Expand(state, clientRight, clientBottom);
        return windowWidth + kPageWidth;
    }
    const int newWidth = windowWidth - kPageWidth;
    // The narrowed width becomes the minimum, so the user cannot drag the collapsed window any
    // smaller than the toggle made it.
    state.minTrackWidth = newWidth;
    Collapse(state, clientRight, clientBottom);
    return newWidth;
}

std::optional<Box> EnterMiniMode(ModeState& state, int desktopWidth, int desktopHeight) {
    if (state.mini) return std::nullopt;
    state.mini = true;
    state.panelCollapsed = true;
    // Centred with integer division: on a 1920 by 1080 desktop the box starts at (814, 419).
    return Box{(desktopWidth - kMiniWidth) / 2, (desktopHeight - kMiniHeight) / 2, kMiniWidth,
               kMiniHeight};
}

Box LeaveMiniMode(ModeState& state, int savedLeft, int savedTop, int savedRight, int savedBottom) {
    state.mini = false;
    // Mini mode left 300 and 241 in the minimum, so the normal minimum is rebuilt from the borders
    // and player size.
    NormalMinimumTrack(state);
    state.panelCollapsed = false;
    return {savedLeft, savedTop, savedRight - savedLeft, savedBottom - savedTop};
}

Box SizeOneX(ModeState& state, int left, int top) {
    state.mini = false;
    NormalMinimumTrack(state);
    state.panelCollapsed = false;
    // The returned size is exactly the minimum just computed, at the window's current corner.
    return {left, top, state.minTrackWidth, state.minTrackHeight};
}

void MinimumTrackSize(ModeState& state, int& width, int& height) {
    if (state.mini) {
        state.minTrackWidth = kMiniMinTrackWidth;
        state.minTrackHeight = kMiniMinTrackHeight;
    }
    width = state.minTrackWidth;
    height = state.minTrackHeight;
}

void MaximisedFromButton(ModeState& state) {
    state.panelAtMaximise = state.panelCollapsed ? kMarkerCollapsed : kMarkerExpanded;
    // Clearing the restore mark stops a layout while maximised from reconciling the width.
    state.justRestored = 0;
}

void RestoredFromButton(ModeState& state) { state.justRestored = 1; }

void StartMiniDrag(MiniDrag& drag, int cursorX, int cursorY) {
    drag.dragging = true;
    drag.x = cursorX;
    drag.y = cursorY;
    drag.moved = false;
}

std::optional<Offset> MoveMiniDrag(MiniDrag& drag, int cursorX, int cursorY) {
    // Offsets are from the last reported position, so a move from (100, 50) to (104, 47) gives (4,
    // -3).
    if (!drag.dragging || (cursorX == drag.x && cursorY == drag.y)) return std::nullopt;
    const Offset offset{cursorX - drag.x, cursorY - drag.y};
    drag.x = cursorX;
    drag.y = cursorY;
    drag.moved = true;
    return offset;
}

bool EndMiniDrag(MiniDrag& drag) {
    // Only a press the player reported can become a click.
    const bool click = drag.dragging && !drag.moved;
    // The state is cleared after every press, whether or not it was a click.
    drag = MiniDrag{};
    return click;
}

ComeBack ComeBackFromTray(bool windowVisible, bool fullScreenOnRestore) {
    ComeBack steps;
    steps.fullScreenRestore = fullScreenOnRestore;
    // Only a hidden window that returns to full screen needs showing first; a visible one is only
    // restored.
    steps.showFirst = fullScreenOnRestore && !windowVisible;
    return steps;
}

}  // namespace mainwnd

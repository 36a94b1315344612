#pragma once
// The main window's modes as plain state: the side panel's collapse and expand with the
// width reconciliation after a maximise, mini mode, the 1x size, the tracking sizes and
// the mini-mode drag. Each transition says what the window must do (a new rectangle, a
// new width); the Windows side measures, calls the system and runs the layout.

#include <optional>

#include "mainwnd/MainLayout.h"

namespace mainwnd {

// Fixed sizes of the modes.
constexpr int kMiniWidth = 291;
constexpr int kMiniHeight = 241;
constexpr int kMiniMinTrackWidth = 300;
constexpr int kMiniMinTrackHeight = 241;
constexpr int kMiniFrame = 3;
constexpr int kRestoredMinTrackWidth = 1020;
constexpr int kMinTrackHeight = 510;
constexpr int kPanelStrip = 309;  // the page strip and the toggle column

// The side-panel state remembered at a maximise: expanded (0), collapsed (1), or
// reconciled (3) once the width followed the panel after the restore.
constexpr int kMarkerExpanded = 0;
constexpr int kMarkerCollapsed = 1;
constexpr int kMarkerSettled = 3;

// The frame's border sizes, from the skin.
struct Borders {
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
};

struct ModeState {
    int playerWidth = 755;  // the player area at 1x
    int playerHeight = 425;
    int pageLeft = 755;  // where the page strip begins in client coordinates
    int playerAreaHeight = 425;
    int availableWidth = 0;
    int minTrackWidth = 1080;
    int minTrackHeight = kMinTrackHeight;
    bool panelCollapsed = false;
    int panelAtMaximise = kMarkerExpanded;
    int justRestored = 0;  // 1 after the caption button restored, 3 after the next layout
    bool mini = false;
    bool topmost = false;
    Borders borders;
};

// The opening state for a screen of this width (from 1280 pixels the player is wider).
ModeState InitialModeState(int screenWidth);

// The side-panel toggle's picture for the panel state and whether the window is maximised.
const wchar_t* ToggleImageFile(bool panelCollapsed, bool maximised);

// After every size change: the page strip begins at the client's right edge (collapsed)
// or 300 pixels left of it, and the player area takes the client height.
void OnClientSized(ModeState& state, int clientRight, int clientBottom);

// The first step of every layout. After a restore from the caption button the window
// width follows what the panel did while maximised: the new window width when the window
// must be resized (the caller keeps its position, height and topmost state).
std::optional<int> PanelGeometryStep(ModeState& state, int clientWidth, int windowWidth);

// The toggle column's click. The new window width, or nothing when the window keeps its
// size (maximised): then the caller only runs the layout.
std::optional<int> ToggleSidePanel(ModeState& state, int windowWidth, bool maximised,
                                   int clientRight, int clientBottom);

// Mini mode: a small caption-less window centred on the desktop with only the player.
// Nothing when already in mini mode.
std::optional<Box> EnterMiniMode(ModeState& state, int desktopWidth, int desktopHeight);
// Back to the saved rectangle (screen coordinates: left, top, right, bottom).
Box LeaveMiniMode(ModeState& state, int savedLeft, int savedTop, int savedRight, int savedBottom);
// The normal window at exactly its minimum size, where it is.
Box SizeOneX(ModeState& state, int left, int top);

// The minimum tracking size reported for the window (mini mode fixes its own).
void MinimumTrackSize(ModeState& state, int& width, int& height);

// The caption button's maximise and restore remember the panel for the next layout.
void MaximisedFromButton(ModeState& state);
void RestoredFromButton(ModeState& state);

// The drag of the mini window by the player.
struct MiniDrag {
    bool dragging = false;
    int x = 0;  // the last cursor position
    int y = 0;
    bool moved = false;
};

struct Offset {
    int dx = 0;
    int dy = 0;
};

void StartMiniDrag(MiniDrag& drag, int cursorX, int cursorY);
// How far to move the window for a mouse move, or nothing when it stays.
std::optional<Offset> MoveMiniDrag(MiniDrag& drag, int cursorX, int cursorY);
// The end of a press: true when it was a click (the player should receive it).
bool EndMiniDrag(MiniDrag& drag);

// How the window comes back from the tray: for a double click on the icon, a second start
// of the program or a play request.
struct ComeBack {
    // Show the hidden window before anything else: a restore alone leaves a hidden window
    // hidden while the player goes back to full screen.
    bool showFirst = false;
    // A restore only, which puts the player back into full screen (the window left full
    // screen for the tray or the task bar); otherwise the window is restored and shown.
    bool fullScreenRestore = false;
};
ComeBack ComeBackFromTray(bool windowVisible, bool fullScreenOnRestore);

}  // namespace mainwnd

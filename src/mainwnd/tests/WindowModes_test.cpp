/*
 * Tests the main window's mode rules as plain changes to a ModeState: the sizes chosen from the
 * screen width, collapsing and expanding the side strip, the maximise and restore bookkeeping,
 * mini mode, the 1x size, mini-mode dragging and the steps for bringing the window back from the
 * tray. Each test builds its state with Opened, then feeds window and client sizes and checks the
 * width a call asks for and the minimum it leaves.
 */
#include "mainwnd/WindowModes.h"

#include <gtest/gtest.h>

#include <string>

#include "mainwnd/MainLayout.h"

namespace mainwnd {
namespace {

// The borders of the shipped skins: a 32-pixel caption and 4-pixel edges.
constexpr Borders kSkinBorders{32, 4, 4, 4};

// The borders are needed by the minimums below, which add the two 4-pixel edges across and one
// edge plus two 32-pixel captions down.
ModeState Opened(int screenWidth) {
    ModeState state = InitialModeState(screenWidth);
    state.borders = kSkinBorders;
    return state;
}

TEST(WindowModes, TheScreenWidthChoosesThePlayerAndTheMinimumWidth) {
    struct Case {
        int screen;
        int player;
        int minWidth;
    } cases[] = {{1279, 695, 1020}, {1280, 755, 1080}, {1920, 755, 1080}, {800, 695, 1020}};
    // 1280 is the first width that gets the larger player: 800 and 1279 get 695 and 1020, 1280 and
    // 1920 get 755 and 1080; the heights do not depend on the screen.
    for (const Case& c : cases) {
        const ModeState state = InitialModeState(c.screen);
        EXPECT_EQ(state.playerWidth, c.player) << c.screen;
        EXPECT_EQ(state.minTrackWidth, c.minWidth) << c.screen;
        EXPECT_EQ(state.minTrackHeight, 510) << c.screen;
        EXPECT_EQ(state.playerHeight, 425) << c.screen;
    }
}

TEST(WindowModes, TheToggleArrowPointsWhereTheStripGoes) {
    struct Case {
        bool collapsed;
        bool maximised;
        std::wstring file;
    } cases[] = {{false, false, L"op_right.bmp"},
                 {false, true, L"op_left.bmp"},
                 {true, false, L"op_left.bmp"},
                 {true, true, L"op_right.bmp"}};
    // The arrow is op_right.bmp exactly when collapsed and maximised are equal.
    for (const Case& c : cases) {
        EXPECT_EQ(ToggleImageFile(c.collapsed, c.maximised), c.file)
            << c.collapsed << " " << c.maximised;
    }
}

TEST(WindowModes, TogglingANormalWindowChangesItsWidthBy300AndItsMinimum) {
    // Collapsing a 1080-wide window gives 780, with the strip moved to the client's right edge
    // (pageLeft 1072); expanding 780 gives 1080, pageLeft 772 - 300 = 472 and the minimum 4 + 4 +
    // 755 + 309 = 1072.
    ModeState state = Opened(1280);
    // Collapse: 300 narrower, and the narrower window is the new minimum.
    std::optional<int> width = ToggleSidePanel(state, 1080, false, 1072, 474);
    ASSERT_TRUE(width);
    EXPECT_EQ(*width, 780);
    EXPECT_TRUE(state.panelCollapsed);
    EXPECT_EQ(state.minTrackWidth, 780);
    EXPECT_EQ(state.pageLeft, 1072);
    // Expand: 300 wider, and the minimum is the frame around the 1x player and the strip.
    width = ToggleSidePanel(state, 780, false, 772, 474);
    ASSERT_TRUE(width);
    EXPECT_EQ(*width, 1080);
    EXPECT_FALSE(state.panelCollapsed);
    EXPECT_EQ(state.minTrackWidth, 4 + 4 + 755 + 309);
    EXPECT_EQ(state.pageLeft, 472);
    EXPECT_EQ(state.playerAreaHeight, 474);
}

TEST(WindowModes, TogglingWhileMaximisedKeepsTheSize) {
    ModeState state = Opened(1280);
    const int minimum = state.minTrackWidth;
    // While maximised no width is returned: only the flag and pageLeft change, 1280 when collapsed
    // and 1280 - 300 = 980 when expanded.
    EXPECT_FALSE(ToggleSidePanel(state, 1288, true, 1280, 700));
    EXPECT_TRUE(state.panelCollapsed);
    EXPECT_EQ(state.pageLeft, 1280);
    EXPECT_FALSE(ToggleSidePanel(state, 1288, true, 1280, 700));
    EXPECT_FALSE(state.panelCollapsed);
    EXPECT_EQ(state.pageLeft, 980);
    EXPECT_EQ(state.minTrackWidth, minimum);
}

// Maximise from the caption button, toggle the panel some times while maximised, restore:
// the first layout after the restore reconciles the width once.
TEST(WindowModes, TheRestoredWidthFollowsWhatThePanelDidWhileMaximised) {
    struct Case {
        const char* name;
        bool collapsedAtMaximise;
        int togglesWhileMaximised;
        std::optional<int> newWidth;  // for a restored window 1080 wide
        int minimumAfter;             // nothing when the width stays
    } cases[] = {
        {"expanded, collapsed since", false, 1, 780, 780},
        {"collapsed, expanded since", true, 1, 1380, 1020},
        {"expanded, toggled back", false, 2, std::nullopt, 0},
        {"collapsed, toggled back", true, 2, std::nullopt, 0},
        {"expanded, untouched", false, 0, std::nullopt, 0},
    };
    // An odd number of toggles while maximised leaves the panel opposite to its state at maximise
    // time, so the first layout after the restore resizes once, to 1080 - 300 = 780 or 1080 + 300
    // = 1380; an even number leaves width and minimum as they were.
    for (const Case& c : cases) {
        ModeState state = Opened(1280);
        state.panelCollapsed = c.collapsedAtMaximise;
        const int minimumBefore = state.minTrackWidth;
        MaximisedFromButton(state);
        // The layouts while maximised change nothing.
        EXPECT_FALSE(PanelGeometryStep(state, 1280, 1288)) << c.name;
        for (int i = 0; i < c.togglesWhileMaximised; ++i) {
            ToggleSidePanel(state, 1288, true, 1280, 700);
            EXPECT_FALSE(PanelGeometryStep(state, 1280, 1288)) << c.name;
        }
        RestoredFromButton(state);
        const std::optional<int> width = PanelGeometryStep(state, 1072, 1080);
        EXPECT_EQ(width, c.newWidth) << c.name;
        EXPECT_EQ(state.minTrackWidth, c.newWidth ? c.minimumAfter : minimumBefore) << c.name;
        // Once only: the layout the resize brings changes nothing more.
        EXPECT_FALSE(PanelGeometryStep(state, 1072, width.value_or(1080))) << c.name;
    }
}

TEST(WindowModes, TheAvailableWidthLeavesOutAnExpandedStrip) {
    ModeState state = Opened(1280);
    // The available width is the client width less 300 with the strip expanded (1072 - 300 = 772)
    // and the whole client width with it collapsed.
    PanelGeometryStep(state, 1072, 1080);
    EXPECT_EQ(state.availableWidth, 772);
    state.panelCollapsed = true;
    PanelGeometryStep(state, 772, 780);
    EXPECT_EQ(state.availableWidth, 772);
}

TEST(WindowModes, MiniModeIsCentredAndEnteredOnce) {
    ModeState state = Opened(1280);
    // The 291 by 241 mini window is centred with the halves rounded down: (1280 - 291) / 2 = 494
    // and (1024 - 241) / 2 = 391.
    const std::optional<Box> mini = EnterMiniMode(state, 1280, 1024);
    ASSERT_TRUE(mini);
    EXPECT_EQ(*mini, (Box{494, 391, 291, 241}));
    EXPECT_TRUE(state.mini);
    EXPECT_TRUE(state.panelCollapsed);
    EXPECT_FALSE(EnterMiniMode(state, 1280, 1024));

    // The minimum the system is told is larger than the mini window itself.
    int width = 0;
    int height = 0;
    MinimumTrackSize(state, width, height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 241);
}

TEST(WindowModes, LeavingMiniModeGoesBackToTheSavedRectangleWithTheNormalMinimum) {
    ModeState state = Opened(1279);
    EnterMiniMode(state, 1279, 1024);
    int width = 0;
    int height = 0;
    MinimumTrackSize(state, width, height);
    // The four numbers act as left, top, right and bottom: 1180 - 100 = 1080 wide and 560 - 50 =
    // 510 high.
    const Box box = LeaveMiniMode(state, 100, 50, 1180, 560);
    EXPECT_EQ(box, (Box{100, 50, 1080, 510}));
    EXPECT_FALSE(state.mini);
    EXPECT_FALSE(state.panelCollapsed);
    MinimumTrackSize(state, width, height);
    EXPECT_EQ(width, 4 + 4 + 695 + 309);
    EXPECT_EQ(height, 4 + 2 * 32 + 425);
}

TEST(WindowModes, OneXTakesExactlyTheMinimumWhereTheWindowIs) {
    for (bool fromMini : {false, true}) {
        ModeState state = Opened(1280);
        state.panelCollapsed = true;
        if (fromMini) EnterMiniMode(state, 1280, 1024);
        // 1x keeps the given position and takes 4 + 4 + 755 + 309 = 1072 by 4 + 2 * 32 + 425 =
        // 493, expanding the strip and leaving mini mode when it was on.
        const Box box = SizeOneX(state, 30, 40);
        EXPECT_EQ(box, (Box{30, 40, 1072, 493})) << fromMini;
        EXPECT_FALSE(state.mini);
        EXPECT_FALSE(state.panelCollapsed);
    }
}

TEST(WindowModes, MiniLayoutGivesThePlayerTheWholeClientArea) {
    // A 285 by 235 client keeps a one-pixel frame around the player, the toggle and page get no
    // width, and lines[2] is the one-pixel line at x = 284.
    const MainLayout layout = ComputeMainLayout(285, 235, false, true);
    EXPECT_EQ(layout.player, (Box{1, 1, 283, 233}));
    EXPECT_EQ(layout.toggle.width, 0);
    EXPECT_EQ(layout.page.width, 0);
    EXPECT_EQ(layout.lines[2], (Box{284, 0, 1, 235}));
}

TEST(WindowModes, AMiniPressWithoutMovementIsAClickAndADragIsNot) {
    struct Case {
        const char* name;
        bool pressed;
        int moves[2][2];
        int moveCount;
        bool click;
        Offset total;
    } cases[] = {
        {"press and release", true, {}, 0, true, {0, 0}},
        {"press, move to the same point", true, {{10, 10}}, 1, true, {0, 0}},
        {"press and drag", true, {{15, 12}, {20, 30}}, 2, false, {10, 20}},
        {"release without a reported press", false, {}, 0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        MiniDrag drag;
        // Each case presses at (10, 10); moves to (15, 12) and (20, 30) give steps (5, 2) and (5,
        // 18), totalling (10, 20), while a move onto the press point gives no step and the release
        // still counts as a click.
        if (c.pressed) StartMiniDrag(drag, 10, 10);
        Offset total;
        for (int i = 0; i < c.moveCount; ++i) {
            if (std::optional<Offset> step = MoveMiniDrag(drag, c.moves[i][0], c.moves[i][1])) {
                total.dx += step->dx;
                total.dy += step->dy;
            }
        }
        EXPECT_EQ(EndMiniDrag(drag), c.click) << c.name;
        EXPECT_EQ(total.dx, c.total.dx) << c.name;
        EXPECT_EQ(total.dy, c.total.dy) << c.name;
        EXPECT_FALSE(drag.dragging) << c.name;
        EXPECT_FALSE(MoveMiniDrag(drag, 99, 99)) << c.name;
    }
}

struct ComeBackCase {
    const char* name;
    bool visible;
    bool fullScreenOnRestore;
    bool showFirst;
    bool fullScreenRestore;
};

// The player's "close" in full screen hides the window and keeps the full-screen flag;
// "iconic" minimises it and keeps the flag; the tray's hide clears nothing.
TEST(WindowModes, AWindowHiddenFromFullScreenShowsBeforeThePlayerGoesBack) {
    const ComeBackCase cases[] = {
        {"HiddenFromFullScreen", false, true, true, true},
        {"MinimisedFromFullScreen", true, true, false, true},
        {"HiddenInTheTray", false, false, false, false},
        {"Visible", true, false, false, false},
    };
    for (const ComeBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a hidden window is shown first; the full-screen restore follows the full-screen
        // flag whether the window was hidden or minimised.
        const ComeBack steps = ComeBackFromTray(c.visible, c.fullScreenOnRestore);
        EXPECT_EQ(steps.showFirst, c.showFirst);
        EXPECT_EQ(steps.fullScreenRestore, c.fullScreenRestore);
    }
}

}  // namespace
}  // namespace mainwnd

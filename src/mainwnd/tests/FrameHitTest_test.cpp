/*
 * Checks the pure frame geometry helpers against one fixed set of skin rectangles.
 * HitCaptionButton maps a point to a caption slot state and a tooltip id, which swaps for restore
 * when maximised and for not-topmost when topmost. HitFrameButton maps a press to a FrameButton,
 * where the first caption slot is inert and the update button counts only when offered.
 * ComputeMinMax places the maximised window on the work area and keeps the given size as the
 * minimum track size.
 */
#include "mainwnd/FrameHitTest.h"

#include <gtest/gtest.h>

namespace mainwnd {
namespace {

// Five 20 x 18 caption buttons from x = 900 and three 24 x 18 menu buttons from x = 800,
// an update button at 700; the caption strip is 24 pixels high.
skin::FrameRects Rects() {
    skin::FrameRects rects;
    // Slots are 900-920, 920-940, 940-960, 960-980 and 980-1000. The tests read them in that order
    // as first slot, topmost, minimise, maximise and close.
    for (int i = 0; i < 5; ++i) rects.buttons[i] = {900 + 20 * i, 3, 920 + 20 * i, 21};
    rects.captionRow = {900, 3, 1000, 21};
    for (int i = 0; i < 3; ++i) rects.menuButtons[i] = {800 + 24 * i, 3, 824 + 24 * i, 21};
    rects.menuRow = {800, 3, 872, 21};
    rects.updateButton = {700, 3, 760, 21};
    return rects;
}

struct CaptionCase {
    const char* name;
    int x;
    int y;
    bool maximised;
    bool topmost;
    int state;
    unsigned tooltip;
};

class CaptionHitTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionHitTest, FindsTheButtonItsStateAndTip) {
    const CaptionCase& c = GetParam();
    const CaptionHit hit = HitCaptionButton(Rects(), c.x, c.y, c.maximised, c.topmost);
    EXPECT_EQ(hit.state, c.state);
    EXPECT_EQ(hit.tooltip, c.tooltip);
}

// The x = 920 case lands on topmost and the y = 21 case on nothing, so each rectangle's right and
// bottom edges lie outside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionHitTest,
    ::testing::Values(
        CaptionCase{"Close", 985, 10, false, false, kStateClose, kIdsTipClose},
        CaptionCase{"Maximise", 965, 10, false, false, kStateMaximise, kIdsTipMaximise},
        CaptionCase{"RestoreWhenMaximised", 965, 10, true, false, kStateMaximise, kIdsTipRestore},
        CaptionCase{"Minimise", 945, 10, false, false, kStateMinimise, kIdsTipMinimise},
        CaptionCase{"Topmost", 925, 10, false, false, kStateTopmost, kIdsTipTopmost},
        CaptionCase{"NotTopmostWhenTopmost", 925, 10, false, true, kStateTopmost,
                    kIdsTipNotTopmost},
        CaptionCase{"FirstSlotHasNoTip", 905, 10, false, false, kStateFirstSlot, 0},
        CaptionCase{"RightEdgeBelongsToTheNext", 920, 10, false, false, kStateTopmost,
                    kIdsTipTopmost},
        CaptionCase{"BelowTheRow", 985, 21, false, false, kStateNone, 0},
        CaptionCase{"MenuRowIsNoCaptionButton", 810, 10, false, false, kStateNone, 0}),
    [](const ::testing::TestParamInfo<CaptionCase>& param) {
        return std::string(param.param.name);
    });

TEST(FrameButtonHit, PressesActOnButtonsOnlyAndTheUpdateButtonWhenOffered) {
    const skin::FrameRects rects = Rects();
    // x = 905 is the first caption slot. It has a hit state but no tip, and a press there acts on
    // nothing.
    EXPECT_EQ(HitFrameButton(rects, 905, 10, false), FrameButton::kNone);  // the first slot
    EXPECT_EQ(HitFrameButton(rects, 925, 10, false), FrameButton::kTopmost);
    EXPECT_EQ(HitFrameButton(rects, 945, 10, false), FrameButton::kMinimise);
    EXPECT_EQ(HitFrameButton(rects, 965, 10, false), FrameButton::kMaximise);
    EXPECT_EQ(HitFrameButton(rects, 985, 10, false), FrameButton::kClose);
    EXPECT_EQ(HitFrameButton(rects, 810, 10, false), FrameButton::kSettings);
    EXPECT_EQ(HitFrameButton(rects, 830, 10, false), FrameButton::kHelp);
    EXPECT_EQ(HitFrameButton(rects, 860, 10, false), FrameButton::kFeedback);
    EXPECT_EQ(HitFrameButton(rects, 710, 10, false), FrameButton::kNone);
    // The same point 710 inside the update button hits it only when the last argument offers it.
    // Point 500 lies outside every rectangle.
    EXPECT_EQ(HitFrameButton(rects, 710, 10, true), FrameButton::kUpdate);
    EXPECT_EQ(HitFrameButton(rects, 500, 10, true), FrameButton::kNone);
}

TEST(MinMaxInfo, TheMaximisedWindowIsTheWorkAreasSizeWhereverTheTaskBarIs) {
    // Task bar at the bottom, at the top, and on the left of a 1280 x 1024 screen.
    const MinMax bottom = ComputeMinMax(1080, 510, {0, 0, 1280, 994});
    // The maximised position is the work area's left and top, and the size is its extent, e.g.
    // 1024 - 30 = 994 high with the task bar on top.
    EXPECT_EQ(bottom.maxPositionX, 0);
    EXPECT_EQ(bottom.maxPositionY, 0);
    EXPECT_EQ(bottom.maxWidth, 1280);
    EXPECT_EQ(bottom.maxHeight, 994);

    const MinMax top = ComputeMinMax(1080, 510, {0, 30, 1280, 1024});
    EXPECT_EQ(top.maxPositionY, 30);
    EXPECT_EQ(top.maxHeight, 994);

    // With the task bar on the left, the width is 1280 - 60 = 1220. The minimum track size is the
    // passed 1020 by 510 unchanged.
    const MinMax left = ComputeMinMax(1020, 510, {60, 0, 1280, 1024});
    EXPECT_EQ(left.maxPositionX, 60);
    EXPECT_EQ(left.maxWidth, 1220);
    EXPECT_EQ(left.minTrackWidth, 1020);
    EXPECT_EQ(left.minTrackHeight, 510);
}

}  // namespace
}  // namespace mainwnd

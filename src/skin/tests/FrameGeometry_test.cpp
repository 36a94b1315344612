/*
 * Checks the frame layout arithmetic of the skinned main window. It covers button and row sizes
 * derived from the caption strip, the rectangles of the caption buttons and menu row, the strip
 * row copied for a button state, and the strip chosen by window state. It also checks the ordered
 * lists of copies that draw the normal and mini frames. Every result is a plain value, so the
 * tests compare BlitOps and rectangles without creating any window.
 */
#include "skin/FrameGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace skin {

// These printers let gtest show Box, Rect and BlitOp values in failure messages; they sit in
// namespace skin so that argument-dependent lookup finds them.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << ")";
}
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
std::ostream& operator<<(std::ostream& out, const BlitOp& op) {
    return out << "bitmap " << op.bitmap << " " << op.source << " -> " << op.target
               << (op.stretch ? " stretched" : "");
}

namespace {

// Every piece a size of its own, so that a piece measured by the wrong bitmap shows.
FrameMetrics ExampleMetrics() {
    FrameMetrics m;
    m.sizes[kTopLeftCorner] = {8, 20};
    m.sizes[kTopRightCorner] = {10, 20};
    m.sizes[kTopFiller] = {4, 20};
    m.sizes[kMenuRow] = {160, 20};
    m.sizes[kUpdateBadge] = {50, 20};
    // All eight strips share one size.
    for (int strip = kStripTopMax; strip <= kStripNoTopMinClick; ++strip)
        m.sizes[strip] = {150, 120};
    m.sizes[kLeftTop] = {5, 30};
    m.sizes[kLeftFiller] = {5, 2};
    m.sizes[kLeftBottom] = {5, 40};
    m.sizes[kBottomLeftCorner] = {6, 6};
    m.sizes[kBottomLeft] = {20, 5};
    m.sizes[kBottomFiller] = {2, 5};
    m.sizes[kBottomRight] = {22, 5};
    m.sizes[kBottomRightCorner] = {7, 7};
    m.sizes[kRightTop] = {5, 31};
    m.sizes[kRightFiller] = {5, 3};
    m.sizes[kRightBottom] = {5, 41};
    m.sizes[kMini] = {3, 3};
    // Called last, so the button width and row height come from the strip size.
    SetStripSize(m, {150, 120});
    return m;
}

TEST(FrameGeometry, StripOfFiveButtonsAndSixRows) {
    FrameMetrics m = ExampleMetrics();
    // 150 / 5 buttons = 30 and 120 / 6 rows = 20.
    EXPECT_EQ(m.buttonWidth, 30);
    EXPECT_EQ(m.rowHeight, 20);

    SetStripSize(m, {152, 125});  // integer division
    // 152 / 5 = 30 and 125 / 6 = 20, so nothing changes.
    EXPECT_EQ(m.buttonWidth, 30);
    EXPECT_EQ(m.rowHeight, 20);
}

TEST(FrameGeometry, RectanglesOfA600PixelWindow) {
    // Only the width, 700 - 100 = 600, matters here. The rectangles come out relative to the
    // window: the 0-to-600 call in the next test gives the same caption row at 436.
    FrameRects r = ComputeFrameRects(ExampleMetrics(), 100, 700, 4);
    // 600 minus the top-right corner's 10 minus the last argument's 4 = 586.
    EXPECT_EQ(r.buttonsRight, 586);
    // Five buttons of 30 lie to the left of 586, so 586 - 150 = 436, and each button starts 30
    // after the one before.
    EXPECT_EQ(r.buttonsLeft, 436);
    EXPECT_EQ(r.captionRow, (Rect{436, 0, 586, 20}));
    EXPECT_EQ(r.buttons[0], (Rect{436, 0, 466, 20}));
    EXPECT_EQ(r.buttons[2], (Rect{496, 0, 526, 20}));
    EXPECT_EQ(r.buttons[4], (Rect{556, 0, 586, 20}));
    // The menu row's 160 pixels end where the buttons begin: 436 - 160 = 276.
    EXPECT_EQ(r.menuLeft, 276);
    EXPECT_EQ(r.menuRow, (Rect{276, 0, 435, 20}));
    EXPECT_EQ(r.menuButtons[0], (Rect{286, 0, 309, 20}));
    EXPECT_EQ(r.menuButtons[1], (Rect{334, 0, 357, 20}));
    EXPECT_EQ(r.menuButtons[2], (Rect{382, 0, 428, 20}));
    EXPECT_EQ(r.updateButton, (Rect{226, 0, 385, 20}));
}

TEST(FrameGeometry, CaptionButtonsCopyOneRowOfTheStrip) {
    FrameMetrics m = ExampleMetrics();
    FrameRects r = ComputeFrameRects(m, 0, 600, 4);
    // State 3 copies the fourth row, at y = 3 * 20 = 60, stretched onto the caption row.
    EXPECT_EQ(CaptionButtonsOp(m, r, kStripNoTopMin, 3),
              (BlitOp{kStripNoTopMin, {0, 60, 150, 20}, {436, 0, 150, 20}, true}));
    EXPECT_EQ(CaptionButtonsOp(m, r, kStripTopMaxClick, 5).source, (Box{0, 100, 150, 20}));
    // A state the strip has no row for shows the plain row.
    EXPECT_EQ(CaptionButtonsOp(m, r, kStripTopMin, 6).source, (Box{0, 0, 150, 20}));
    // A negative state also falls back to row 0.
    EXPECT_EQ(CaptionButtonsOp(m, r, kStripTopMin, -1).source, (Box{0, 0, 150, 20}));
}

TEST(FrameGeometry, StripChosenByTopmostMaximisedAndPressed) {
    struct Case {
        const char* name;
        bool topmost, maximised, pressed;
        int strip;
    } cases[] = {
        {"topmost maximised", true, true, false, kStripTopMax},
        {"maximised", false, true, false, kStripNoTopMax},
        {"topmost", true, false, false, kStripTopMin},
        {"plain", false, false, false, kStripNoTopMin},
        {"pressed topmost maximised", true, true, true, kStripTopMaxClick},
        {"pressed maximised", false, true, true, kStripNoTopMaxClick},
        {"pressed topmost", true, false, true, kStripTopMinClick},
        {"pressed plain", false, false, true, kStripNoTopMinClick},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseStrip(c.topmost, c.maximised, c.pressed), c.strip) << c.name;
    }
}

TEST(FrameGeometry, NormalFrameIsDrawnInOrder) {
    FrameMetrics m = ExampleMetrics();
    FrameRects r = ComputeFrameRects(m, 0, 600, 4);
    const BlitOp badge{kUpdateBadge, {0, 0, 50, 20}, {226, 0, 50, 20}, false};
    // The copies come in a fixed order: the top edge, the left edge, the bottom edge, the right
    // edge, then the bottom-right corner last. Fillers are stretched across the gaps; for example
    // the left filler runs from 50 (20 + 30) to 355, which is 305 rows.
    std::vector<BlitOp> expected = {
        {kTopRightCorner, {0, 0, 10, 20}, {590, 0, 10, 20}, false},
        {kTopLeftCorner, {0, 0, 8, 20}, {0, 0, 8, 20}, false},
        {kTopFiller, {0, 0, 4, 20}, {8, 0, 272, 20}, true},
        {kMenuRow, {0, 0, 160, 20}, {276, 0, 160, 20}, false},
        badge,
        {kTopFiller, {0, 0, 4, 20}, {586, 0, 4, 20}, true},
        {kLeftTop, {0, 0, 5, 30}, {0, 20, 5, 30}, false},
        {kLeftBottom, {0, 0, 5, 40}, {0, 355, 5, 40}, false},
        {kLeftFiller, {0, 0, 5, 2}, {0, 50, 5, 305}, true},
        {kBottomLeftCorner, {0, 0, 6, 6}, {0, 394, 6, 6}, false},
        {kBottomLeft, {0, 0, 20, 5}, {6, 395, 20, 5}, false},
        {kBottomRight, {0, 0, 22, 5}, {571, 395, 22, 5}, false},
        {kBottomFiller, {0, 0, 2, 5}, {26, 395, 545, 5}, true},
        {kRightTop, {0, 0, 5, 31}, {595, 20, 5, 31}, false},
        {kRightBottom, {0, 0, 5, 41}, {595, 352, 5, 41}, false},
        {kRightFiller, {0, 0, 5, 3}, {595, 51, 5, 301}, true},
        {kBottomRightCorner, {0, 0, 7, 7}, {593, 393, 7, 7}, false},
    };
    // The last argument adds the update badge to the list.
    std::vector<BlitOp> offered = FrameDrawList(m, r, 600, 400, true);
    ASSERT_EQ(offered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(offered[i], expected[i]) << i;

    // Dropping the badge at index 4 gives the list without it; every other copy stays the same.
    expected.erase(expected.begin() + 4);
    std::vector<BlitOp> plain = FrameDrawList(m, r, 600, 400, false);
    ASSERT_EQ(plain.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(plain[i], expected[i]) << i;
}

TEST(FrameGeometry, MiniFrameStretchesThreePixelsAlongEveryEdge) {
    std::vector<BlitOp> expected = {
        {kMini, {0, 0, 1, 3}, {0, 0, 292, 3}, true},
        {kMini, {0, 0, 1, 3}, {0, 238, 292, 3}, true},
        {kMini, {0, 0, 3, 1}, {0, 0, 3, 242}, true},
        {kMini, {0, 0, 3, 1}, {288, 0, 3, 242}, true},
    };
    // For 291 x 241 the horizontal edges are 292 long and the vertical ones 242, one more than the
    // size given. The bottom and right edges start three pixels in, at 238 and 288, and each
    // copies a one-pixel slice of the 3 x 3 bitmap.
    EXPECT_EQ(MiniFrameDrawList(291, 241), expected);
}

}  // namespace
}  // namespace skin

/*
 * Checks the pure geometry helpers behind the skinned controls with table-driven cases. It covers
 * which look of a three-look strip a hover button shows, how big one look is, where a label places
 * its picture, and how a splitter is clamped and moved. Each table row carries a name that is
 * streamed into failures, so a failing case identifies itself.
 */
#include "skin/ControlGeometry.h"

#include <gtest/gtest.h>

namespace skin {
namespace {

TEST(ControlGeometry, HoverButtonShowsTheLookOfItsStateWithPressedWinning) {
    struct Case {
        const char* name;
        bool pressed, hover;
        // LookSourceX multiplies the chosen look's index by the look width, so 50 is the second
        // look and 100 the third.
        int sourceX;  // in a strip of 50-pixel looks
    } cases[] = {
        {"resting", false, false, 0},
        {"pressed", true, false, 50},
        {"hovered", false, true, 100},
        {"pressed while hovered", true, true, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookSourceX(HoverButtonLook(c.pressed, c.hover), 50), c.sourceX) << c.name;
    }
}

TEST(ControlGeometry, StripFrameIsAThirdOfTheBitmapRoundedDown) {
    struct Case {
        const char* name;
        int width, height, frameWidth, frameHeight;
    } cases[] = {
        {"even strip", 150, 30, 50, 30},
        {"strip with two spare columns", 152, 21, 50, 21},
        {"narrower than three looks", 2, 10, 0, 10},
        {"no bitmap", 0, 0, 0, 0},
        {"negative height", 150, -30, 0, 0},
    };
    for (const Case& c : cases) {
        StripFrame frame = HoverStripFrame(c.width, c.height);
        EXPECT_EQ(frame.width, c.frameWidth) << c.name;
        EXPECT_EQ(frame.height, c.frameHeight) << c.name;
    }
}

TEST(ControlGeometry, LabelPictureFillsWithTheTopRowAndCentresTheImage) {
    struct Case {
        const char* name;
        Rect client;
        int imageHeight;
        Box fill;
        int imageX, imageY;
    } cases[] = {
        {"toggle column", {0, 0, 9, 320}, 40, {0, 0, 9, 325}, 0, 140},
        {"odd remainder rounds down", {0, 0, 9, 101}, 40, {0, 0, 9, 106}, 0, 30},
        // The rectangle shrunk for a border: the offset ignores the top.
        {"inside a border", {1, 1, 8, 319}, 40, {1, 1, 7, 323}, 1, 139},
        {"image taller than the label", {0, 0, 9, 20}, 40, {0, 0, 9, 25}, 0, -10},
    };
    for (const Case& c : cases) {
        LabelPicture p = PlaceLabelPicture(c.client, c.imageHeight, 1);
        EXPECT_EQ(p.fill, c.fill) << c.name;
        EXPECT_EQ(p.imageX, c.imageX) << c.name;
        EXPECT_EQ(p.imageY, c.imageY) << c.name;
    }
}

TEST(ControlGeometry, SplitterPointIsClampedOnBothAxes) {
    struct Case {
        const char* name;
        Point point;
        int minimum, maximum;
        Point expected;
    } cases[] = {
        {"inside", {150, 120}, 100, 300, {150, 120}},
        {"below the minimum", {40, 120}, 100, 300, {100, 120}},
        {"beyond the maximum", {350, 320}, 100, 300, {300, 300}},
        {"on the limits", {100, 300}, 100, 300, {100, 300}},
        {"no range set", {-5, 5000}, 1, 0, {-5, 5000}},
    };
    for (const Case& c : cases) {
        Point p = ClampSplitterPoint(c.point, c.minimum, c.maximum);
        EXPECT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_EQ(p.y, c.expected.y) << c.name;
    }
}

TEST(ControlGeometry, SplitterMovesAlongItsOwnAxisOnly) {
    const Rect rect = {100, 20, 104, 220};  // a vertical bar, centre x 102, centre y 120
    // A vertical bar moves along x only: 130 - 102 = 28, and the y of 500 plays no part.
    EXPECT_EQ(SplitterDelta(true, {130, 500}, {102, 120}), 28);
    EXPECT_EQ(SplitterDelta(false, {130, 100}, {102, 120}), -20);
    EXPECT_EQ(SplitterCentre(true, rect), 102);
    EXPECT_EQ(SplitterCentre(false, rect), 120);
    // The bar keeps its width of 4 and is shifted so its centre lands on 90, giving left 88 and
    // right 92.
    EXPECT_EQ(MoveSplitter(true, rect, 90), (Rect{88, 20, 92, 220}));
    EXPECT_EQ(MoveSplitter(false, rect, 150), (Rect{100, 50, 104, 250}));
}

}  // namespace
}  // namespace skin

/*
 * Maps a window-coordinate point to the frame button under it, and turns a work area into the
 * sizes reported for tracking and maximising. Both hit tests index the skin's rectangle arrays by
 * the fixed slot positions below, so those enums must keep the skin's left-to-right order.
 */
#include "mainwnd/FrameHitTest.h"

namespace mainwnd {

namespace {

// Positions in FrameRects::buttons, left to right.
enum ButtonIndex { kFirstSlot, kTopmost, kMinimise, kMaximise, kClose };
enum MenuIndex { kSettings, kHelp, kFeedback };

}  // namespace

CaptionHit HitCaptionButton(const skin::FrameRects& rects, int x, int y, bool maximised,
                            bool topmost) {
    // Stays at state 0 with tooltip 0 when the point is on no caption button; the first slot also
    // gets tooltip 0, the empty text.
    CaptionHit hit;
    if (rects.buttons[kClose].Contains(x, y)) {
        hit = {kStateClose, kIdsTipClose};
    } else if (rects.buttons[kMaximise].Contains(x, y)) {
        hit = {kStateMaximise, maximised ? kIdsTipRestore : kIdsTipMaximise};
    } else if (rects.buttons[kMinimise].Contains(x, y)) {
        hit = {kStateMinimise, kIdsTipMinimise};
    } else if (rects.buttons[kTopmost].Contains(x, y)) {
        hit = {kStateTopmost, topmost ? kIdsTipNotTopmost : kIdsTipTopmost};
    } else if (rects.buttons[kFirstSlot].Contains(x, y)) {
        hit = {kStateFirstSlot, 0};
    }
    return hit;
}

FrameButton HitFrameButton(const skin::FrameRects& rects, int x, int y, bool updateOffered) {
    // Tested in a fixed order, so where rectangles overlap the earlier button wins; the first slot
    // is never tested, so a point there counts as none.
    if (rects.buttons[kTopmost].Contains(x, y)) return FrameButton::kTopmost;
    if (rects.buttons[kMinimise].Contains(x, y)) return FrameButton::kMinimise;
    if (rects.buttons[kMaximise].Contains(x, y)) return FrameButton::kMaximise;
    if (rects.buttons[kClose].Contains(x, y)) return FrameButton::kClose;
    if (rects.menuButtons[kSettings].Contains(x, y)) return FrameButton::kSettings;
    if (rects.menuButtons[kHelp].Contains(x, y)) return FrameButton::kHelp;
    if (rects.menuButtons[kFeedback].Contains(x, y)) return FrameButton::kFeedback;
    if (updateOffered && rects.updateButton.Contains(x, y)) return FrameButton::kUpdate;
    return FrameButton::kNone;
}

MinMax ComputeMinMax(int minTrackWidth, int minTrackHeight, const WorkArea& work) {
    MinMax result;
    result.minTrackWidth = minTrackWidth;
    result.minTrackHeight = minTrackHeight;
    result.maxPositionX = work.left;
    result.maxPositionY = work.top;
    // Example: a work area of left 0, top 40, right 1920 and bottom 1080 gives position (0, 40)
    // and size 1920 by 1040.
    result.maxWidth = work.right - work.left;
    result.maxHeight = work.bottom - work.top;
    return result;
}

}  // namespace mainwnd

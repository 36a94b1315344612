/*
 * Turns measured skin metrics into caption rectangles and ordered lists of bitmap copies.
 * SetStripSize must run before ComputeFrameRects, because row height and button width come from
 * the strip size. ComputeFrameRects anchors the caption from the window's right end: E ends the
 * button row, S starts it, and T starts the menu row left of it. FrameDrawList and
 * CaptionButtonsOp then read those anchors from the FrameRects.
 */
#include "skin/FrameGeometry.h"

namespace skin {

namespace {

// An unscaled copy of the whole bitmap with its top-left corner at (x, y), so the target extent
// equals the bitmap's size.
BlitOp Draw(const FrameMetrics& m, int bitmap, int x, int y) {
    Size size = m.sizes[bitmap];
    return BlitOp{bitmap, {0, 0, size.width, size.height}, {x, y, size.width, size.height}, false};
}

// The whole bitmap stretched to the box from (x, y) to (right, y + height).
BlitOp StretchTo(const FrameMetrics& m, int bitmap, int x, int y, int right, int height) {
    Size size = m.sizes[bitmap];
    return BlitOp{bitmap, {0, 0, size.width, size.height}, {x, y, right - x, height}, true};
}

}  // namespace

void SetStripSize(FrameMetrics& metrics, Size strip) {
    metrics.strip = strip;
    // Truncating division: a strip 150 by 120 gives rows 20 high and buttons 30 wide.
    metrics.rowHeight = strip.height / kStripRows;
    metrics.buttonWidth = strip.width / kCaptionButtonCount;
}

FrameRects ComputeFrameRects(const FrameMetrics& m, int left, int right, int sizingFrame) {
    FrameRects r;
    const int rowH = m.rowHeight;
    const int bw = m.buttonWidth;
    // Example: left 0, right 800, sizing frame 4 and a top-right corner 10 wide give E = 786; a
    // strip 150 wide gives S = 636, and a menu row image 200 wide gives T = 436.
    const int e = right - left - sizingFrame - m.W(kTopRightCorner);
    const int s = e - m.strip.width;
    const int t = s - m.W(kMenuRow);
    r.buttonsRight = e;
    r.buttonsLeft = s;
    r.menuLeft = t;
    r.captionRow = {s, 0, e, rowH};
    for (int k = 0; k < kCaptionButtonCount; ++k)
        r.buttons[k] = {s + k * bw, 0, s + (k + 1) * bw, rowH};
    r.menuRow = {t, 0, s - 1, rowH};
    // The three menu buttons sit at fixed pixel offsets from T, not derived from the metrics.
    r.menuButtons[0] = {t + 10, 0, t + 33, rowH};
    r.menuButtons[1] = {t + 58, 0, t + 81, rowH};
    r.menuButtons[2] = {t + 106, 0, t + 152, rowH};
    const int badge = m.W(kUpdateBadge);
    // The update button runs from T minus the badge width to S minus the badge width minus one.
    r.updateButton = {t - badge, 0, s - badge - 1, rowH};
    return r;
}

std::vector<BlitOp> FrameDrawList(const FrameMetrics& m, const FrameRects& r, int width, int height,
                                  bool offerUpdate) {
    const int w = width;
    const int h = height;
    std::vector<BlitOp> ops;
    // Caption row: corners, filler, menu row image, update badge, filler right of the buttons.
    ops.push_back(Draw(m, kTopRightCorner, w - m.W(kTopRightCorner), 0));
    ops.push_back(Draw(m, kTopLeftCorner, 0, 0));
    // The filler runs from the top-left corner's right edge to where the strip, menu row and
    // top-right corner start, counted from width w.
    ops.push_back(StretchTo(m, kTopFiller, m.W(kTopLeftCorner), 0,
                            w - m.strip.width - m.W(kMenuRow) - m.W(kTopRightCorner),
                            m.H(kTopFiller)));
    // The menu row image ends right at S, and the badge after it ends right at T.
    ops.push_back(Draw(m, kMenuRow, r.buttonsLeft - m.W(kMenuRow), 0));
    if (offerUpdate) ops.push_back(Draw(m, kUpdateBadge, r.menuLeft - m.W(kUpdateBadge), 0));
    // A second stretch of the same filler closes the gap between E and the top-right corner.
    ops.push_back(
        StretchTo(m, kTopFiller, r.buttonsRight, 0, w - m.W(kTopRightCorner), m.H(kTopFiller)));

    // Left border.
    const int leftBottomY = h - m.H(kBottomLeft) - m.H(kLeftBottom);
    ops.push_back(Draw(m, kLeftTop, 0, m.H(kTopLeftCorner)));
    ops.push_back(Draw(m, kLeftBottom, 0, leftBottomY));
    {
        BlitOp filler =
            StretchTo(m, kLeftFiller, 0, m.H(kTopLeftCorner) + m.H(kLeftTop), m.W(kLeftFiller), 0);
        filler.target.height = leftBottomY - filler.target.y;
        ops.push_back(filler);
    }

    // Bottom border.
    ops.push_back(Draw(m, kBottomLeftCorner, 0, h - m.H(kBottomLeftCorner)));
    ops.push_back(Draw(m, kBottomLeft, m.W(kBottomLeftCorner), h - m.H(kBottomLeft)));
    ops.push_back(Draw(m, kBottomRight, w - m.W(kBottomRightCorner) - m.W(kBottomRight),
                       h - m.H(kBottomLeft)));
    // The filler stretches between the left pieces and the right pieces, flush with the bottom
    // edge.
    ops.push_back(StretchTo(m, kBottomFiller, m.W(kBottomLeftCorner) + m.W(kBottomLeft),
                            h - m.H(kBottomFiller), w - m.W(kBottomRight) - m.W(kBottomRightCorner),
                            m.H(kBottomFiller)));

    // Right border: every piece takes its x from the filler's width.
    const int rightX = w - m.W(kRightFiller);
    // The lower right piece sits above the bottom-right corner, mirroring leftBottomY on the left.
    const int rightBottomY = h - m.H(kRightBottom) - m.H(kBottomRightCorner);
    ops.push_back(Draw(m, kRightTop, rightX, m.H(kTopRightCorner)));
    ops.push_back(Draw(m, kRightBottom, rightX, rightBottomY));
    {
        BlitOp filler =
            StretchTo(m, kRightFiller, rightX, m.H(kRightTop) + m.H(kTopRightCorner), w, 0);
        // As on the left, the height is set afterwards to reach the lower piece.
        filler.target.height = rightBottomY - filler.target.y;
        ops.push_back(filler);
    }
    ops.push_back(
        Draw(m, kBottomRightCorner, w - m.W(kBottomRightCorner), h - m.H(kBottomRightCorner)));
    return ops;
}

std::vector<BlitOp> MiniFrameDrawList(int width, int height) {
    const Box column{0, 0, 1, 3};  // three pixels across an edge, read down
    const Box row{0, 0, 3, 1};     // the same three, read across
    // Four stretched copies draw the frame: top and bottom edges 3 pixels high over width + 1,
    // left and right edges 3 pixels wide over height + 1.
    return {
        {kMini, column, {0, 0, width + 1, 3}, true},
        {kMini, column, {0, height - 3, width + 1, 3}, true},
        {kMini, row, {0, 0, 3, height + 1}, true},
        {kMini, row, {width - 3, 0, 3, height + 1}, true},
    };
}

int ChooseStrip(bool topmost, bool maximised, bool pressed) {
    int strip = maximised ? (topmost ? kStripTopMax : kStripNoTopMax)
                          : (topmost ? kStripTopMin : kStripNoTopMin);
    // The enum lists the four pressed strips after the four plain ones in the same order, so
    // adding kStripTopMaxClick - kStripTopMax (4) maps each onto its pressed form: kStripTopMin
    // (7) becomes kStripTopMinClick (11).
    return pressed ? strip + (kStripTopMaxClick - kStripTopMax) : strip;
}

BlitOp CaptionButtonsOp(const FrameMetrics& m, const FrameRects& r, int strip, int state) {
    // A state the strip has no row for shows the plain row rather than pixels past its end.
    if (state < 0 || state >= kStripRows) state = 0;
    // Row `state` is read from y = state * rowHeight: with rows 20 high, state 3 reads y 60 to 80,
    // copied to the button row at S.
    return BlitOp{strip,
                  {0, state * m.rowHeight, m.strip.width, m.rowHeight},
                  {r.buttonsLeft, 0, m.strip.width, m.rowHeight},
                  true};
}

}  // namespace skin

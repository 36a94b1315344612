#pragma once
// The decisions of the skinned controls, apart from drawing: which look a hover button
// shows, where a label puts its picture, and where a splitter may be dragged.

#include "skin/FrameGeometry.h"

namespace skin {

// The looks of a hover button's strip, left to right.
enum class ButtonLook { Normal = 0, Pressed = 1, Hover = 2 };

// Pressed wins over hover.
ButtonLook HoverButtonLook(bool pressed, bool hover);

// One look of a strip of three side by side.
struct StripFrame {
    int width = 0;
    int height = 0;
};
StripFrame HoverStripFrame(int bitmapWidth, int bitmapHeight);
// Where the look starts in the strip.
int LookSourceX(ButtonLook look, int frameWidth);

// A label's picture in `client`: its top row stretched over the whole width and a little
// beyond the bottom (`fill`, drawn first), then the image unscaled at (imageX, imageY).
struct LabelPicture {
    Box fill;
    int imageX = 0;
    int imageY = 0;
};
LabelPicture PlaceLabelPicture(const Rect& client, int imageHeight, int borderHeight);

struct Point {
    int x = 0;
    int y = 0;
};

// Both coordinates of a dragged splitter kept within [minimum, maximum].
Point ClampSplitterPoint(Point point, int minimum, int maximum);
// How far a splitter moved along its axis: x for a vertical bar, y for a horizontal one.
int SplitterDelta(bool vertical, Point current, Point start);
// The centre of the splitter's rectangle along its axis.
int SplitterCentre(bool vertical, const Rect& rect);
// The splitter's rectangle moved along its axis so that its centre lies on `position`.
Rect MoveSplitter(bool vertical, const Rect& rect, int position);

}  // namespace skin

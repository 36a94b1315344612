/*
 * Computes the decisions of skinned controls without drawing: a hover button's look and frame
 * within its three-look strip, where a label picture goes, and how a dragged splitter is clamped,
 * measured and moved.
 */
#include "skin/ControlGeometry.h"

#include <algorithm>

namespace skin {

ButtonLook HoverButtonLook(bool pressed, bool hover) {
    if (pressed) return ButtonLook::Pressed;
    return hover ? ButtonLook::Hover : ButtonLook::Normal;
}

StripFrame HoverStripFrame(int bitmapWidth, int bitmapHeight) {
    // A side of zero or less gives an empty frame, which the hover button treats as a failed load.
    if (bitmapWidth <= 0 || bitmapHeight <= 0) return {};
    // Truncating division: a 100-pixel strip gives frames 33 wide, and the last pixel is never
    // shown.
    return {bitmapWidth / 3, bitmapHeight};
}

// The look's enum value picks the frame: with frames 33 wide, Hover (2) starts at x 66.
int LookSourceX(ButtonLook look, int frameWidth) { return static_cast<int>(look) * frameWidth; }

LabelPicture PlaceLabelPicture(const Rect& client, int imageHeight, int borderHeight) {
    LabelPicture picture;
    picture.fill = {client.left, client.top, client.right - client.left,
                    client.bottom - client.top + 5 * borderHeight};
    picture.imageX = client.left;
    // For top 10, bottom 110 and an image 40 high, imageY = (110 - 40 - 10) / 2 = 30.
    picture.imageY = (client.bottom - imageHeight - client.top) / 2;
    return picture;
}

Point ClampSplitterPoint(Point point, int minimum, int maximum) {
    // With minimum above maximum the point is returned as it is, since std::clamp needs its lower
    // bound not above its upper.
    if (minimum > maximum) return point;
    return {std::clamp(point.x, minimum, maximum), std::clamp(point.y, minimum, maximum)};
}

int SplitterDelta(bool vertical, Point current, Point start) {
    return vertical ? current.x - start.x : current.y - start.y;
}

int SplitterCentre(bool vertical, const Rect& rect) {
    return vertical ? (rect.left + rect.right) / 2 : (rect.top + rect.bottom) / 2;
}

Rect MoveSplitter(bool vertical, const Rect& rect, int position) {
    Rect moved = rect;
    // A vertical bar from x 10 to 14 has centre 12; moving to 20 shifts both sides by 8, giving 18
    // to 22.
    const int shift = position - SplitterCentre(vertical, rect);
    if (vertical) {
        moved.left += shift;
        moved.right += shift;
    } else {
        moved.top += shift;
        moved.bottom += shift;
    }
    return moved;
}

}  // namespace skin

#pragma once
// Which part of the drawn frame a point is on: the caption buttons with their hover state
// and tooltip, the menu buttons and the update button; and the sizes the window reports
// for tracking and maximising. Points are in window coordinates.

#include "skin/FrameGeometry.h"

namespace mainwnd {

// The caption-button states the skin draws (0 when the point is on none).
enum CaptionState : int {
    kStateNone = 0,
    kStateFirstSlot = 1,
    kStateTopmost = 2,
    kStateMinimise = 3,
    kStateMaximise = 4,
    kStateClose = 5,
};

// Tooltip texts of the caption buttons (string resources).
constexpr unsigned kIdsTipClose = 203;
constexpr unsigned kIdsTipMaximise = 204;
constexpr unsigned kIdsTipMinimise = 205;
constexpr unsigned kIdsTipTopmost = 206;
constexpr unsigned kIdsTipNotTopmost = 207;
constexpr unsigned kIdsTipRestore = 209;

struct CaptionHit {
    int state = kStateNone;
    unsigned tooltip = 0;  // 0: the empty text
};

// The caption button under the point, tested in the order close, maximise/restore,
// minimise, topmost, first slot.
CaptionHit HitCaptionButton(const skin::FrameRects& rects, int x, int y, bool maximised,
                            bool topmost);

enum class FrameButton {
    kNone,
    kTopmost,
    kMinimise,
    kMaximise,
    kClose,
    kSettings,
    kHelp,
    kFeedback,
    kUpdate
};

// The button a press or release at the point acts on; the first slot and the rest of the
// caption count as none (they move the window). The update button counts only when offered.
FrameButton HitFrameButton(const skin::FrameRects& rects, int x, int y, bool updateOffered);

struct WorkArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct MinMax {
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    int maxPositionX = 0;
    int maxPositionY = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

// The maximised window fills the work area: its size is the area's width and height, so a
// task bar at the top or left does not make it larger than the area.
MinMax ComputeMinMax(int minTrackWidth, int minTrackHeight, const WorkArea& work);

}  // namespace mainwnd

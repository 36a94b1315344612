#pragma once
// Where the skinned frame's pieces go: the caption rectangles for a window width and the
// list of bitmap copies that paint the normal frame, the mini frame and the caption
// buttons. Plain data, so that the geometry and the painting order are tested without a
// device context; the Windows side only carries the copies out.

#include <array>
#include <vector>

namespace skin {

// The frame bitmaps of a skin folder, in loading order.
enum FrameBitmap : int {
    kTopLeftCorner,
    kTopRightCorner,
    kTopFiller,
    kMenuRow,
    kUpdateBadge,
    kStripTopMax,
    kStripNoTopMax,
    kStripTopMin,
    kStripNoTopMin,
    kStripTopMaxClick,
    kStripNoTopMaxClick,
    kStripTopMinClick,
    kStripNoTopMinClick,
    kLeftTop,
    kLeftFiller,
    kLeftBottom,
    kBottomLeftCorner,
    kBottomLeft,
    kBottomFiller,
    kBottomRight,
    kBottomRightCorner,
    kRightTop,
    kRightFiller,
    kRightBottom,
    kMini,
    kFrameBitmapCount
};

constexpr std::array<const wchar_t*, kFrameBitmapCount> kFrameBitmapFiles = {
    L"top_left_corner.bmp",
    L"top_right_corner.bmp",
    L"topside_gradient_line.bmp",
    L"top_text.bmp",
    L"top_NewVersion.bmp",
    L"top_max.bmp",
    L"notop_max.bmp",
    L"top_min.bmp",
    L"notop_min.bmp",
    L"top_max_click.bmp",
    L"notop_max_click.bmp",
    L"top_min_click.bmp",
    L"notop_min_click.bmp",
    L"leftside_top_original.bmp",
    L"leftside_gradient_line.bmp",
    L"leftside_bottom_original.bmp",
    L"bottom_left_corner.bmp",
    L"bottomside_left_original.bmp",
    L"bottomside_gradient_line.bmp",
    L"bottomside_right_original.bmp",
    L"bottom_right_corner.bmp",
    L"rightside_top_original.bmp",
    L"rightside_gradient_line.bmp",
    L"rightside_bottom_original.bmp",
    L"Mini_3_3.bmp",
};

constexpr int kCaptionButtonCount = 5;  // first slot, topmost, minimise, maximise, close
constexpr int kStripRows = 6;           // row 0 plain, row n highlights button n
constexpr int kMenuButtonCount = 3;     // settings, help page, feedback

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& other) const {
        return width == other.width && height == other.height;
    }
};

// Left, top, right, bottom.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

// Origin and extent.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The measured sizes of a loaded skin.
struct FrameMetrics {
    std::array<Size, kFrameBitmapCount> sizes{};
    Size strip;           // the caption-button strips all share one size
    int rowHeight = 0;    // strip height / 6
    int buttonWidth = 0;  // strip width / 5

    int W(int bitmap) const { return sizes[bitmap].width; }
    int H(int bitmap) const { return sizes[bitmap].height; }
};

// Strip metrics from the strip size: five buttons side by side, six rows.
void SetStripSize(FrameMetrics& metrics, Size strip);

// Caption rectangles in window coordinates (relative to the window's top-left corner).
struct FrameRects {
    Rect captionRow;
    std::array<Rect, kCaptionButtonCount> buttons{};  // first slot .. close
    Rect menuRow;
    std::array<Rect, kMenuButtonCount> menuButtons{};  // settings, help page, feedback
    Rect updateButton;
    int menuLeft = 0;      // T: left end of the menu row image
    int buttonsLeft = 0;   // S: left end of the caption-button row
    int buttonsRight = 0;  // E: right end of the caption-button row
};

// `sizingFrame` is the system's sizing-frame width.
FrameRects ComputeFrameRects(const FrameMetrics& metrics, int left, int right, int sizingFrame);

// One copy from a frame bitmap into the target: unscaled when `stretch` is false (then the
// target's extent equals the source's).
struct BlitOp {
    int bitmap = 0;
    Box source;
    Box target;
    bool stretch = false;
    bool operator==(const BlitOp& other) const {
        return bitmap == other.bitmap && source == other.source && target == other.target &&
               stretch == other.stretch;
    }
};

// The normal frame of a window width x height, with the rectangles computed for it.
std::vector<BlitOp> FrameDrawList(const FrameMetrics& metrics, const FrameRects& rects, int width,
                                  int height, bool offerUpdate);
// The three-pixel mini frame.
std::vector<BlitOp> MiniFrameDrawList(int width, int height);

// Which strip shows the caption buttons for the window's state.
int ChooseStrip(bool topmost, bool maximised, bool pressed);
// Row `state` (0 none, 1..5 the highlighted button) of the chosen strip at the button row.
BlitOp CaptionButtonsOp(const FrameMetrics& metrics, const FrameRects& rects, int strip, int state);

}  // namespace skin

/*
 * Turns the player's state into GDI drawing on a window's device context. PaintPlayer gets the
 * palette, the scene from ComposeScene and the boxes from LayOut, then draws the background, the
 * card (stand-by or ident), the overlay and the bottom bar, in that order, so later parts cover
 * earlier ones. Every drawing call goes through Painter, which shifts the layout's boxes by the
 * bounds' origin and creates and deletes its own brushes, pens and fonts in each call. Gdi and
 * Selected tie those objects to C++ scopes so that each one is put back out of the device context
 * before it is deleted.
 */
#include "PlayerPainter_win.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tamriplayer {
namespace {

// The face the player writes in; Chinese titles need it (a CJK face stands in for it where
// it is missing).
const wchar_t kFace[] = L"Microsoft YaHei";

// Palette colours are 0xRRGGBB, while COLORREF stores red in its lowest byte, so the channels are
// taken apart and handed to RGB; 0x336699 becomes RGB(0x33, 0x66, 0x99).
COLORREF Colour(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// One GDI object, deleted with its owner.
class Gdi {
public:
    // Owns the handle it is given; a null handle from a failed Create call is skipped in the
    // destructor.
    explicit Gdi(HGDIOBJ object) : m_object(object) {}
    ~Gdi() {
        if (m_object) DeleteObject(m_object);
    }
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;
    HGDIOBJ Get() const { return m_object; }

private:
    HGDIOBJ m_object;
};

// An object selected into a device context for the length of a scope.
class Selected {
public:
    // Keeps the object that SelectObject pushed out and puts it back in the destructor, so the
    // device context never keeps one of this file's objects after the scope ends.
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(m_dc, m_old); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// Layout boxes have their origin at 0,0; m_x and m_y move every box and point to where the bounds
// begin in the device context.
class Painter {
public:
    Painter(HDC dc, int x, int y) : m_dc(dc), m_x(x), m_y(y) {}

    RECT At(const Box& box) const {
        return {box.left + m_x, box.top + m_y, box.right + m_x, box.bottom + m_y};
    }

    void Fill(const Box& box, std::uint32_t colour) const {
        if (box.Empty()) return;
        const RECT rect = At(box);
        // A new brush for each fill; Gdi deletes it when Fill returns.
        Gdi brush(CreateSolidBrush(Colour(colour)));
        FillRect(m_dc, &rect, static_cast<HBRUSH>(brush.Get()));
    }

    void RoundBox(const Box& box, std::uint32_t fill, std::uint32_t edge, int corner) const {
        if (box.Empty()) return;
        const RECT rect = At(box);
        Gdi brush(CreateSolidBrush(Colour(fill)));
        Gdi pen(CreatePen(PS_SOLID, 2, Colour(edge)));
        // Declared after the Gdi objects, so these are destroyed first: the old brush and pen are
        // back in the device context before DeleteObject runs on the new ones.
        Selected b(m_dc, brush.Get());
        Selected p(m_dc, pen.Get());
        RoundRect(m_dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    }

    void Ring(const Box& box, std::uint32_t fill, std::uint32_t edge, int width) const {
        if (box.Empty()) return;
        const RECT rect = At(box);
        Gdi brush(CreateSolidBrush(Colour(fill)));
        Gdi pen(CreatePen(PS_SOLID, width, Colour(edge)));
        Selected b(m_dc, brush.Get());
        Selected p(m_dc, pen.Get());
        Ellipse(m_dc, rect.left, rect.top, rect.right, rect.bottom);
    }

    // The points are copied before the offset is added, so the caller's array is left as it was;
    // the pen matches the fill, so the outline does not show a second colour.
    void Polygon(const POINT* points, int count, std::uint32_t colour) const {
        Gdi brush(CreateSolidBrush(Colour(colour)));
        Gdi pen(CreatePen(PS_SOLID, 1, Colour(colour)));
        Selected b(m_dc, brush.Get());
        Selected p(m_dc, pen.Get());
        std::vector<POINT> moved(points, points + count);
        for (POINT& point : moved) {
            point.x += m_x;
            point.y += m_y;
        }
        ::Polygon(m_dc, moved.data(), count);
    }

    // The first point is read without a check, so callers pass at least one point.
    void Lines(const POINT* points, int count, std::uint32_t colour, int width) const {
        Gdi pen(CreatePen(PS_SOLID, width, Colour(colour)));
        Selected p(m_dc, pen.Get());
        MoveToEx(m_dc, points[0].x + m_x, points[0].y + m_y, nullptr);
        for (int i = 1; i < count; ++i) LineTo(m_dc, points[i].x + m_x, points[i].y + m_y);
    }

    void Text(const Box& box, const std::wstring& text, int height, bool bold, std::uint32_t colour,
              UINT align) const {
        // An empty box or text, or a height of zero or less, draws nothing and creates no font.
        if (box.Empty() || text.empty() || height <= 0) return;
        RECT rect = At(box);
        // A negative height asks GDI for that character height without the internal leading, so
        // `height` is the height of the letters themselves.
        Gdi font(CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, kFace));
        Selected f(m_dc, font.Get());
        // The background stays as filled before, so text lies on the panel or bar colour beneath
        // it.
        SetBkMode(m_dc, TRANSPARENT);
        SetTextColor(m_dc, Colour(colour));
        // Always one line, centred vertically in the box, cut off with an ellipsis when too long,
        // and an ampersand in a title is drawn as itself.
        DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &rect,
                  align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }

private:
    HDC m_dc;
    int m_x;
    int m_y;
};

// Shrinks every side by `by`; once `by` is half the width or height or more, the result is empty
// and the parts above skip it.
Box Inset(const Box& box, int by) {
    return {box.left + by, box.top + by, box.right - by, box.bottom - by};
}

// The stand-by card: the ident's ring, dimmed, over what the player says.
void PaintStandBy(const Painter& paint, const Layout& layout, const Scene& scene,
                  const Palette& palette) {
    const Box& picture = layout.picture;
    paint.Fill(picture, palette.panel);
    // For a 360-pixel-high picture the ring is 144 pixels across, centred horizontally and
    // starting 60 pixels below the picture's top.
    const int side = picture.Height() * 2 / 5;
    const int left = picture.left + (picture.Width() - side) / 2;
    const int top = picture.top + picture.Height() / 6;
    // Filled in the panel colour that lies under it, so only the dimmed edge shows; the edge is a
    // fourteenth of the side, but never under 2 pixels.
    paint.Ring({left, top, left + side, top + side}, palette.panel, palette.muted,
               std::max(2, side / 14));
    // The text sits just under the ring, in a box two overlay letters high.
    const Box words = {picture.left, top + side, picture.right,
                       top + side + layout.overlayFont * 2};
    paint.Text(words, scene.title, layout.overlayFont, false, palette.muted, DT_CENTER);
}

// The ident: colour bars, the channel's ring with its number, the strip with badge, title
// and clock.
void PaintIdent(const Painter& paint, const Layout& layout, const Scene& scene,
                const PlayerState& state, const Palette& palette, const SYSTEMTIME& now) {
    // Column splits the bars' box into seven; the last column takes the pixels that do not divide
    // evenly.
    const auto colours = BarColours(palette);
    for (int i = 0; i < kBarCount; ++i) {
        paint.Fill(Column(layout.bars, i, kBarCount), colours[static_cast<size_t>(i)]);
    }
    const Box& bars = layout.bars;
    // The ring is three fifths of the bars' height and is left out when that is under 16 pixels.
    const int side = bars.Height() * 3 / 5;
    if (side >= 16) {
        const Box ring = {
            bars.left + (bars.Width() - side) / 2, bars.top + (bars.Height() - side) / 2,
            bars.left + (bars.Width() + side) / 2, bars.top + (bars.Height() + side) / 2};
        paint.Ring(ring, palette.background, palette.accent, std::max(2, side / 16));
        // The channel number when it is positive, otherwise the two letters, written bold at two
        // fifths of the ring's side.
        const std::wstring mark =
            state.number > 0 ? std::to_wstring(state.number) : std::wstring(L"TV");
        paint.Text(ring, mark, side * 2 / 5, true, palette.text, DT_CENTER);
    }
    paint.Fill(layout.strip, palette.panel);
    // The badge needs a text and a box; LayOut leaves the box empty when the strip is too low.
    if (!scene.badge.empty() && !layout.badge.Empty()) {
        paint.RoundBox(layout.badge, palette.accent, palette.accent, layout.stripFont / 2);
        paint.Text(layout.badge, scene.badge, layout.stripFont * 3 / 4, true, palette.background,
                   DT_CENTER);
    }
    paint.Text(layout.title, scene.title, layout.stripFont, true, palette.text, DT_LEFT);
    // Only while something plays; `now` comes from the caller, so each redraw shows the time it
    // was given.
    if (scene.clock) {
        paint.Text(layout.clock, ClockText(now.wHour, now.wMinute, now.wSecond), layout.stripFont,
                   false, palette.text, DT_RIGHT);
    }
}

void PaintStateMark(const Painter& paint, const Box& box, Activity activity,
                    const Palette& palette) {
    // The mark is the box with a sixth of its width taken off each side: a 22-pixel box gives a
    // 16-pixel mark, 3 pixels in from each edge.
    const Box mark = Inset(box, box.Width() / 6);
    if (mark.Empty()) return;
    const int w = mark.Width(), h = mark.Height();
    switch (activity) {
        case Activity::Playing: {
            // A triangle pointing right, starting a sixth of the way in so that its weight sits in
            // the middle.
            const POINT triangle[] = {{mark.left + w / 6, mark.top},
                                      {mark.right, mark.top + h / 2},
                                      {mark.left + w / 6, mark.bottom}};
            paint.Polygon(triangle, 3, palette.accent);
            break;
        }
        case Activity::Paused:
            // Two bars from a sixth to five twelfths of the width, mirrored: in a 16-pixel mark, x
            // 2 to 6 and 10 to 14.
            paint.Fill({mark.left + w / 6, mark.top, mark.left + w * 5 / 12, mark.bottom},
                       palette.text);
            paint.Fill({mark.right - w * 5 / 12, mark.top, mark.right - w / 6, mark.bottom},
                       palette.text);
            break;
        case Activity::Connecting:
        case Activity::Buffering:
            // Three small round dots side by side, one in each third of the mark, across its
            // middle quarter of height.
            for (int i = 0; i < 3; ++i) {
                const int x = mark.left + i * w / 3;
                paint.Ring({x + 1, mark.top + h * 3 / 8, x + w / 3 - 1, mark.top + h * 5 / 8 + 1},
                           palette.accent, palette.accent, 1);
            }
            break;
        case Activity::Stopped:
        case Activity::Ended:
            // A filled square, inset by another eighth of the mark's width.
            paint.Fill(Inset(mark, w / 8), palette.muted);
            break;
    }
}

// A loudspeaker; crossed out when muted.
void PaintMuteMark(const Painter& paint, const Box& box, bool mute, const Palette& palette) {
    const Box mark = Inset(box, box.Width() / 6);
    if (mark.Empty()) return;
    const int w = mark.Width(), h = mark.Height();
    const std::uint32_t colour = mute ? palette.accent : palette.text;
    // Six points: the box of the speaker on the left, widening to the full height at the middle.
    const POINT speaker[] = {{mark.left, mark.top + h / 3},
                             {mark.left + w / 4, mark.top + h / 3},
                             {mark.left + w / 2, mark.top},
                             {mark.left + w / 2, mark.bottom},
                             {mark.left + w / 4, mark.bottom - h / 3},
                             {mark.left, mark.bottom - h / 3}};
    paint.Polygon(speaker, 6, colour);
    if (mute) {
        // Two lines crossing to the right of the speaker, the mute cross.
        const POINT one[] = {{mark.left + w * 5 / 8, mark.top + h / 4},
                             {mark.right, mark.bottom - h / 4}};
        const POINT two[] = {{mark.left + w * 5 / 8, mark.bottom - h / 4},
                             {mark.right, mark.top + h / 4}};
        paint.Lines(one, 2, colour, 2);
        paint.Lines(two, 2, colour, 2);
    } else {
        // Two open arcs drawn as bent lines, the inner one shorter, as sound waves.
        const POINT wave[] = {{mark.left + w * 5 / 8, mark.top + h / 3},
                              {mark.left + w * 3 / 4, mark.top + h / 2},
                              {mark.left + w * 5 / 8, mark.bottom - h / 3}};
        const POINT outer[] = {{mark.left + w * 13 / 16, mark.top + h / 6},
                               {mark.right, mark.top + h / 2},
                               {mark.left + w * 13 / 16, mark.bottom - h / 6}};
        paint.Lines(wave, 3, colour, 1);
        paint.Lines(outer, 3, colour, 1);
    }
}

// Four corners: pointing out to enter full screen, in (and lit) while in it.
void PaintFullScreenMark(const Painter& paint, const Box& box, bool fullScreen,
                         const Palette& palette) {
    const Box mark = Inset(box, box.Width() / 6);
    if (mark.Empty()) return;
    // Each corner's arm is a third of the mark's width, never under 2 pixels.
    const int arm = std::max(2, mark.Width() / 3);
    const std::uint32_t colour = fullScreen ? palette.accent : palette.text;
    // r and b are the last pixel rows and columns inside the mark, so the corners are drawn within
    // it.
    const int l = mark.left, t = mark.top, r = mark.right - 1, b = mark.bottom - 1;
    // Each corner's point and the directions into the mark from it.
    const struct {
        int x, y, dx, dy;
    } corners[] = {{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}};
    for (const auto& c : corners) {
        // The point one arm from the corner into the mark, along both directions.
        const int x = c.x + c.dx * arm, y = c.y + c.dy * arm;
        if (fullScreen) {
            // An L with its bend inside the mark, one arm back to each edge, so the corner points
            // inward.
            const POINT inward[] = {{c.x, y}, {x, y}, {x, c.y}};
            paint.Lines(inward, 3, colour, 2);
        } else {
            // An L with its bend on the corner itself, its arms along the mark's two edges.
            const POINT outward[] = {{x, c.y}, {c.x, c.y}, {c.x, y}};
            paint.Lines(outward, 3, colour, 2);
        }
    }
}

void PaintBar(const Painter& paint, const Layout& layout, const Scene& scene,
              const Palette& palette) {
    // LayOut leaves the bar empty in a window that is too small, and nothing of it is drawn.
    if (layout.bar.Empty()) return;
    paint.Fill(layout.bar, palette.panel);
    // A one-pixel accent line along the bar's top edge.
    paint.Fill({layout.bar.left, layout.bar.top, layout.bar.right, layout.bar.top + 1},
               palette.accent);
    PaintStateMark(paint, layout.stateMark, scene.activity, palette);
    paint.Text(layout.stateText, scene.stateText, layout.barFont, false, palette.text, DT_LEFT);
    PaintMuteMark(paint, layout.muteMark, scene.mute, palette);
    PaintFullScreenMark(paint, layout.fullScreenMark, scene.fullScreen, palette);
}

}  // namespace

// Texts 0 and 1 of the state's connecting texts become the general and the live connecting text.
ViewInput ViewInputOf(const PlayerState& state) {
    ViewInput input;
    input.playState = state.playState;
    input.programme = ProgrammeOfMode(state.mode);
    input.number = state.number;
    input.name = state.name;
    input.connectingText = state.connectingText[0];
    input.connectingLiveText = state.connectingText[1];
    input.mute = state.mute;
    input.fullScreen = state.fullScreen;
    return input;
}

// The scene, the layout and the palette are worked out again on every call, so the picture follows
// every change to `state`.
void PaintPlayer(HDC dc, const RECT& bounds, const PlayerState& state, const SYSTEMTIME& now) {
    const Palette palette = SchemePalette(state);
    const Scene scene = ComposeScene(ViewInputOf(state));
    // The layout is built for the bounds' size from 0,0; the Painter moves it to the bounds'
    // place.
    const Layout layout = LayOut(bounds.right - bounds.left, bounds.bottom - bounds.top);
    const Painter paint(dc, bounds.left, bounds.top);
    Gdi background(CreateSolidBrush(Colour(palette.background)));
    // The whole bounds get the background first, so the area around the 16:9 picture and under
    // empty boxes shows the background colour.
    FillRect(dc, &bounds, static_cast<HBRUSH>(background.Get()));
    if (scene.card == Card::StandBy) {
        PaintStandBy(paint, layout, scene, palette);
    } else {
        PaintIdent(paint, layout, scene, state, palette, now);
    }
    // Drawn after the card so that it lies on top of it; its corner rounding equals one overlay
    // letter height.
    if (!scene.overlay.empty()) {
        paint.RoundBox(layout.overlay, palette.panel, palette.accent, layout.overlayFont);
        paint.Text(Inset(layout.overlay, layout.overlayFont / 3), scene.overlay, layout.overlayFont,
                   false, palette.text, DT_CENTER);
    }
    // Last, so nothing drawn before covers the bar.
    PaintBar(paint, layout, scene, palette);
}

}  // namespace tamriplayer

#pragma once
// What the player window shows, decided apart from the drawing: what each play state shows
// (the test card, the overlay, the bottom bar's texts), where everything goes in a window
// of any size (a 16:9 picture inside it, the bar below), the test card's colours from the
// skin's palette, and when the running clock is drawn again.

#include <array>
#include <cstdint>
#include <string>

#include "PlayerConfig.h"

namespace tamriplayer {

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(const Box& other) const;
};

bool operator==(const Box& a, const Box& b);

// What the player was last asked to play, from the mode it keeps ("live", "on demand",
// "look-back"; anything else: nothing).
enum class Programme { None, Live, OnDemand, LookBack };
Programme ProgrammeOfMode(const std::wstring& mode);

// The play state as a viewer tells it apart.
enum class Activity { Stopped, Connecting, Buffering, Playing, Paused, Ended };
Activity ActivityOf(std::int32_t playState);

struct ViewInput {
    std::int32_t playState = 1;
    Programme programme = Programme::None;
    std::int32_t number = 0;
    std::wstring name;
    std::wstring connectingText;      // text code 0
    std::wstring connectingLiveText;  // text code 1, for live channels when given
    bool mute = false;
    bool fullScreen = false;
};

// The stand-by card when nothing plays; the channel ident with its colour bars otherwise.
enum class Card { StandBy, Ident };

struct Scene {
    Activity activity = Activity::Stopped;
    Card card = Card::StandBy;
    std::wstring title;      // the channel or programme, or what the stand-by card says
    std::wstring badge;      // 直播, 点播 or 回看 on the ident; empty on the stand-by card
    std::wstring overlay;    // over the picture while connecting, buffering or paused
    std::wstring stateText;  // in the bottom bar
    bool clock = false;      // the running clock shows on the card
    bool mute = false;
    bool fullScreen = false;
};

Scene ComposeScene(const ViewInput& input);

// Places in client coordinates. A box too small to hold its part is left empty and its
// part is not drawn.
struct Layout {
    Box picture;  // 16:9, as large as fits above the bar, centred
    Box bars;     // the colour bars: the picture's upper two thirds
    Box strip;    // the picture's lower third: badge, title, clock
    Box badge;
    Box title;
    Box clock;
    Box overlay;  // centred over the picture
    Box bar;      // the bottom bar across the whole width
    Box stateMark;
    Box stateText;
    Box muteMark;
    Box fullScreenMark;
    int stripFont = 0;  // letter heights in pixels
    int overlayFont = 0;
    int barFont = 0;
};

Layout LayOut(int width, int height);

// Column `index` of `count` equal columns of a box; the last one takes what is left over.
Box Column(const Box& box, int index, int count);

// The seven colour bars of the ident, from the skin's palette (greys for a grey palette).
constexpr int kBarCount = 7;
std::array<std::uint32_t, kBarCount> BarColours(const Palette& palette);

// Whether the window is seen: a hidden window, one of a minimised window or one behind the
// full-screen picture is not.
struct Sight {
    bool visible = false;
    bool minimised = false;
    bool behindFullScreen = false;
};

// Whether the clock is drawn again at its next second: only while it shows, something
// plays and the window is seen.
bool ClockRuns(const Scene& scene, const Layout& layout, const Sight& sight);

// Milliseconds from a moment `millisecondsIntoSecond` into a second until just after the
// next second begins, so that each drawing of the clock shows a new second.
unsigned MillisecondsToNextSecond(unsigned millisecondsIntoSecond);

// "HH:MM:SS".
std::wstring ClockText(int hour, int minute, int second);

}  // namespace tamriplayer

/*
 * Turns the player's state into a description of what to show and where, with no drawing.
 * ActivityOf sorts play states into a few activities; ComposeScene picks from them the card, the
 * badge, the overlay and the bar text. LayOut places every part for a given window size, leaving a
 * box empty where its part does not fit, and the painter draws only what these give it. The clock
 * helpers decide whether the time is drawn again and how long to wait until the next second.
 */
#include "PlayerView.h"

#include <algorithm>

#include "player/PlayerDispatchIds.h"

namespace tamriplayer {
namespace {

// Play states a player reports besides the ones the client knows by name.
constexpr std::int32_t kStatePaused = 2;
constexpr std::int32_t kStateBuffering = 6;
constexpr std::int32_t kStateTransitioning = 9;
constexpr std::int32_t kStateReconnecting = 11;

// Shown while connecting when the chosen connecting text is empty.
const wchar_t kConnectingDefault[] = L"正在连接……";

// The bar is left out of a window smaller than this; the picture then takes it all.
constexpr int kBarMinWidth = 160;
// Both sizes must be reached for the bar: a 300 by 90 window has no bar.
constexpr int kBarMinHeight = 100;

// Programme::None has no badge, so the ident's strip then shows no badge box.
std::wstring BadgeOf(Programme programme) {
    switch (programme) {
        case Programme::Live:
            return L"直播";
        case Programme::OnDemand:
            return L"点播";
        case Programme::LookBack:
            return L"回看";
        case Programme::None:
            break;
    }
    return {};
}

// Stopped, and any value outside the enum, fall through to the stopped words.
std::wstring StateWords(Activity activity) {
    switch (activity) {
        case Activity::Connecting:
            return L"正在连接";
        case Activity::Buffering:
            return L"正在缓冲";
        case Activity::Playing:
            return L"正在播放";
        case Activity::Paused:
            return L"已暂停";
        case Activity::Ended:
            return L"播放结束";
        case Activity::Stopped:
            break;
    }
    return L"已停止";
}

// The name comes first; without it a positive number gives a title with the number, and otherwise
// the title is empty.
std::wstring TitleOf(const ViewInput& input) {
    if (!input.name.empty()) return input.name;
    if (input.number > 0) return L"频道 " + std::to_wstring(input.number);
    return {};
}

// The largest 16:9 box inside `area`, centred in it.
Box Fit16By9(const Box& area) {
    // Tries the full width first: 800 by 600 gives 800 by 450 at top 75; 800 by 300 is too low, so
    // the height becomes 300, the width 533 and the left edge 133.
    if (area.Empty()) return {};
    int width = area.Width();
    int height = width * 9 / 16;
    if (height > area.Height()) {
        height = area.Height();
        width = height * 16 / 9;
    }
    const int left = area.left + (area.Width() - width) / 2;
    const int top = area.top + (area.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

// The size is cut down to the box it goes in, so the result never sticks out of it.
Box Centred(const Box& within, int width, int height) {
    width = std::min(width, within.Width());
    height = std::min(height, within.Height());
    const int left = within.left + (within.Width() - width) / 2;
    const int top = within.top + (within.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

// Averages each of the three 8-bit channels: 0xFF0000 and 0x0000FF give 0x7F007F; the top byte is
// not kept.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        mixed |= (sum / 2) << shift;
    }
    return mixed;
}

// The value is clamped first, so 7 gives "07" and 123 gives "99".
void TwoDigits(std::wstring& text, int value) {
    value = std::clamp(value, 0, 99);
    text += static_cast<wchar_t>(L'0' + value / 10);
    text += static_cast<wchar_t>(L'0' + value % 10);
}

}  // namespace

// The edges are inclusive: a box contains itself.
bool Box::Contains(const Box& other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
}

bool operator==(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Only these exact, case-sensitive words match.
Programme ProgrammeOfMode(const std::wstring& mode) {
    if (mode == L"live") return Programme::Live;
    if (mode == L"on demand") return Programme::OnDemand;
    if (mode == L"look-back") return Programme::LookBack;
    return Programme::None;
}

// Any play state not listed, the default ViewInput value 1 among them, counts as stopped.
Activity ActivityOf(std::int32_t playState) {
    switch (playState) {
        case player::play_state::kPlaying:
            return Activity::Playing;
        case kStatePaused:
            return Activity::Paused;
        case kStateBuffering:
            return Activity::Buffering;
        case player::play_state::kConnecting:
        case kStateTransitioning:
        case kStateReconnecting:
            return Activity::Connecting;
        case player::play_state::kEnded:
            return Activity::Ended;
        default:
            return Activity::Stopped;
    }
}

Scene ComposeScene(const ViewInput& input) {
    Scene scene;
    scene.activity = ActivityOf(input.playState);
    scene.mute = input.mute;
    scene.fullScreen = input.fullScreen;
    const std::wstring title = TitleOf(input);
    // Stopped and Ended show the stand-by card and return early, with no badge, overlay or clock.
    const bool standBy = scene.activity == Activity::Stopped || scene.activity == Activity::Ended;
    if (standBy) {
        scene.card = Card::StandBy;
        scene.title = scene.activity == Activity::Ended ? L"播放结束" : L"未在播放";
        scene.stateText = StateWords(scene.activity);
        return scene;
    }
    scene.card = Card::Ident;
    scene.title = title;
    scene.badge = BadgeOf(input.programme);
    // Only playing runs the clock; connecting, buffering and paused show the ident without it.
    scene.clock = scene.activity == Activity::Playing;
    switch (scene.activity) {
        case Activity::Connecting: {
            const bool live = input.programme == Programme::Live;
            // The live text is used only for a live programme and when it is not empty; otherwise
            // the general text, and the default when that is empty too.
            const std::wstring& text = live && !input.connectingLiveText.empty()
                                           ? input.connectingLiveText
                                           : input.connectingText;
            scene.overlay = text.empty() ? std::wstring(kConnectingDefault) : text;
            break;
        }
        case Activity::Buffering:
            scene.overlay = L"正在缓冲……";
            break;
        case Activity::Paused:
            scene.overlay = L"已暂停";
            break;
        default:
            break;
    }
    scene.stateText = StateWords(scene.activity);
    // The title is added after a separator, so the bar reads the activity and then the channel.
    if (!title.empty()) scene.stateText += L" · " + title;
    return scene;
}

Layout LayOut(int width, int height) {
    Layout layout;
    // A size of zero or less gives an all-empty layout, which draws only the background.
    if (width <= 0 || height <= 0) return layout;
    const bool withBar = width >= kBarMinWidth && height >= kBarMinHeight;
    // A sixteenth of the height, kept between 22 and 30: a 480-high window gets a 30-pixel bar.
    const int barHeight = withBar ? std::clamp(height / 16, 22, 30) : 0;
    layout.picture = Fit16By9({0, 0, width, height - barHeight});
    const Box& picture = layout.picture;

    // The card: colour bars above, the strip with badge, title and clock below. A picture
    // too low for readable letters in its strip is all bars.
    const int stripHeight = picture.Height() / 3;
    layout.bars = picture;
    // A 640 by 480 window gives a picture 0,45 to 640,405 and a strip 120 high, at least 24, so
    // bars end at 285 and the strip letters are 40 pixels.
    if (stripHeight >= 24) {
        layout.bars.bottom = picture.bottom - stripHeight;
        layout.strip = {picture.left, layout.bars.bottom, picture.right, picture.bottom};
        layout.stripFont = stripHeight / 3;
        const int pad = stripHeight / 6;
        const Box& strip = layout.strip;
        // Two characters in a box; the clock's eight figures at about half a letter each.
        const int badgeWidth = layout.stripFont * 2 + pad;
        // Four and a half letters: 180 pixels for 40-pixel letters.
        const int clockWidth = layout.stripFont * 9 / 2;
        layout.badge = {strip.left + pad, strip.top + pad, strip.left + pad + badgeWidth,
                        strip.bottom - pad};
        layout.clock = {strip.right - pad - clockWidth, strip.top, strip.right - pad, strip.bottom};
        // The title takes the space between badge and clock; when the strip is too narrow it comes
        // out empty and is not drawn.
        layout.title = {layout.badge.right + pad, strip.top, layout.clock.left - pad, strip.bottom};
    }
    // A twelfth of the picture's height, between 12 and 40: 360 pixels give 30, with an overlay 75
    // high and 480 wide.
    layout.overlayFont = std::clamp(picture.Height() / 12, 12, 40);
    layout.overlay = picture.Empty()
                         ? Box{}
                         : Centred(picture, picture.Width() * 3 / 4, layout.overlayFont * 5 / 2);

    if (withBar) {
        // Across the whole window width under the picture's area, not just under the picture.
        layout.bar = {0, height - barHeight, width, height};
        layout.barFont = barHeight / 2;
        const int pad = 6;
        // The marks are 8 pixels lower than the bar, starting 4 below its top: a 30-pixel bar
        // gives 22-pixel marks.
        const int side = barHeight - 8;
        const int top = layout.bar.top + 4;
        layout.stateMark = {pad, top, pad + side, top + side};
        layout.fullScreenMark = {width - pad - side, top, width - pad, top + side};
        layout.muteMark = {layout.fullScreenMark.left - pad - side, top,
                           layout.fullScreenMark.left - pad, top + side};
        // The state text fills the room between the state mark and the mute mark.
        layout.stateText = {layout.stateMark.right + pad, layout.bar.top,
                            layout.muteMark.left - pad, layout.bar.bottom};
    }
    return layout;
}

Box Column(const Box& box, int index, int count) {
    // A bad index or count, or an empty box, gives an empty column.
    if (count <= 0 || index < 0 || index >= count || box.Empty()) return {};
    const int width = box.Width() / count;
    const int left = box.left + index * width;
    // 100 pixels in 7 columns gives 14 each, and the last one runs from 84 to the right edge, 16
    // wide.
    const int right = index == count - 1 ? box.right : left + width;
    return {left, box.top, right, box.bottom};
}

// Palette colours and their halfway mixes, in a fixed order from the text colour to the background
// colour.
std::array<std::uint32_t, kBarCount> BarColours(const Palette& palette) {
    return {palette.text,
            Blend(palette.text, palette.accent),
            palette.accent,
            palette.muted,
            Blend(palette.accent, palette.panel),
            palette.panel,
            Blend(palette.muted, palette.background)};
}

// Every condition must hold: the clock is in the scene, has a box, and the window is visible, not
// minimised and not behind the full-screen picture.
bool ClockRuns(const Scene& scene, const Layout& layout, const Sight& sight) {
    return scene.clock && !layout.clock.Empty() && sight.visible && !sight.minimised &&
           !sight.behindFullScreen;
}

unsigned MillisecondsToNextSecond(unsigned millisecondsIntoSecond) {
    // A little past the turn of the second, so that the clock read then shows the new one.
    constexpr unsigned kPast = 20;
    // 730 milliseconds into a second gives 290, landing 20 past the next second; 0 gives 1020, a
    // value of 1000 or more is first taken modulo 1000.
    return 1000 - millisecondsIntoSecond % 1000 + kPast;
}

// Each part is clamped to two digits, so out-of-range values still give eight characters.
std::wstring ClockText(int hour, int minute, int second) {
    std::wstring text;
    TwoDigits(text, hour);
    text += L':';
    TwoDigits(text, minute);
    text += L':';
    TwoDigits(text, second);
    return text;
}

}  // namespace tamriplayer

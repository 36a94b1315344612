// What the player window shows: the scene of each play state, the layout in windows of
// every shape, the test card's colours, and when the clock is drawn again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

#include "PlayerConfig.h"
#include "PlayerView.h"

namespace {

using tamriplayer::Activity;
using tamriplayer::Box;
using tamriplayer::Card;
using tamriplayer::Layout;
using tamriplayer::Programme;
using tamriplayer::Scene;
using tamriplayer::Sight;
using tamriplayer::ViewInput;

// Formats a box as "(left,top)-(right,bottom)" for failure traces. For example, {0,0,703,425}
// prints "(0,0)-(703,425)".
std::string Describe(const Box& box) {
    return "(" + std::to_string(box.left) + "," + std::to_string(box.top) + ")-(" +
           std::to_string(box.right) + "," + std::to_string(box.bottom) + ")";
}

// Uses each case's name as the suffix of the parameterised test name. GoogleTest needs these names
// to be unique and made of letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& instance) {
    return instance.param.name;
}

// Overlap is strict: boxes that only share an edge (a.right == b.left) do not overlap. An empty
// box overlaps nothing, so an absent part always passes the separation checks.
bool Overlap(const Box& a, const Box& b) {
    return !a.Empty() && !b.Empty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}

// --- Layout ----------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    // The client size handed to LayOut.
    int width;
    int height;
    bool bar;    // the bottom bar shows
    bool strip;  // the card has its strip (badge and title)
    bool clock;  // and room for the clock
};

// Lets GoogleTest print only the case name when a parameter is reported, instead of the struct's
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Goes from common window shapes down to sizes that lose parts. 400×99 and 159×300 lose only the
// bar, 120×60 keeps only a picture, and 40×20 keeps a picture as well.
const LayoutCase kLayoutCases[] = {
    {"PlayerBesideTheGuide", 703, 425, true, true, true},
    {"FullScreen", 1280, 1024, true, true, true},
    {"WideScreen", 1920, 1080, true, true, true},
    {"MiniWindow", 283, 205, true, true, true},
    {"WideAndLow", 1600, 240, true, true, true},
    {"NarrowAndTall", 300, 900, true, true, true},
    {"TooLowForTheBar", 400, 99, false, true, true},
    {"TooNarrowForTheBar", 159, 300, false, true, true},
    {"TooSmallForLetters", 120, 60, false, false, false},
    {"Tiny", 40, 20, false, false, false},
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PictureIsTheLargest16By9BoxAboveTheBarWithEveryPartInItsPlace) {
    const LayoutCase& c = GetParam();
    const Layout layout = tamriplayer::LayOut(c.width, c.height);
    const Box client = {0, 0, c.width, c.height};
    const Box& picture = layout.picture;
    SCOPED_TRACE("picture " + Describe(picture) + " bar " + Describe(layout.bar));

    // The bar spans the width at the bottom; the picture fills the rest on one axis, at
    // 16:9 to the pixel, centred on the other.
    EXPECT_EQ(!layout.bar.Empty(), c.bar);
    // Without a bar the picture may use the full height. above is both its bottom limit and the
    // reference for vertical centring.
    const int above = c.bar ? layout.bar.top : c.height;
    if (c.bar) {
        EXPECT_EQ(layout.bar.left, 0);
        EXPECT_EQ(layout.bar.right, c.width);
        EXPECT_EQ(layout.bar.bottom, c.height);
        // Bar height must lie between 22 and 30 pixels inclusive.
        EXPECT_GE(layout.bar.Height(), 22);
        EXPECT_LE(layout.bar.Height(), 30);
    }
    ASSERT_FALSE(picture.Empty());
    EXPECT_TRUE(client.Contains(picture));
    EXPECT_LE(picture.bottom, above);
    // Allows one pixel of rounding. A width of 703 gives 395.4375, so a height of 395 or 396
    // passes.
    EXPECT_NEAR(picture.Width() * 9.0 / 16.0, picture.Height(), 1.0);
    // At least one axis must reach its limit. For 703×425 a bar of 22 to 30 rows leaves 395 to
    // 403, so a full-width picture of about 395 rows fits.
    EXPECT_TRUE(picture.Width() == c.width || picture.Height() == above)
        << "the picture is not as large as it could be";
    // An odd leftover may put one extra pixel on either side, so the two margins may differ by
    // one.
    EXPECT_LE(std::abs(picture.left - (c.width - picture.right)), 1);
    EXPECT_LE(std::abs(picture.top - (above - picture.bottom)), 1);

    // The card's parts lie in the picture, apart from each other.
    EXPECT_EQ(!layout.strip.Empty(), c.strip);
    EXPECT_EQ(!layout.clock.Empty(), c.clock);
    EXPECT_TRUE(picture.Contains(layout.bars));
    if (c.strip) {
        EXPECT_TRUE(picture.Contains(layout.strip));
        // The strip sits directly below the colour bars, with no gap between them.
        EXPECT_EQ(layout.bars.bottom, layout.strip.top);
        // A part that is empty, such as a badge or a clock with no room, is skipped. Only the
        // parts present must lie in the strip.
        for (const Box* part : {&layout.badge, &layout.title, &layout.clock}) {
            if (!part->Empty()) {
                EXPECT_TRUE(layout.strip.Contains(*part)) << Describe(*part);
            }
        }
        EXPECT_FALSE(layout.title.Empty());
        EXPECT_FALSE(Overlap(layout.badge, layout.title));
        EXPECT_FALSE(Overlap(layout.title, layout.clock));
        EXPECT_GT(layout.stripFont, 0);
        // The font size stays below the strip height, so the text fits vertically.
        EXPECT_LT(layout.stripFont, layout.strip.Height());
    } else {
        EXPECT_TRUE(layout.title.Empty());
        EXPECT_TRUE(layout.badge.Empty());
    }
    EXPECT_TRUE(picture.Contains(layout.overlay));

    // The bar's marks and text lie in the bar, in order, apart from each other.
    if (c.bar) {
        // The expected order from left to right, which the loop below checks.
        const Box* parts[] = {&layout.stateMark, &layout.stateText, &layout.muteMark,
                              &layout.fullScreenMark};
        for (const Box* part : parts) {
            EXPECT_FALSE(part->Empty());
            EXPECT_TRUE(layout.bar.Contains(*part)) << Describe(*part);
        }
        // Each part ends at or before the next one starts. Neighbours may touch but may not
        // overlap.
        for (size_t i = 1; i < 4; ++i) EXPECT_LE(parts[i - 1]->right, parts[i]->left);
        EXPECT_GT(layout.barFont, 0);
        EXPECT_LT(layout.barFont, layout.bar.Height());
    } else {
        // Without a bar only these two are checked as empty. The state and mute marks are not
        // checked.
        EXPECT_TRUE(layout.stateText.Empty());
        EXPECT_TRUE(layout.fullScreenMark.Empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Player, LayoutTest, testing::ValuesIn(kLayoutCases), CaseName<LayoutCase>);

TEST(PlayerLayout, AWindowWithoutRoomForAPictureHasNothingToDraw) {
    // Zero, negative, one-pixel and one-column sizes must all give an empty picture, bar, clock
    // and overlay.
    for (const auto& size :
         {std::pair<int, int>{0, 0}, {0, 300}, {300, 0}, {-20, 200}, {1, 1}, {1, 400}}) {
        const Layout layout = tamriplayer::LayOut(size.first, size.second);
        EXPECT_TRUE(layout.picture.Empty());
        EXPECT_TRUE(layout.bar.Empty());
        EXPECT_TRUE(layout.clock.Empty());
        EXPECT_TRUE(layout.overlay.Empty());
    }
}

TEST(PlayerLayout, ColumnsCoverTheBoxWithoutGapsOrOverlap) {
    // An odd offset and width, so any rounding in the split shows up as a gap, an overlap or a
    // short column.
    const Box box = {13, 5, 13 + 457, 90};
    int left = box.left;
    for (int i = 0; i < tamriplayer::kBarCount; ++i) {
        const Box column = tamriplayer::Column(box, i, tamriplayer::kBarCount);
        EXPECT_EQ(column.left, left);
        EXPECT_EQ(column.top, box.top);
        EXPECT_EQ(column.bottom, box.bottom);
        // No column is narrower than the floor share, and together they must end exactly at
        // box.right.
        EXPECT_GE(column.Width(), box.Width() / tamriplayer::kBarCount);
        left = column.right;
    }
    EXPECT_EQ(left, box.right);
    // An index of -1, an index equal to the count, and a count of zero all give an empty column.
    EXPECT_TRUE(tamriplayer::Column(box, -1, 7).Empty());
    EXPECT_TRUE(tamriplayer::Column(box, 7, 7).Empty());
    EXPECT_TRUE(tamriplayer::Column(box, 0, 0).Empty());
}

// --- What each state shows -------------------------------------------------------------

struct SceneCase {
    const char* name;
    ViewInput input;
    Activity activity;
    Card card;
    std::wstring title;
    std::wstring badge;
    std::wstring overlay;
    std::wstring stateText;
    bool clock;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

// Builds a view input from a numeric play state, a programme kind, a name and a channel number.
// The connecting text is filled in by default so the scenes can show it.
ViewInput Input(std::int32_t state, Programme programme, std::wstring name = L"体育综合",
                std::int32_t number = 5) {
    ViewInput input;
    input.playState = state;
    input.programme = programme;
    input.name = std::move(name);
    input.number = number;
    input.connectingText = L"正在连接 体育综合......";
    return input;
}

ViewInput WithLiveText(ViewInput input, std::wstring text) {
    input.connectingLiveText = std::move(text);
    return input;
}

ViewInput WithoutTexts(ViewInput input) {
    input.connectingText.clear();
    input.connectingLiveText.clear();
    return input;
}

// Reading the table, state 0 and 1 show Stopped, 2 Paused, 3 Playing, 6 Buffering, 7 and 11
// Connecting, and 8 Ended. An empty name falls back to the number: 9 gives "频道 9", and 0 gives an
// empty title.
const SceneCase kSceneCases[] = {
    {"NothingPlayedYet", Input(1, Programme::None, L"", 0), Activity::Stopped, Card::StandBy,
     L"未在播放", L"", L"", L"已停止", false},
    {"StoppedAfterAProgramme", Input(1, Programme::Live), Activity::Stopped, Card::StandBy,
     L"未在播放", L"", L"", L"已停止", false},
    {"ProgrammeEnded", Input(8, Programme::OnDemand), Activity::Ended, Card::StandBy, L"播放结束",
     L"", L"", L"播放结束", false},
    {"UnknownStateIsStopped", Input(0, Programme::Live), Activity::Stopped, Card::StandBy,
     L"未在播放", L"", L"", L"已停止", false},
    {"ConnectingLive", Input(7, Programme::Live), Activity::Connecting, Card::Ident, L"体育综合",
     L"直播", L"正在连接 体育综合......", L"正在连接 · 体育综合", false},
    {"ConnectingLiveWithItsOwnText",
     WithLiveText(Input(7, Programme::Live), L"正在连接直播 体育综合"), Activity::Connecting,
     Card::Ident, L"体育综合", L"直播", L"正在连接直播 体育综合", L"正在连接 · 体育综合", false},
    {"ConnectingOnDemandIgnoresTheLiveText",
     WithLiveText(Input(7, Programme::OnDemand), L"正在连接直播 体育综合"), Activity::Connecting,
     Card::Ident, L"体育综合", L"点播", L"正在连接 体育综合......", L"正在连接 · 体育综合", false},
    {"ConnectingWithoutText", WithoutTexts(Input(7, Programme::LookBack)), Activity::Connecting,
     Card::Ident, L"体育综合", L"回看", L"正在连接……", L"正在连接 · 体育综合", false},
    {"Reconnecting", Input(11, Programme::Live), Activity::Connecting, Card::Ident, L"体育综合",
     L"直播", L"正在连接 体育综合......", L"正在连接 · 体育综合", false},
    {"Buffering", Input(6, Programme::OnDemand), Activity::Buffering, Card::Ident, L"体育综合",
     L"点播", L"正在缓冲……", L"正在缓冲 · 体育综合", false},
    {"PlayingLive", Input(3, Programme::Live), Activity::Playing, Card::Ident, L"体育综合", L"直播",
     L"", L"正在播放 · 体育综合", true},
    {"PlayingOnDemand", Input(3, Programme::OnDemand, L"决赛回放", 12), Activity::Playing,
     Card::Ident, L"决赛回放", L"点播", L"", L"正在播放 · 决赛回放", true},
    {"PlayingLookBack", Input(3, Programme::LookBack, L"回看"), Activity::Playing, Card::Ident,
     L"回看", L"回看", L"", L"正在播放 · 回看", true},
    {"PlayingWithoutNameShowsTheNumber", Input(3, Programme::Live, L"", 9), Activity::Playing,
     Card::Ident, L"频道 9", L"直播", L"", L"正在播放 · 频道 9", true},
    {"PlayingWithoutNameOrNumber", Input(3, Programme::None, L"", 0), Activity::Playing,
     Card::Ident, L"", L"", L"", L"正在播放", true},
    {"Paused", Input(2, Programme::OnDemand), Activity::Paused, Card::Ident, L"体育综合", L"点播",
     L"已暂停", L"已暂停 · 体育综合", false},
};

class SceneTest : public testing::TestWithParam<SceneCase> {};

TEST_P(SceneTest, ShowsWhatAViewerSeesOfTheState) {
    const SceneCase& c = GetParam();
    const Scene scene = tamriplayer::ComposeScene(c.input);
    EXPECT_EQ(scene.activity, c.activity);
    EXPECT_EQ(scene.card, c.card);
    EXPECT_EQ(scene.title, c.title);
    EXPECT_EQ(scene.badge, c.badge);
    EXPECT_EQ(scene.overlay, c.overlay);
    EXPECT_EQ(scene.stateText, c.stateText);
    EXPECT_EQ(scene.clock, c.clock);
}

INSTANTIATE_TEST_SUITE_P(Player, SceneTest, testing::ValuesIn(kSceneCases), CaseName<SceneCase>);

// Both marks pass straight through from the input in every combination, for a stopped, a playing
// and a connecting state alike.
TEST(PlayerScene, MuteAndFullScreenMarksFollowTheState) {
    for (bool mute : {false, true}) {
        for (bool fullScreen : {false, true}) {
            for (std::int32_t state : {1, 3, 7}) {
                ViewInput input = Input(state, Programme::Live);
                input.mute = mute;
                input.fullScreen = fullScreen;
                const Scene scene = tamriplayer::ComposeScene(input);
                EXPECT_EQ(scene.mute, mute);
                EXPECT_EQ(scene.fullScreen, fullScreen);
            }
        }
    }
}

TEST(PlayerScene, ModesNameTheirProgrammes) {
    // Matching is exact and case-sensitive: "Live" gives None, just as the empty text does.
    EXPECT_EQ(tamriplayer::ProgrammeOfMode(L"live"), Programme::Live);
    EXPECT_EQ(tamriplayer::ProgrammeOfMode(L"on demand"), Programme::OnDemand);
    EXPECT_EQ(tamriplayer::ProgrammeOfMode(L"look-back"), Programme::LookBack);
    EXPECT_EQ(tamriplayer::ProgrammeOfMode(L""), Programme::None);
    EXPECT_EQ(tamriplayer::ProgrammeOfMode(L"Live"), Programme::None);
}

// --- Colours ---------------------------------------------------------------------------

bool IsGrey(std::uint32_t colour) {
    // Colours are packed as 0xRRGGBB, with red in bits 16 to 23.
    const std::uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return r == g && g == b;
}

TEST(PlayerColours, BarsComeFromTheSkinAndTurnGreyInTheGrayPeriod) {
    tamriplayer::Palette palette;
    palette.background = 0x6E0A1A;
    palette.panel = 0x8E1124;
    palette.text = 0xFFFFFF;
    palette.accent = 0xFFC93D;
    palette.muted = 0xF2B8B0;
    const auto bars = tamriplayer::BarColours(palette);
    // The white text colour is itself grey, which is why at least five of the bars, not all of
    // them, must be coloured.
    EXPECT_EQ(bars[0], palette.text);
    EXPECT_EQ(bars[2], palette.accent);
    EXPECT_EQ(bars[5], palette.panel);
    // Between white and the accent, channel by channel.
    EXPECT_EQ(bars[1], 0xFFE49Eu);
    int coloured = 0;
    for (std::uint32_t bar : bars) coloured += IsGrey(bar) ? 0 : 1;
    EXPECT_GE(coloured, 5);
    // Neighbouring bars must differ, so that no two adjacent columns blend together.
    for (size_t i = 1; i < bars.size(); ++i) EXPECT_NE(bars[i - 1], bars[i]) << i;

    // Every bar drawn from the grey palette must have equal red, green and blue.
    for (std::uint32_t bar : tamriplayer::BarColours(tamriplayer::GrayPalette(palette))) {
        EXPECT_TRUE(IsGrey(bar)) << std::hex << bar;
    }
}

// --- The clock -------------------------------------------------------------------------

struct ClockCase {
    const char* name;
    std::int32_t playState;
    int width;
    int height;
    Sight sight;
    bool runs;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

// Going by the cases, the fields are: shown, minimised, and covered by the full-screen picture.
// kSeen is shown, not minimised and not covered.
constexpr Sight kSeen = {true, false, false};

// Only state 3, seen, in a window with clock room runs the clock. Every other row changes exactly
// one of those conditions.
const ClockCase kClockCases[] = {
    {"PlayingAndSeen", 3, 703, 425, kSeen, true},
    {"PlayingFullScreen", 3, 1280, 1024, kSeen, true},
    {"Stopped", 1, 703, 425, kSeen, false},
    {"Ended", 8, 703, 425, kSeen, false},
    {"Connecting", 7, 703, 425, kSeen, false},
    {"Paused", 2, 703, 425, kSeen, false},
    {"Hidden", 3, 703, 425, {false, false, false}, false},
    {"WindowMinimised", 3, 703, 425, {true, true, false}, false},
    {"BehindTheFullScreenPicture", 3, 703, 425, {true, false, true}, false},
    {"NoRoomForTheClock", 3, 120, 60, kSeen, false},
    {"NoArea", 3, 0, 0, kSeen, false},
};

class ClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, RunsOnlyWhilePlayingAndSeen) {
    const ClockCase& c = GetParam();
    const Scene scene = tamriplayer::ComposeScene(Input(c.playState, Programme::Live));
    const Layout layout = tamriplayer::LayOut(c.width, c.height);
    EXPECT_EQ(tamriplayer::ClockRuns(scene, layout, c.sight), c.runs);
}

INSTANTIATE_TEST_SUITE_P(Player, ClockTest, testing::ValuesIn(kClockCases), CaseName<ClockCase>);

TEST(PlayerClock, EachDrawingLandsJustInsideTheNextSecond) {
    // From every moment of a second: past its end, and less than a second and a tenth on.
    for (unsigned ms = 0; ms < 1000; ++ms) {
        // Each wait must land strictly between 1000 and 1100 milliseconds counted from the start
        // of the current second.
        const unsigned wait = tamriplayer::MillisecondsToNextSecond(ms);
        EXPECT_GT(ms + wait, 1000u) << ms;
        EXPECT_LT(ms + wait, 1100u) << ms;
    }
    // Both ends aim at 20 ms into the next second, since 0+1020 and 999+21 both equal 1020. A
    // reading of 1500 is taken as 500 and gets 520.
    EXPECT_EQ(tamriplayer::MillisecondsToNextSecond(0), 1020u);
    EXPECT_EQ(tamriplayer::MillisecondsToNextSecond(999), 21u);
    // A reading past the second's end is taken within its second.
    EXPECT_EQ(tamriplayer::MillisecondsToNextSecond(1500), 520u);
}

TEST(PlayerClock, ShowsHoursMinutesAndSecondsInTwoFigures) {
    // Every field is zero-padded to two digits: 9, 5, 7 becomes "09:05:07".
    EXPECT_EQ(tamriplayer::ClockText(9, 5, 7), L"09:05:07");
    EXPECT_EQ(tamriplayer::ClockText(23, 59, 59), L"23:59:59");
    EXPECT_EQ(tamriplayer::ClockText(0, 0, 0), L"00:00:00");
}

}  // namespace

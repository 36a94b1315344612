/*
 * Tests PlayerEventDispatch, which turns player commands, open and play state changes and mouse
 * presses into calls on a player window and a page bridge. Both recording classes write to one
 * shared log, so each expectation is the exact ordered sequence of calls across the two.
 * Table-driven suites vary the command word or the state of the window and the bridge before the
 * call. The last test runs the dispatcher over NullPageBridge.
 */
#include "player/PlayerEventDispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/PageBridge.h"

namespace player {
namespace {

using Log = std::vector<std::wstring>;

// Formats the value as eight upper-case hex digits, so lParam values in the log compare as exact
// text.
std::wstring Hex(std::uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%08X", static_cast<unsigned>(value));
    return text;
}

// Records every operation in one log shared with the bridge, so that order shows across
// both. Questions without side effects (maximised? mini?) are answered, not recorded.
class RecordingWindow final : public IPlayerWindow {
public:
    explicit RecordingWindow(Log& log) : m_log(log) {}

    // These are the answers the queries return. closeAction defaults to 1, which the close rows
    // treat as exiting.
    std::int32_t fullScreen = 0;
    bool maximised = false;
    bool mini = false;
    std::int32_t closeAction = 1;

    void SetMuteFlag(bool mute) override { m_log.push_back(mute ? L"mute on" : L"mute off"); }
    void ToggleTopmost() override { m_log.push_back(L"toggle topmost"); }
    // This query is logged because every window command is expected to read the full-screen state
    // first, before anything else.
    std::int32_t GetPlayerFullScreen() override {
        m_log.push_back(L"get full screen");
        return fullScreen;
    }
    void PutPlayerFullScreen(std::int32_t value) override {
        m_log.push_back(L"put full screen " + std::to_wstring(value));
    }
    void SetFullScreenOnRestore(std::int32_t value) override {
        m_log.push_back(L"full screen on restore " + std::to_wstring(value));
    }
    void SaveNormalRect() override { m_log.push_back(L"save rect"); }
    bool IsMaximised() override { return maximised; }
    // Logs the lParam in hex so the tests can see the point packed by MakeCommandPoint reach
    // restore and minimise.
    void SendSystemCommand(SystemCommand command, std::uint32_t lParam) override {
        m_log.push_back((command == SystemCommand::kRestore ? L"restore " : L"minimise ") +
                        Hex(lParam));
    }
    void EnterMiniMode() override { m_log.push_back(L"enter mini"); }
    void LeaveMiniMode() override { m_log.push_back(L"leave mini"); }
    void SizeOneX() override { m_log.push_back(L"1x"); }
    bool IsMiniMode() override { return mini; }
    void SetPanelCollapsed(bool collapsed) override {
        m_log.push_back(collapsed ? L"panel collapsed" : L"panel shown");
    }
    std::int32_t QueryCloseAction() override {
        m_log.push_back(L"close action?");
        return closeAction;
    }
    void PostClose() override { m_log.push_back(L"post close"); }
    void HideToTray() override { m_log.push_back(L"hide to tray"); }
    void StartMiniDrag() override { m_log.push_back(L"start drag"); }

private:
    Log& m_log;
};

// Each page-facing call is logged with its argument, so the tests can check that guide words
// arrive whole.
class RecordingBridge final : public IPageBridge {
public:
    explicit RecordingBridge(Log& log) : m_log(log) {}

    // Both are read by the play-state handling. pending silences stop reports, and a non-empty
    // parameter1 keeps the queue from advancing.
    bool pending = false;
    std::wstring parameter1;

    void AdvancePlayQueue() override { m_log.push_back(L"advance queue"); }
    void SetPageStatus(std::int32_t number, const std::wstring& status) override {
        m_log.push_back(L"status " + status + L" " + std::to_wstring(number));
    }
    void OnGuideClickItem(const std::wstring& command) override {
        m_log.push_back(L"clickitem " + command);
    }
    void OnGuideClickPage(const std::wstring& command) override {
        m_log.push_back(L"clickpage " + command);
    }
    void OnGuideItem(const std::wstring& command) override {
        m_log.push_back(L"onitem " + command);
    }
    void SyncColourScheme() override { m_log.push_back(L"sync colours"); }
    bool IsPlayRequestPending() const override { return pending; }
    void ClearPlayRequestPending() override {
        m_log.push_back(L"clear pending");
        // Clearing the flag here lets a later stop be reported, which the sequence test relies on.
        pending = false;
    }
    std::wstring KeptPlayParameter1() const override { return parameter1; }
    void OnPlayRequestMessage(const PlayRequestFields&) override {
        m_log.push_back(L"play request");
    }

private:
    Log& m_log;
};

// log is declared first because window and bridge keep references to it and members are built in
// declaration order. dispatch comes last for the same reason.
struct Fixture {
    Log log;
    RecordingWindow window{log};
    RecordingBridge bridge{log};
    PlayerEventDispatch dispatch{window, bridge};
};

// x = 0x12345 and y = -2 show that only the low 16 bits of each reach the lParam.
constexpr std::int32_t kX = 0x12345;
constexpr std::int32_t kY = -2;
// 0x12345 keeps 0x2345 as the low word, and -2 keeps 0xFFFE as the high word, giving 0xFFFE2345.
const std::wstring kPoint = L"FFFE2345";

// --- Command words --------------------------------------------------------------------

struct WordCase {
    // expected is the whole log, so an empty list means the word must be ignored.
    const char* name;
    std::wstring word;
    Log expected;
};

class DispatchWordTest : public ::testing::TestWithParam<WordCase> {};

// This test calls OnCommand, so both guide words and window words pass through it.
TEST_P(DispatchWordTest, ReachesOnlyItsHandler) {
    const WordCase& c = GetParam();
    Fixture f;
    f.dispatch.OnCommand(c.word, kX, kY);
    EXPECT_EQ(f.log, c.expected);
}

const std::wstring kClickItem = L"epg_live:clickitem(1,2,3,4,5,6,7,8)";

// Guide words start with the lower-case prefix epg_live, then exactly one separator of any
// character, then a lower-case command name. Only the name right after the separator counts, and
// the whole word is passed on. Window words must match exactly in lower case. notopmost toggles
// just as topmost does, while fullscreen and nofullscreen do nothing. The other window words first
// read the full-screen state and store it for restore. The window reports 0 here, so nothing is
// switched off before each command's own calls.
INSTANTIATE_TEST_SUITE_P(
    Words, DispatchWordTest,
    ::testing::Values(
        WordCase{"ClickItem", kClickItem, {L"clickitem " + kClickItem}},
        WordCase{"ClickItemWithoutSeparator", L"epg_liveclickitem(1,2,3,4,5,6,7,8)", {}},
        WordCase{"PrefixNotAtStart", L"xepg_live:clickitem(1,2,3,4,5,6,7,8)", {}},
        WordCase{
            "SeparatorOfAnyKind", L"epg_live clickitem(1)", {L"clickitem epg_live clickitem(1)"}},
        WordCase{"ClickItemTwoSeparators", L"epg_live::clickitem(1)", {}},
        WordCase{"OnItem", L"epg_live:onitem(a,b)", {L"onitem epg_live:onitem(a,b)"}},
        WordCase{
            "ClickPage", L"epg_live:clickpage(1,2,3)", {L"clickpage epg_live:clickpage(1,2,3)"}},
        WordCase{"ClickPageNamingClickItem",
                 L"epg_live:clickpage(clickitem)",
                 {L"clickpage epg_live:clickpage(clickitem)"}},
        WordCase{"OnItemNamingClickPage",
                 L"epg_live:onitem(clickpage)",
                 {L"onitem epg_live:onitem(clickpage)"}},
        WordCase{"GuideCommandInOtherCase", L"epg_live:ClickItem(1)", {}},
        WordCase{"PrefixInOtherCase", L"EPG_LIVE:clickitem(1)", {}},
        WordCase{"UnknownGuideCommand", L"epg_live:other(1)", {}},
        WordCase{"PrefixAlone", L"epg_live", {}},
        WordCase{"GuidePrefixBeforeWindowWord", L"epg_live:mute", {}},
        WordCase{"Mute", L"mute", {L"mute on"}}, WordCase{"NotMute", L"notmute", {L"mute off"}},
        WordCase{"MuteInOtherCase", L"Mute", {}}, WordCase{"MiniInCapitals", L"MINI", {}},
        WordCase{"MuteWithTrailingSpace", L"mute ", {}},
        WordCase{"MuteWithLeadingSpace", L" mute", {}}, WordCase{"MuteAsPrefix", L"muted", {}},
        WordCase{"Topmost", L"topmost", {L"toggle topmost"}},
        WordCase{"NoTopmostTogglesToo", L"notopmost", {L"toggle topmost"}},
        WordCase{"FullScreen", L"fullscreen", {}}, WordCase{"NoFullScreen", L"nofullscreen", {}},
        WordCase{"WordBeginningWithFullScreen", L"fullscreenclose", {}}, WordCase{"Empty", L"", {}},
        WordCase{"Iconic",
                 L"iconic",
                 {L"get full screen", L"full screen on restore 0", L"minimise " + kPoint}},
        WordCase{"Close",
                 L"close",
                 {L"get full screen", L"full screen on restore 0", L"panel shown", L"close action?",
                  L"post close"}},
        WordCase{"Mini",
                 L"mini",
                 {L"get full screen", L"full screen on restore 0", L"save rect",
                  L"full screen on restore 0", L"enter mini"}},
        WordCase{
            "Normal", L"normal", {L"get full screen", L"full screen on restore 0", L"leave mini"}},
        WordCase{
            "SizeOneX",
            L"size_1x",
            {L"get full screen", L"full screen on restore 0", L"full screen on restore 0", L"1x"}}),
    [](const ::testing::TestParamInfo<WordCase>& param) { return param.param.name; });

// --- Window commands with the window's state ---------------------------------------------

struct WindowCase {
    // fullScreen, maximised, mini and closeAction seed the recording window's answers before the
    // call.
    const char* name;
    std::wstring word;
    std::int32_t fullScreen;
    bool maximised;
    bool mini;
    std::int32_t closeAction;
    Log expected;
};

class DispatchRunWindowCommandTest : public ::testing::TestWithParam<WindowCase> {};

// This test calls RunWindowCommand directly, with the window set to each row's state.
TEST_P(DispatchRunWindowCommandTest, CallsTheWindowInOrder) {
    const WindowCase& c = GetParam();
    Fixture f;
    f.window.fullScreen = c.fullScreen;
    f.window.maximised = c.maximised;
    f.window.mini = c.mini;
    f.window.closeAction = c.closeAction;
    f.dispatch.RunWindowCommand(c.word, kX, kY);
    EXPECT_EQ(f.log, c.expected);
}

// Only full-screen state 1 is left by putting 0; state 2 is stored and kept. mini saves the
// rectangle after leaving full screen. mini and size_1x then store 0 for restore, while normal and
// iconic keep the stored value. A maximised window is restored before mini, normal and size_1x,
// but iconic minimises it directly. close shows the panel unless the window is mini, posts close
// for action 1, and hides to tray for 0 and 2. mute and topmost skip the full-screen read.
INSTANTIATE_TEST_SUITE_P(
    States, DispatchRunWindowCommandTest,
    ::testing::Values(
        WindowCase{
            "MiniLeavesFullScreenAndRestores",
            L"mini",
            1,
            true,
            false,
            1,
            {L"get full screen", L"full screen on restore 1", L"put full screen 0", L"save rect",
             L"full screen on restore 0", L"restore " + kPoint, L"enter mini"}},
        WindowCase{"NormalKeepsTheFullScreenFlag",
                   L"normal",
                   1,
                   true,
                   true,
                   1,
                   {L"get full screen", L"full screen on restore 1", L"put full screen 0",
                    L"restore " + kPoint, L"leave mini"}},
        WindowCase{"SizeOneXFromFullScreen",
                   L"size_1x",
                   1,
                   false,
                   false,
                   1,
                   {L"get full screen", L"full screen on restore 1", L"put full screen 0",
                    L"full screen on restore 0", L"1x"}},
        WindowCase{"SizeOneXWhenMaximised",
                   L"size_1x",
                   0,
                   true,
                   false,
                   1,
                   {L"get full screen", L"full screen on restore 0", L"full screen on restore 0",
                    L"restore " + kPoint, L"1x"}},
        WindowCase{"IconicKeepsTheFullScreenFlag",
                   L"iconic",
                   1,
                   true,
                   false,
                   1,
                   {L"get full screen", L"full screen on restore 1", L"put full screen 0",
                    L"minimise " + kPoint}},
        WindowCase{"OnlyFullScreenOneIsLeft",
                   L"iconic",
                   2,
                   false,
                   false,
                   1,
                   {L"get full screen", L"full screen on restore 2", L"minimise " + kPoint}},
        WindowCase{"CloseExits",
                   L"close",
                   0,
                   false,
                   false,
                   1,
                   {L"get full screen", L"full screen on restore 0", L"panel shown",
                    L"close action?", L"post close"}},
        WindowCase{"CloseFromMiniKeepsThePanelAndHides",
                   L"close",
                   1,
                   false,
                   true,
                   0,
                   {L"get full screen", L"full screen on restore 1", L"put full screen 0",
                    L"close action?", L"hide to tray"}},
        WindowCase{"CloseWithAnyOtherActionHides",
                   L"close",
                   0,
                   false,
                   false,
                   2,
                   {L"get full screen", L"full screen on restore 0", L"panel shown",
                    L"close action?", L"hide to tray"}},
        WindowCase{"MuteLeavesFullScreenAlone", L"mute", 1, true, false, 1, {L"mute on"}},
        WindowCase{
            "TopmostLeavesFullScreenAlone", L"topmost", 1, true, false, 1, {L"toggle topmost"}},
        WindowCase{"OtherWordDoesNothing", L"fullscreen", 1, true, false, 1, {}}),
    [](const ::testing::TestParamInfo<WindowCase>& param) { return param.param.name; });

// x fills the low word and y the high word: 640 is 0x0280 and 480 is 0x01E0. -1 puts 0xFFFF in the
// low word and leaves the high word 0.
TEST(DispatchCommandPointTest, KeepsTheLowSixteenBitsOfEach) {
    EXPECT_EQ(MakeCommandPoint(0, 0), 0u);
    EXPECT_EQ(MakeCommandPoint(640, 480), 0x01E00280u);
    EXPECT_EQ(MakeCommandPoint(-1, 0), 0x0000FFFFu);
    EXPECT_EQ(MakeCommandPoint(0x12345, -2), 0xFFFE2345u);
}

// --- Open and play states ----------------------------------------------------------------

TEST(DispatchOpenStateTest, OnlyTheOpenStatesAdvanceTheQueue) {
    // Of these values only 22, 23 and 24 advance the queue. 21 and 25 probe both edges, and -22
    // checks the sign.
    for (std::int32_t state : {0, 1, 21, 22, 23, 24, 25, -22}) {
        Fixture f;
        f.dispatch.OnOpenStateChange(state);
        const bool open = state >= 22 && state <= 24;
        EXPECT_EQ(f.log, open ? Log{L"advance queue"} : Log{}) << "state " << state;
    }
}

// One play-state row holds the bridge's pending flag and kept parameter before the call, the
// state, the expected log, and the pending flag after the call.
struct PlayCase {
    const char* name;
    bool pending;
    std::wstring parameter1;
    std::int32_t state;
    Log expected;
    bool pendingAfter;
};

class DispatchPlayStateTest : public ::testing::TestWithParam<PlayCase> {};

// Checks both the calls made and the pending flag left behind.
TEST_P(DispatchPlayStateTest, ReportsToThePage) {
    const PlayCase& c = GetParam();
    Fixture f;
    f.bridge.pending = c.pending;
    f.bridge.parameter1 = c.parameter1;
    f.dispatch.OnPlayStateChange(c.state);
    EXPECT_EQ(f.log, c.expected);
    EXPECT_EQ(f.bridge.pending, c.pendingAfter);
}

// States 1 and 8 report stop unless a request is pending. 7 reports play and keeps the request
// pending. 3 reports play, clears pending, and advances the queue only when no first parameter is
// kept. Among the values tried, 0, 2 and 9 are ignored.
INSTANTIATE_TEST_SUITE_P(
    States, DispatchPlayStateTest,
    ::testing::Values(
        PlayCase{"StoppedReportsStop", false, L"", 1, {L"status stop 0"}, false},
        PlayCase{"StoppedWhileRequestPendingReportsNothing", true, L"", 1, {}, true},
        PlayCase{"EndedReportsStop", false, L"", 8, {L"status stop 0"}, false},
        PlayCase{"EndedWhileRequestPendingReportsNothing", true, L"", 8, {}, true},
        PlayCase{"ConnectingReportsPlayAndKeepsPending", true, L"", 7, {L"status play 0"}, true},
        PlayCase{"PlayingAdvancesTheQueue",
                 true,
                 L"",
                 3,
                 {L"status play 0", L"clear pending", L"advance queue"},
                 false},
        PlayCase{"PlayingWithParameterOneKeepsTheQueue",
                 true,
                 L"p1",
                 3,
                 {L"status play 0", L"clear pending"},
                 false},
        PlayCase{"OtherStateIgnored", true, L"", 2, {}, true},
        PlayCase{"ZeroIgnored", false, L"", 0, {}, false},
        PlayCase{"NineIgnored", false, L"", 9, {}, false}),
    [](const ::testing::TestParamInfo<PlayCase>& param) { return param.param.name; });

TEST(DispatchPlayStateSequenceTest, StopsAreSilentFromRequestUntilPlaying) {
    Fixture f;
    f.bridge.pending = true;  // a play request has just been made
    // The first stop is silent while the request pends, and 7 reports play. The second stop is
    // still silent. 3 then clears pending, so the final 8 is reported as a stop.
    for (std::int32_t state : {1, 7, 1, 3, 8}) f.dispatch.OnPlayStateChange(state);
    EXPECT_EQ(f.log, (Log{L"status play 0", L"status play 0", L"clear pending", L"advance queue",
                          L"status stop 0"}));
}

// --- Mouse press ------------------------------------------------------------------------

struct PressCase {
    const char* name;
    std::int32_t button;
    bool mini;
    bool drags;
};

class DispatchMousePressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(DispatchMousePressTest, DragsOnlyTheMiniWindowWithTheLeftButton) {
    const PressCase& c = GetParam();
    Fixture f;
    f.window.mini = c.mini;
    // Among these rows, only button 1 with the window in mini mode starts a drag.
    f.dispatch.OnMousePress(c.button, 0, 10, 20);
    EXPECT_EQ(f.log, c.drags ? Log{L"start drag"} : Log{});
}

INSTANTIATE_TEST_SUITE_P(Presses, DispatchMousePressTest,
                         ::testing::Values(PressCase{"LeftInMini", 1, true, true},
                                           PressCase{"RightInMini", 2, true, false},
                                           PressCase{"NoButtonInMini", 0, true, false},
                                           PressCase{"LeftOutsideMini", 1, false, false}),
                         [](const ::testing::TestParamInfo<PressCase>& param) {
                             return param.param.name;
                         });

// The window runs with the null bridge until the page is hosted: nothing pends, so every
// stop is reported, and nothing is kept, so play state 3 advances an empty queue.
TEST(DispatchNullPageBridgeTest, HoldsNoRequest) {
    NullPageBridge bridge;
    EXPECT_FALSE(bridge.IsPlayRequestPending());
    bridge.ClearPlayRequestPending();
    EXPECT_TRUE(bridge.KeptPlayParameter1().empty());
    Log log;
    RecordingWindow window{log};
    PlayerEventDispatch dispatch{window, bridge};
    // The click, the stop and the play all reach the null bridge, which records nothing. The empty
    // log shows that none of them made a logged window call either.
    dispatch.OnCommand(kClickItem, 0, 0);
    dispatch.OnPlayStateChange(1);
    dispatch.OnPlayStateChange(3);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace player

#include "player/GuidePageBridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "settings/ConfigStore.h"
#include "platform/Text.h"
#include "platform/fakes/FakePlatform.h"

namespace player {
namespace {

using Log = std::vector<std::wstring>;

std::wstring Describe(const PlayerValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_wstring(*number);
    return L"\"" + std::get<std::wstring>(value) + L"\"";
}

// Every player call, timer change, mode change and script goes into one log, so that the
// order across the collaborators shows.
class RecordingPlayer final : public IPlayerCalls {
public:
    explicit RecordingPlayer(Log& log) : m_log(log) {}

    bool windowExists = true;

    void PutProperty(std::int32_t id, const PlayerValue& value) override {
        m_log.push_back(L"put " + std::to_wstring(id) + L" " + Describe(value));
    }
    void CallMethod(std::int32_t id, const std::vector<PlayerValue>& args) override {
        std::wstring line = L"call " + std::to_wstring(id) + L"(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) line += L",";
            line += Describe(args[i]);
        }
        m_log.push_back(line + L")");
    }
    std::optional<PlayerValue> GetProperty(std::int32_t id) override {
        m_log.push_back(L"get " + std::to_wstring(id));
        return std::nullopt;
    }
    bool PlayerWindowExists() override { return windowExists; }
    void PlayLive(const std::wstring& address) override {
        m_log.push_back(L"play live \"" + address + L"\"");
    }
    void StopLive() override { m_log.push_back(L"stop live"); }

private:
    Log& m_log;
};

class FakeWindow final : public IPageWindow {
public:
    explicit FakeWindow(Log& log) : m_log(log) {}

    std::wstring playMode = kKindOnDemand;
    bool muted = false;
    bool mini = false;
    std::wstring pageAddress = L"http://guide.example/sports.html";
    bool errorPage = false;
    bool gray = false;

    const std::wstring& PlayMode() const override { return playMode; }
    void SetPlayMode(const std::wstring& mode) override {
        m_log.push_back(L"mode " + mode);
        playMode = mode;
    }
    bool IsMuted() override { return muted; }
    bool IsMiniMode() override { return mini; }
    void StartPlayQueueTimer(std::uint32_t milliseconds) override {
        m_log.push_back(L"start timer " + std::to_wstring(milliseconds));
    }
    void KillPlayQueueTimer() override { m_log.push_back(L"kill timer"); }
    const std::wstring& CurrentAddress() const override { return pageAddress; }
    bool ErrorPageShown() const override { return errorPage; }
    std::wstring ConnectingText(const std::wstring& name) override { return L"connecting " + name; }
    bool IsGrayPeriod() override { return gray; }
    void ApplyGraySkin(bool value) override {
        m_log.push_back(value ? L"skin gray" : L"skin colour");
    }
    void ReservationsChanged() override { m_log.push_back(L"reservations changed"); }

private:
    Log& m_log;
};

class RecordingPage final : public IPageScriptRunner {
public:
    explicit RecordingPage(Log& log) : m_log(log) {}

    bool succeeds = true;

    bool RunScript(const std::wstring& script) override {
        m_log.push_back(L"script " + script);
        return succeeds;
    }

private:
    Log& m_log;
};

class RecordingPoller final : public ITvWallPoller {
public:
    explicit RecordingPoller(Log& log) : m_log(log) {}

    bool running = true;

    bool IsRunning() override { return running; }
    void SetDownloadByPageRange(std::int32_t page, const std::wstring& range) override {
        m_log.push_back(L"page range " + std::to_wstring(page) + L" \"" + range + L"\"");
    }
    void SetDownloadByChannelID(const std::wstring& channel) override {
        m_log.push_back(L"channel \"" + channel + L"\"");
    }
    void FetchNow() override { m_log.push_back(L"fetch"); }

private:
    Log& m_log;
};

struct Fixture {
    Log log;
    RecordingPlayer player{log};
    FakeWindow window{log};
    RecordingPage page{log};
    RecordingPoller poller{log};
    platform::FakePlatform platform;
    settings::ConfigStore store{platform.Services(), L"Pelbo-Tamrix"};
    GuidePageBridge bridge{player, window, page, poller, store, L"1.2.3.4.Zereru"};

    Log TakeLog() {
        Log taken;
        taken.swap(log);
        return taken;
    }
};

// The calls that every play request makes after the mode switch, for a display name.
Log Announce(const std::wstring& number, const std::wstring& name, const std::wstring& mute) {
    return {L"put 11 " + number, L"put 12 \"" + name + L"\"", L"call 111(" + mute + L")",
            L"call 130(0,\"connecting " + name + L"\")"};
}

Log Join(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Log PlayParameters(const std::wstring& p1, const std::wstring& p2, const std::wstring& p3,
                   const std::wstring& p4) {
    return {L"call 131(80,\"reset\")", L"call 131(1,\"" + p1 + L"\")",
            L"call 131(2,\"" + p3 + L"\")", L"call 131(3,\"" + p2 + L"\")",
            L"call 131(4,\"" + p4 + L"\")"};
}

// --- The play queue -------------------------------------------------------------------

TEST(GuidePageBridgeQueue, OneOnDemandRequestPlaysAtOnceAndStartsTheTimer) {
    Fixture f;
    EXPECT_EQ(f.bridge.FireEvent(L"http://vod/a.mp4", L"vod", 5, L"A"), 0);
    EXPECT_EQ(f.log, Join({{L"start timer 15000", L"mode vod"},
                           Announce(L"5", L"A", L"0"),
                           {L"call 127(\"http://vod/a.mp4\")"}}));
    EXPECT_TRUE(f.bridge.IsPlayRequestPending());
    EXPECT_TRUE(f.bridge.HasRequestStarted());
    ASSERT_EQ(f.bridge.PlayQueue().size(), 1u);

    // The player opens the item: the queue of one empties and nothing is replayed.
    f.TakeLog();
    f.bridge.AdvancePlayQueue();
    EXPECT_EQ(f.log, Log{L"kill timer"});
    EXPECT_TRUE(f.bridge.PlayQueue().empty());
    f.TakeLog();
    f.bridge.AdvancePlayQueue();
    EXPECT_EQ(f.log, Log{}) << "no timer runs, so none is killed";
}

TEST(GuidePageBridgeQueue, RequestsInQuickSuccessionWaitAndOnlyTheNewestIsReplayed) {
    Fixture f;
    f.bridge.FireEvent3(L"http://vod/1", L"vod", 1, L"One", L"a1", L"b1", L"c1", L"d1", L"x1",
                        L"y1");
    f.TakeLog();
    EXPECT_EQ(f.bridge.FireEvent3(L"http://vod/2", L"vod", 2, L"Two", L"a2", L"b2", L"c2", L"d2",
                                  L" x2 ", L"y2"),
              0);
    EXPECT_EQ(f.bridge.FireEvent(L"lback://3", L"vod", 3, L"Three"), 1);
    // The second request set parameters and extras at once; only the play waits.
    EXPECT_EQ(f.log, PlayParameters(L"a2", L"b2", L"c2", L"d2"));
    // The queue keeps the one that plays and the newest: the third replaced the second.
    ASSERT_EQ(f.bridge.PlayQueue().size(), 2u);
    EXPECT_EQ(f.bridge.PlayQueue()[0].address, L"http://vod/1");
    EXPECT_EQ(f.bridge.PlayQueue()[1].address, L"lback://3");
    EXPECT_EQ(f.bridge.PlayQueue()[1].extra1, L"x2");

    // Another request sets new extras and parameters before the timer fires.
    f.bridge.FireEvent3(L"http://vod/4", L"vod", 4, L"Four", L"a4", L"b4", L"c4", L"d4", L"x4",
                        L"y4");
    f.TakeLog();
    f.bridge.AdvancePlayQueue();  // timer 3
    EXPECT_EQ(f.log, Join({{L"kill timer"},
                           PlayParameters(L"a4", L"b4", L"c4", L"d4"),
                           {L"start timer 15000", L"mode vod"},
                           Announce(L"4", L"Four", L"0"),
                           {L"call 132(\"x4\")", L"call 127(\"http://vod/4\")"}}));
    ASSERT_EQ(f.bridge.PlayQueue().size(), 1u);
    EXPECT_EQ(f.bridge.PlayQueue()[0].address, L"http://vod/4");
    EXPECT_EQ(f.bridge.KeptPlayParameter1(), L"a4");
}

TEST(GuidePageBridgeQueue, ARequestWithoutExtrasIsReplayedWithThoseKeptWhenItWasMade) {
    Fixture f;
    f.bridge.FireEvent3(L"http://vod/1", L"vod", 1, L"One", L"a1", L"", L"", L"", L"x1", L"");
    f.bridge.FireEvent3(L"lback://2", L"vod", 2, L"Two", L"a2", L"b2", L"c2", L"d2", L"x2", L"y2");
    f.bridge.FireEvent2(L"http://vod/9", L"vod", 9, L"Nine", L"a9", L"", L"", L"");
    f.TakeLog();
    f.bridge.AdvancePlayQueue();
    EXPECT_EQ(f.log, Join({{L"kill timer"},
                           PlayParameters(L"a9", L"", L"", L""),
                           {L"start timer 15000", L"mode vod"},
                           Announce(L"9", L"Nine", L"0"),
                           {L"call 132(\"x2\")", L"call 127(\"http://vod/9\")"}}));
}

TEST(GuidePageBridgeQueue, APageFiringWithoutEndHoldsTwoRequests) {
    Fixture f;
    for (int i = 0; i < 10000; ++i) {
        f.bridge.FireEvent(L"http://vod/" + std::to_wstring(i), L"vod", i, L"n");
    }
    ASSERT_EQ(f.bridge.PlayQueue().size(), 2u);
    EXPECT_EQ(f.bridge.PlayQueue()[0].address, L"http://vod/0");
    EXPECT_EQ(f.bridge.PlayQueue()[1].address, L"http://vod/9999");
}

TEST(GuidePageBridgeQueue, ALiveRequestEmptiesTheQueueAndLeavesTheTimerRunning) {
    Fixture f;
    f.bridge.FireEvent(L"http://vod/1", L"vod", 1, L"One");
    f.bridge.FireEvent(L"http://vod/2", L"vod", 2, L"Two");
    f.TakeLog();
    EXPECT_EQ(f.bridge.FireEvent(L"live://7", L"p2p", 7, L"Seven"), 0);
    EXPECT_TRUE(f.bridge.PlayQueue().empty());
    EXPECT_EQ(f.log, Join({{L"call 102()", L"mode p2p"},
                           Announce(L"7", L"Seven", L"0"),
                           {L"play live \"live://7\""}}));
    f.TakeLog();
    f.bridge.AdvancePlayQueue();
    EXPECT_EQ(f.log, Log{L"kill timer"}) << "the timer of the first request is still running";
}

// --- Play-mode switching --------------------------------------------------------------

struct SwitchCase {
    const char* name;
    std::wstring mode;
    bool windowExists;
    bool muted;
    std::function<std::int32_t(GuidePageBridge&)> request;
    Log expected;
};

void PrintTo(const SwitchCase& value, std::ostream* out) { *out << value.name; }

class GuidePageBridgeSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(GuidePageBridgeSwitchTest, CallsThePlayerInOrder) {
    const SwitchCase& c = GetParam();
    Fixture f;
    f.window.playMode = c.mode;
    f.player.windowExists = c.windowExists;
    f.window.muted = c.muted;
    EXPECT_EQ(c.request(f.bridge), 0);
    EXPECT_EQ(f.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuidePageBridgeSwitchTest,
    ::
        testing::Values(SwitchCase{"LiveAfterOnDemand", L"vod", true, true,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent(L"p2p://a", L"p2p", 3, L"A");
                                   },
                                   Join({{L"call 102()", L"mode p2p"},
                                         Announce(L"3", L"A", L"1"),
                                         {L"play live \"p2p://a\""}})},
                        SwitchCase{"LiveAfterOnDemandWithoutPlayerWindow", L"vod", false, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent(L"p2p://a", L"p2p", 3, L"A");
                                   },
                                   Join({{L"mode p2p"},
                                         Announce(L"3", L"A", L"0"),
                                         {L"play live \"p2p://a\""}})},
                        SwitchCase{"LiveAfterLive", L"p2p", true, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent(L"p2p://b", L"p2p", 4, L"B");
                                   },
                                   Join({{L"stop live", L"mode p2p"},
                                         Announce(L"4", L"B", L"0"),
                                         {L"play live \"p2p://b\""}})},
                        SwitchCase{
                            "LiveWithPlayParameter", L"vod", true, false,
                            [](GuidePageBridge& b) {
                                return b.FireEvent2(L"p2p://a", L"p2p", 3, L"A", L"k1", L"k2",
                                                    L"k3", L"k4");
                            },
                            Join({PlayParameters(L"k1", L"k2", L"k3", L"k4"),
                                  {L"call 102()", L"mode p2p"},
                                  Announce(L"3", L"A", L"0"),
                                  {L"call 130(1,\"connecting A\")", L"play live \"p2p://a\""}})},
                        SwitchCase{
                            "ParametersNeedThePlayerWindow", L"vod", false, false,
                            [](GuidePageBridge& b) {
                                return b.FireEvent2(L"p2p://a", L"p2p", 3, L"A", L"k1", L"k2",
                                                    L"k3", L"k4");
                            },
                            Join({{L"mode p2p"},
                                  Announce(L"3", L"A", L"0"),
                                  {L"call 130(1,\"connecting A\")", L"play live \"p2p://a\""}})},
                        SwitchCase{"OnDemandAfterLive", L"p2p", true, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent(L"http://v", L"vod", 8, L"V");
                                   },
                                   Join({{L"start timer 15000", L"stop live", L"mode vod"},
                                         Announce(L"8", L"V", L"0"),
                                         {L"call 127(\"http://v\")"}})},
                        SwitchCase{"OtherKindsPlayOnDemand", L"p2p", false, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent(L"http://v", L"P2P", 8, L"V");
                                   },
                                   Join({{L"start timer 15000", L"mode vod"},
                                         Announce(L"8", L"V", L"0"),
                                         {L"call 127(\"http://v\")"}})},
                        SwitchCase{"LookBackInCapitals", L"vod", true, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent(L"LBACK://ch5/1", L"vod", 1, L"L");
                                   },
                                   Join({{L"start timer 15000", L"mode vod"},
                                         Announce(L"1", L"L", L"0"),
                                         {L"put 1 \"LBACK://ch5/1\""}})},
                        SwitchCase{"LookBackLikeAddress", L"vod", true, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent(L"lbackx://1", L"vod", 1, L"L");
                                   },
                                   Join({{L"start timer 15000", L"mode vod"},
                                         Announce(L"1", L"L", L"0"),
                                         {L"call 127(\"lbackx://1\")"}})},
                        SwitchCase{"ExtraParameterTrimmed", L"vod", true, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent3(L"lback://x", L"vod", 2, L"E", L"", L"",
                                                           L"", L"", L" \tex1\r\n", L" ex2 ");
                                   },
                                   Join({PlayParameters(L"", L"", L"", L""),
                                         {L"start timer 15000", L"mode vod"},
                                         Announce(L"2", L"E", L"0"),
                                         {L"call 132(\"ex1\")", L"put 1 \"lback://x\""}})},
                        SwitchCase{"BlankExtraParameterIsNotSent", L"vod", true, false,
                                   [](GuidePageBridge& b) {
                                       return b.FireEvent3(L"http://v", L"vod", 2, L"E", L"", L"",
                                                           L"", L"", L"  ", L"");
                                   },
                                   Join({PlayParameters(L"", L"", L"", L""),
                                         {L"start timer 15000", L"mode vod"},
                                         Announce(L"2", L"E", L"0"),
                                         {L"call 127(\"http://v\")"}})}),
    [](const ::testing::TestParamInfo<SwitchCase>& param) { return param.param.name; });

// --- The live stream already playing ---------------------------------------------------

struct SameStreamCase {
    const char* name;
    std::wstring mode;
    std::wstring address;
    bool same;
};

void PrintTo(const SameStreamCase& value, std::ostream* out) { *out << value.name; }

class GuidePageBridgeSameStreamTest : public ::testing::TestWithParam<SameStreamCase> {};

TEST_P(GuidePageBridgeSameStreamTest, EmptiesTheQueueAndAnswers) {
    const SameStreamCase& c = GetParam();
    Fixture f;
    f.bridge.FireEvent(L"p2p://live", L"p2p", 1, L"Live");
    f.bridge.FireEvent(L"http://vod/1", L"vod", 2, L"V");  // mode is "vod" now
    f.window.playMode = c.mode;
    f.TakeLog();
    EXPECT_EQ(f.bridge.IsSameLiveStream(c.address), c.same);
    EXPECT_TRUE(f.bridge.PlayQueue().empty());
    EXPECT_EQ(f.log, c.same ? Log{L"call 133(\"show\",\"false\")"} : Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuidePageBridgeSameStreamTest,
    ::testing::Values(SameStreamCase{"LiveModeSameAddress", L"p2p", L"http://vod/1", true},
                      SameStreamCase{"OnDemandModeSameAddress", L"vod", L"http://vod/1", false},
                      SameStreamCase{"LiveModeOtherAddress", L"p2p", L"p2p://live", false},
                      SameStreamCase{"AddressInOtherCase", L"p2p", L"HTTP://vod/1", false}),
    [](const ::testing::TestParamInfo<SameStreamCase>& param) { return param.param.name; });

TEST(GuidePageBridgeSameStream, ARepeatedLiveRequestIsSwallowed) {
    Fixture f;
    f.bridge.FireEvent2(L"p2p://live", L"p2p", 1, L"Live", L"a", L"b", L"c", L"d");
    f.bridge.ClearPlayRequestPending();
    f.TakeLog();
    EXPECT_EQ(f.bridge.FireEvent2(L"p2p://live", L"p2p", 1, L"Live", L"x", L"", L"", L""), 1);
    EXPECT_EQ(f.log, Log{L"call 133(\"show\",\"false\")"});
    EXPECT_FALSE(f.bridge.IsPlayRequestPending());
    EXPECT_EQ(f.bridge.KeptPlayParameter1(), L"a");
}

// --- Guide commands ---------------------------------------------------------------------

struct FieldsCase {
    const char* name;
    std::wstring command;
    std::size_t count;
    std::vector<std::wstring> fields;
};

void PrintTo(const FieldsCase& value, std::ostream* out) { *out << value.name; }

class GuideCommandFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(GuideCommandFieldsTest, SplitsTheBracketedList) {
    EXPECT_EQ(GuideCommandFields(GetParam().command, GetParam().count), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuideCommandFieldsTest,
    ::testing::Values(FieldsCase{"Full", L"epg_live:onitem(a,b)", 2, {L"a", L"b"}},
                      FieldsCase{"FewerThanAsked", L"epg_live:clickpage(1)", 3, {L"1", L"", L""}},
                      FieldsCase{"MoreThanAsked", L"epg_live:onitem(a,b,c)", 2, {L"a", L"b"}},
                      FieldsCase{"EmptyFields", L"epg_live:clickpage(,,z)", 3, {L"", L"", L"z"}},
                      FieldsCase{"NoBrackets", L"epg_live:onitem", 2, {L"", L""}},
                      FieldsCase{"CloseBeforeOpen", L"epg_live:onitem)a,b(", 2, {L"", L""}},
                      FieldsCase{"OpenOnly", L"epg_live:onitem(a,b", 2, {L"", L""}},
                      FieldsCase{"CloseOnly", L"x,y)z", 2, {L"x", L"y"}},
                      FieldsCase{"SecondOpenKept", L"f((a,b)", 2, {L"(a", L"b"}},
                      FieldsCase{"EmptyCommand", L"", 1, {L""}}),
    [](const ::testing::TestParamInfo<FieldsCase>& param) { return param.param.name; });

TEST(GuidePageBridgeGuide, AClickedItemPlaysLiveAndReportsTheTvWallOnce) {
    Fixture f;
    f.bridge.OnGuideClickItem(L"epg_live:clickitem(a,b,c,7,d,e,f,g)");
    EXPECT_EQ(f.log, Join({PlayParameters(L"e", L"", L"f", L"g"),
                           {L"script setStatus(\"d\",7,\"tvwall\")", L"call 102()", L"mode p2p"},
                           Announce(L"7", L"c", L"0"),
                           {L"call 130(1,\"connecting c\")", L"play live \"b\""}}));
    EXPECT_FALSE(f.bridge.IsTvWallFlagSet());
    f.TakeLog();
    f.bridge.SetPageStatus(0, L"play");
    EXPECT_EQ(f.log, Log{L"script setStatus(\"d\",0,\"play\")"});
}

TEST(GuidePageBridgeGuide, TheFlagStaysUntilAPlayRequestWhileEveryStatusSaysTvWall) {
    Fixture f;
    f.bridge.OnGuideClickItem(L"epg_live:clickitem(a,p2p://b,c,7,d,e,f,g)");
    f.bridge.OnGuideClickItem(L"epg_live:clickitem(a,p2p://b,c,7,id2,e,f,g)");  // swallowed
    EXPECT_TRUE(f.bridge.IsTvWallFlagSet());
    f.TakeLog();
    f.bridge.SetPageStatus(0, L"stop");
    EXPECT_EQ(f.log, Log{L"script setStatus(\"id2\",0,\"tvwall\")"});
    f.TakeLog();
    f.bridge.FireEvent(L"http://v", L"vod", 3, L"V");
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_EQ(f.log[1], L"script setStatus(\"id2\",3,\"tvwall\")");
    EXPECT_FALSE(f.bridge.IsTvWallFlagSet());
}

TEST(GuidePageBridgeGuide, ACraftedTvWallIdStaysInsideItsLiteral) {
    Fixture f;
    f.bridge.OnGuideClickItem(L"epg_live:clickitem(a,b,c,1,x\\\"+evil+\"</script>\n,e,f,g)");
    f.TakeLog();
    f.bridge.SetPageStatus(2, L"play");
    EXPECT_EQ(f.log, Log{L"script setStatus(\"x\\\\\\\"+evil+\\\"<\\/script>\\n\",2,\"play\")"});
}

TEST(GuidePageBridgeGuide, AFailingStatusScriptDoesNotStopThePlayRequest) {
    Fixture f;
    f.page.succeeds = false;
    f.bridge.OnGuideClickItem(L"epg_live:clickitem(a,b,c,7,d,e,f,g)");
    EXPECT_EQ(f.log.back(), L"play live \"b\"");
    EXPECT_TRUE(f.bridge.IsPlayRequestPending());
}

TEST(GuidePageBridgeGuide, PageAndChannelCommandsReachARunningPoller) {
    Fixture f;
    f.bridge.OnGuideClickPage(L"epg_live:clickpage(p, 12x,3-4)");
    f.bridge.OnGuideItem(L"epg_live:onitem(o,cctv5)");
    EXPECT_EQ(f.log, (Log{L"page range 12 \"3-4\"", L"fetch", L"channel \"cctv5\"", L"fetch"}));

    f.TakeLog();
    f.poller.running = false;
    f.bridge.OnGuideClickPage(L"epg_live:clickpage(p,1,2)");
    f.bridge.OnGuideItem(L"epg_live:onitem(o,cctv5)");
    EXPECT_EQ(f.log, Log{});
}

// --- Status reports ---------------------------------------------------------------------

struct StatusCase {
    const char* name;
    std::wstring address;
    bool errorPage;
    bool allowed;
};

void PrintTo(const StatusCase& value, std::ostream* out) { *out << value.name; }

class GuidePageBridgeStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(GuidePageBridgeStatusTest, ReportsOnlyToTheGuidePage) {
    const StatusCase& c = GetParam();
    Fixture f;
    f.window.pageAddress = c.address;
    f.window.errorPage = c.errorPage;
    EXPECT_EQ(f.bridge.CanReportStatus(), c.allowed);
    f.bridge.SetPageStatus(1, L"play");
    EXPECT_EQ(f.log, c.allowed ? Log{L"script setStatus(\"\",1,\"play\")"} : Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuidePageBridgeStatusTest,
    ::testing::Values(StatusCase{"GuidePage", L"http://guide.example/sports.html", false, true},
                      StatusCase{"ErrorFlag", L"http://guide.example/sports.html", true, false},
                      StatusCase{"ErrorPageInCapitals",
                                 L"file:///C:/Pelbo/Resource/Info/ERR404.HTML", false, false},
                      StatusCase{"PlayerErrorPage", L"http://guide.example/Tamri404.html", false,
                                 false},
                      StatusCase{"FourCharacters", L"abcd", false, true},
                      StatusCase{"ThreeCharacters", L"abc", false, false},
                      StatusCase{"Empty", L"", false, false}),
    [](const ::testing::TestParamInfo<StatusCase>& param) { return param.param.name; });

// --- The guide address inside the player ----------------------------------------------

TEST(GuidePageBridgeGuideAddress, TheFirstUsableAddressEnablesAndShowsTheGuide) {
    Fixture f;
    f.bridge.UpdateGuideAddress(L"HTTP://Epg.example/Wall", true);
    // The player gets the address as the poller found it.
    EXPECT_EQ(f.log, (Log{L"call 133(\"enable\",\"true\")",
                          L"call 133(\"setepgurl\",\"HTTP://Epg.example/Wall\")",
                          L"call 133(\"show\",\"true\")"}));
    EXPECT_TRUE(f.bridge.IsGuideAddressShown());

    f.TakeLog();
    f.bridge.UpdateGuideAddress(L"http://epg.example/next", true);
    EXPECT_EQ(f.log, Log{L"call 133(\"setepgurl\",\"http://epg.example/next\")"});

    f.TakeLog();
    f.bridge.UpdateGuideAddress(L"http://epg.example/E404", false);
    EXPECT_EQ(f.log, (Log{L"call 133(\"enable\",\"false\")", L"call 133(\"show\",\"false\")"}));
    EXPECT_FALSE(f.bridge.IsGuideAddressShown());
    f.TakeLog();
    f.bridge.UpdateGuideAddress(L"", false);
    EXPECT_EQ(f.log, (Log{L"call 133(\"enable\",\"false\")", L"call 133(\"show\",\"false\")"}));
}

struct OfferCase {
    const char* name;
    bool offer;
    bool mini;
    bool requestStarted;
};

void PrintTo(const OfferCase& value, std::ostream* out) { *out << value.name; }

class GuidePageBridgeOfferTest : public ::testing::TestWithParam<OfferCase> {};

TEST_P(GuidePageBridgeOfferTest, TheGuideIsNotShownOverWhatTheViewerDoes) {
    const OfferCase& c = GetParam();
    Fixture f;
    f.window.mini = c.mini;
    if (c.requestStarted) f.bridge.FireEvent(L"p2p://a", L"p2p", 1, L"A");
    f.TakeLog();
    f.bridge.UpdateGuideAddress(L"http://epg/w", c.offer);
    EXPECT_EQ(f.log,
              (Log{L"call 133(\"enable\",\"true\")", L"call 133(\"setepgurl\",\"http://epg/w\")"}));
    EXPECT_TRUE(f.bridge.IsGuideAddressShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, GuidePageBridgeOfferTest,
                         ::testing::Values(OfferCase{"NotOffered", false, false, false},
                                           OfferCase{"MiniMode", true, true, false},
                                           OfferCase{"AfterAPlayRequest", true, false, true}),
                         [](const ::testing::TestParamInfo<OfferCase>& param) {
                             return param.param.name;
                         });

// --- Colour scheme ----------------------------------------------------------------------

TEST(GuidePageBridgeColours, OnlyAChangeReloadsTheSkinButThePageIsToldEveryTime) {
    Fixture f;
    f.bridge.SyncColourScheme();
    EXPECT_EQ(f.log, Log{L"script gray(true)"});
    f.TakeLog();
    f.window.gray = true;
    f.bridge.SyncColourScheme();
    f.bridge.SyncColourScheme();
    EXPECT_EQ(f.log, (Log{L"skin gray", L"put 22 \"gray\"", L"script gray()", L"script gray()"}));
    f.TakeLog();
    f.window.gray = false;
    f.bridge.SyncColourScheme();
    EXPECT_EQ(f.log, (Log{L"skin colour", L"put 22 \"colorfull\"", L"script gray(true)"}));

    Fixture g;
    g.window.gray = true;
    g.bridge.SetAppliedGrayState(true);
    g.bridge.SyncColourScheme();
    EXPECT_EQ(g.log, Log{L"script gray()"});
}

// --- Requests from the message and the page's elements ---------------------------------

TEST(GuidePageBridgeMessage, TheRecordsFieldsBecomeAPlayRequestWithParameters) {
    Fixture f;
    PlayRequestFields fields = {L"vod", L"lback://x", L" -12abc", L"Name",
                                L"p1",  L"p2",        L"p3",      L"p4"};
    f.bridge.OnPlayRequestMessage(fields);
    EXPECT_EQ(f.log, Join({PlayParameters(L"p1", L"p2", L"p3", L"p4"),
                           {L"start timer 15000", L"mode vod"},
                           Announce(L"-12", L"Name", L"0"),
                           {L"put 1 \"lback://x\""}}));
    EXPECT_EQ(f.bridge.KeptPlayParameter1(), L"p1");
    EXPECT_TRUE(f.bridge.IsPlayRequestPending());
    f.bridge.ClearPlayRequestPending();
    EXPECT_FALSE(f.bridge.IsPlayRequestPending());
}

TEST(GuidePageBridgeMessage, ThePagesCallsTakeTheFieldsTheirMethodGives) {
    GuidePlayRequest request;
    request.address = L"http://v";
    request.kind = L"vod";
    request.number = 3;
    request.name = L"N";
    request.parameters[0] = L"a";
    request.parameters[1] = L"b";
    request.parameters[2] = L"c";
    request.parameters[3] = L"d";
    request.extras[0] = L" e ";
    request.extras[1] = L"x";
    const Log played = Join({{L"start timer 15000", L"mode vod"}, Announce(L"3", L"N", L"0")});

    Fixture f;
    IGuideExternal& external = f.bridge;
    EXPECT_EQ(external.FireEvent3(request), 0);
    EXPECT_EQ(f.log, Join({PlayParameters(L"a", L"b", L"c", L"d"),
                           played,
                           {L"call 132(\"e\")", L"call 127(\"http://v\")"}}));

    Fixture g;
    EXPECT_EQ(static_cast<IGuideExternal&>(g.bridge).FireEvent2(request), 0);
    EXPECT_EQ(g.log,
              Join({PlayParameters(L"a", L"b", L"c", L"d"), played, {L"call 127(\"http://v\")"}}));

    Fixture h;
    EXPECT_EQ(static_cast<IGuideExternal&>(h.bridge).FireEvent(request), 0);
    EXPECT_EQ(h.log, Join({played, {L"call 127(\"http://v\")"}}));
    EXPECT_EQ(h.bridge.KeptPlayParameter1(), L"");
}

struct DecimalCase {
    const char* name;
    std::wstring text;
    std::int32_t value;
};

void PrintTo(const DecimalCase& value, std::ostream* out) { *out << value.name; }

class ReadDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimalTest, ReadsLikeTheCLibrary) {
    EXPECT_EQ(ReadDecimal(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDecimalTest,
    ::testing::Values(
        DecimalCase{"Empty", L"", 0}, DecimalCase{"NoDigits", L"abc", 0},
        DecimalCase{"SignOnly", L"-", 0}, DecimalCase{"Plain", L"42", 42},
        DecimalCase{"LeadingBlanks", L" \t\n42", 42}, DecimalCase{"Plus", L"+7", 7},
        DecimalCase{"Minus", L"-8", -8}, DecimalCase{"StopsAtOther", L"12ab3", 12},
        DecimalCase{"BlankAfterSign", L"- 5", 0}, DecimalCase{"Largest", L"2147483647", 2147483647},
        DecimalCase{"Smallest", L"-2147483648", std::numeric_limits<std::int32_t>::min()},
        DecimalCase{"TooLarge", L"99999999999999999999", 2147483647},
        DecimalCase{"TooSmall", L"-2147483649", std::numeric_limits<std::int32_t>::min()}),
    [](const ::testing::TestParamInfo<DecimalCase>& param) { return param.param.name; });

// --- Cookies, reservations and version ---------------------------------------------------

TEST(GuidePageBridgeStore, CookiesAreKeptAndDeleted) {
    Fixture f;
    EXPECT_EQ(f.bridge.GetCookie(L"sid"), L"");
    EXPECT_EQ(f.bridge.SetCookie(L"sid", L"abc=1; \x4F53"), 1);
    EXPECT_EQ(f.bridge.GetCookie(L"sid"), L"abc=1; \x4F53");
    EXPECT_EQ(f.bridge.DelCookie(L"sid"), 1);
    EXPECT_EQ(f.bridge.GetCookie(L"sid"), L"");
    EXPECT_EQ(f.bridge.GetPelboVersion(), L"1.2.3.4.Zereru");
}

TEST(GuidePageBridgeStore, ARefusedWriteIsReportedAsZero) {
    Fixture f;
    ASSERT_EQ(f.bridge.SetCookie(L"sid", L"old"), 1);
    EXPECT_EQ(f.bridge.SetCookie(L"a]b", L"v"), 0);
    EXPECT_EQ(f.bridge.DelCookie(L"a]b"), 0);
    EXPECT_EQ(f.bridge.SetCookie(L"sid", L"two\nlines"), 0);
    f.platform.Files().SetSpecialFolder(platform::kFolderAppData, L"");
    EXPECT_EQ(f.bridge.SetCookie(L"sid", L"new"), 0);
    EXPECT_EQ(f.bridge.DelCookie(L"sid"), 0);
}

TEST(GuidePageBridgeStore, OverlongTextsNeverReachTheFiles) {
    Fixture f;
    const std::wstring longestName(kMaxProfileNameLength, L'n');
    const std::wstring tooLongName = longestName + L"n";
    const std::wstring longestField(kMaxReservationFieldLength, L'f');
    const std::wstring tooLongField = longestField + L"f";
    // Counted in UTF-16 units: one character outside the basic plane counts twice.
    const std::wstring astralName = std::wstring(kMaxProfileNameLength - 1, L'n') + L"\U0001F600";

    ASSERT_EQ(f.bridge.SetCookie(longestName, std::wstring(kMaxCookieLength, L'v')), 1);
    ASSERT_EQ(f.bridge.SendReservation(longestName, L"1", longestField, L"t", L"s", L"m"), 1);
    const std::size_t writes = f.platform.Profiles().WriteCount();

    EXPECT_EQ(f.bridge.SetCookie(tooLongName, L"v"), 0);
    EXPECT_EQ(f.bridge.SetCookie(astralName, L"v"), 0);
    EXPECT_EQ(f.bridge.SetCookie(L"sid", std::wstring(kMaxCookieLength + 1, L'v')), 0);
    EXPECT_EQ(f.bridge.DelCookie(tooLongName), 0);
    EXPECT_EQ(f.bridge.GetCookie(tooLongName), L"");
    EXPECT_EQ(f.bridge.SendReservation(tooLongName, L"2", L"c", L"t", L"s", L"m"), 0);
    EXPECT_EQ(f.bridge.SendReservation(L"list", tooLongField, L"c", L"t", L"s", L"m"), 0);
    EXPECT_EQ(f.bridge.SendReservation(L"list", L"2", L"c", L"t", L"s", tooLongField), 0);
    EXPECT_EQ(f.bridge.DeleteReservation(longestName, tooLongField), 0);
    EXPECT_EQ(f.bridge.DeleteReservation(tooLongName, L"1"), 0);
    EXPECT_EQ(f.bridge.GetAllReservation(tooLongName), L"");
    EXPECT_EQ(f.platform.Profiles().WriteCount(), writes);

    EXPECT_NE(f.bridge.GetAllReservation(longestName).find(longestField), std::wstring::npos);
    EXPECT_EQ(f.bridge.DeleteReservation(longestName, L"1"), 1);
}

// The reminders follow every stored change of a list, and nothing else.
TEST(GuidePageBridgeStore, TheWindowHearsOfEveryStoredChangeOfAReservationList) {
    Fixture f;
    auto changes = [&f] {
        std::size_t count = 0;
        for (const std::wstring& line : f.log) count += line == L"reservations changed";
        return count;
    };
    ASSERT_EQ(f.bridge.SendReservation(L"list", L"1", L"c", L"t", L"2026-12-13 20:00", L"m"), 1);
    EXPECT_EQ(changes(), 1u);
    EXPECT_EQ(f.bridge.GetAllReservation(L"list").empty(), false);
    EXPECT_EQ(f.bridge.SetCookie(L"sid", L"v"), 1);
    EXPECT_EQ(changes(), 1u) << "reading and cookies change no list";
    ASSERT_EQ(f.bridge.DeleteReservation(L"list", L"1"), 1);
    EXPECT_EQ(changes(), 2u);

    f.platform.Profiles().SetReadOnly(true);
    EXPECT_EQ(f.bridge.SendReservation(L"list", L"2", L"c", L"t", L"s", L"m"), 0);
    EXPECT_EQ(f.bridge.SendReservation(L"a]b", L"2", L"c", L"t", L"s", L"m"), 0);
    EXPECT_EQ(changes(), 2u) << "nothing was stored";
}

}  // namespace
}  // namespace player

/*
 * Tests the guide poller CTVWall and its helpers: how a module's interval becomes a wait, which
 * texts are offered, and how the text a module returns is read. A FakeModule follows a
 * ModuleScript and records each call with its thread in a ModuleLog. The same log collects what
 * the poller hands over, and it is shared between the poller thread and the test thread under its
 * mutex. PollerRun starts RunPolling on an async thread and stops and awaits it on destruction, so
 * tests reach the poller only through its public commands. ManualClock holds the poller's time
 * still until a test moves it.
 */
#include "services/TvWall.h"

#include <gtest/gtest.h>

#include <climits>
#include <future>
#include <thread>
#include <vector>

namespace services {
namespace {

TEST(TvWallInterval, TheWaitIsAtLeastASecondAndGarbageFallsBackToTheDefault) {
    struct Case {
        const char* name;
        std::int32_t seconds;
        std::int32_t expected;
    };
    // Values from 1 to 86400 pass through, anything at or below 0 becomes a 1 s wait, and anything
    // above a day falls back to 10, the same 10 the first GetEpgInfo is asked with.
    const Case cases[] = {
        {"zero", 0, 1},
        {"negative", -5, 1},
        {"most negative", INT_MIN, 1},
        {"one second", 1, 1},
        {"half a minute", 30, 30},
        {"a day", 86400, 86400},
        {"over a day", 86401, 10},
        {"largest", INT_MAX, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(EffectiveInterval(c.seconds), c.expected) << c.name;
}

TEST(TvWallOffer, TheLoopOffersASteadyAddressEveryOtherTimeAndNeverANotFoundText) {
    struct Case {
        const char* name;
        std::vector<std::wstring> texts;
        std::vector<bool> offers;
    };
    // A repeated address is offered on alternate calls: the first, third and so on. A text
    // containing 404 is never offered, and the usable address after it is offered. Each case uses
    // a fresh OfferSequence, whose state comes only from its earlier Next calls.
    const Case cases[] = {
        {"steady address", {L"http://a/", L"http://a/", L"http://a/"}, {true, false, true}},
        {"not found first", {L"http://a/404.html", L"http://a/"}, {false, true}},
        {"not found between", {L"http://a/", L"Error 404", L"http://a/"}, {true, false, true}},
        {"not found twice", {L"404", L"404", L"http://a/"}, {false, false, true}},
    };
    for (const Case& c : cases) {
        OfferSequence sequence;
        std::vector<bool> offers;
        for (const std::wstring& text : c.texts) offers.push_back(sequence.Next(text));
        EXPECT_EQ(offers, c.offers) << c.name;
    }
}

TEST(TvWallOffer, ASingleFetchOffersEveryUsableAddress) {
    // A single fetch has no alternation: any non-empty text without 404 is offered, and the match
    // ignores case, as ERR404 shows.
    EXPECT_TRUE(SingleFetchOffer(L"http://127.0.0.1/tvwall.html"));
    EXPECT_FALSE(SingleFetchOffer(L""));
    EXPECT_FALSE(SingleFetchOffer(L"HTTP://HOST/ERR404.HTML"));
}

TEST(TvWallModuleText, TheTextIsReadInsideItsBufferOrUpToTheBoundAtAReplacedPointer) {
    // The arguments are the returned pointer, the buffer lent to the module, its size in units,
    // and a bound for text outside it. Inside the buffer the text ends at the first terminator, so
    // the x's after it are not read.
    wchar_t buffer[8] = {L'a', L'b', L'c', 0, L'x', L'x', L'x', L'x'};
    EXPECT_EQ(ReadModuleText(buffer, buffer, 8, 100), L"abc");
    // A module that filled the buffer without a terminator: read to the buffer's end.
    wchar_t full[4] = {L'w', L'x', L'y', L'z'};
    EXPECT_EQ(ReadModuleText(full, full, 4, 100), L"wxyz");
    // A pointer into the buffer is still bounded by the buffer's end.
    EXPECT_EQ(ReadModuleText(full + 2, full, 4, 100), L"yz");
    const wchar_t own[] = L"http://module/own";
    // A pointer outside the buffer is read to its terminator but no further than the bound, so a
    // bound of 4 gives http.
    EXPECT_EQ(ReadModuleText(own, buffer, 8, 100), L"http://module/own");
    EXPECT_EQ(ReadModuleText(own, buffer, 8, 4), L"http");
    EXPECT_EQ(ReadModuleText(nullptr, buffer, 8, 100), L"");
}

// What the fake module was asked, in order, with the calling thread.
struct ModuleLog {
    struct Call {
        std::string what;
        std::thread::id thread;
    };
    // Every member is guarded by this lock. Add and HandOver notify changed, so WaitFor wakes on
    // each new entry while the fake module writes from the poller thread.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;
    std::vector<std::pair<std::wstring, bool>> handOvers;
    std::vector<std::thread::id> handOverThreads;
    bool unloaded = false;
    bool unloadedDuringCall = false;

    void Add(std::string what) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back({std::move(what), std::this_thread::get_id()});
        changed.notify_all();
    }
    void HandOver(std::wstring text, bool offer) {
        std::lock_guard<std::mutex> guard(lock);
        handOvers.emplace_back(std::move(text), offer);
        handOverThreads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    // Waits (bounded, so that a fault fails instead of hanging) until `done` holds.
    template <typename Done>
    bool WaitFor(Done done) {
        // The predicate runs with the lock held, so it may read calls and handOvers directly but
        // must not call What, which takes the same non-recursive mutex again.
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return done(); });
    }
    std::vector<std::string> What() {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> what;
        for (const Call& call : calls) what.push_back(call.what);
        return what;
    }
};

struct ModuleScript {
    std::optional<std::int32_t> init = 0;  // nothing: no InitialDownload export
    bool hasGetEpgInfo = true;
    std::vector<std::wstring> texts;  // in turn, the last repeating; none: empty
    // An hour, so after the first fetch the loop waits longer than any test runs, unless a command
    // or a stop wakes it.
    std::int32_t interval = 3600;
    std::shared_future<void> gate;  // GetEpgInfo waits for it when valid
};

class FakeModule final : public IProgrammeModule {
public:
    FakeModule(ModuleLog& log, const ModuleScript& script) : m_log(log), m_script(script) {}
    // Records under the log's lock that the module is gone, and whether GetEpgInfo was still
    // running at that moment.
    ~FakeModule() override {
        std::lock_guard<std::mutex> guard(m_log.lock);
        m_log.unloaded = true;
        if (m_inCall) m_log.unloadedDuringCall = true;
    }
    std::optional<std::int32_t> InitialDownload(const std::wstring& group) override {
        // A script without init answers as a module lacking the export: nullopt, and no log entry.
        if (!m_script.init) return std::nullopt;
        m_log.Add("InitialDownload " + std::string(group.begin(), group.end()));
        return m_script.init;
    }
    std::optional<EpgFetch> GetEpgInfo(std::int32_t interval) override {
        // Without GetEpgInfo it likewise logs nothing. m_inCall is set before the gate and cleared
        // after it, so it covers the whole time a test holds the call open.
        if (!m_script.hasGetEpgInfo) return std::nullopt;
        m_inCall = true;
        m_log.Add("GetEpgInfo " + std::to_string(interval));
        if (m_script.gate.valid()) m_script.gate.wait();
        EpgFetch fetch;
        if (!m_script.texts.empty()) {
            // Texts are served in turn and the last repeats, so with three texts the fourth call
            // gets the third again.
            fetch.text = m_script.texts[std::min(m_next, m_script.texts.size() - 1)];
            ++m_next;
        }
        fetch.interval = m_script.interval;
        fetch.result = 7;
        m_inCall = false;
        return fetch;
    }
    bool SetDownloadByPageRange(std::int32_t page, const std::wstring& range) override {
        m_log.Add("SetDownloadByPageRange " + std::to_string(page) + " " +
                  std::string(range.begin(), range.end()));
        return true;
    }
    bool SetDownloadByChannelID(const std::wstring& channel) override {
        m_log.Add("SetDownloadByChannelID " + std::string(channel.begin(), channel.end()));
        return true;
    }
    void UInitialDownload() override { m_log.Add("UInitialDownload"); }

private:
    ModuleLog& m_log;
    ModuleScript m_script;
    std::size_t m_next = 0;
    std::atomic<bool> m_inCall{false};
};

// A poller on a thread of its own, as the main window runs it.
class PollerRun {
public:
    // log is declared before poller, so it is built first and destroyed last, and the module the
    // poller destroys can still write to it. When loads is false, the factory makes no module.
    explicit PollerRun(const ModuleScript& script, bool loads = true,
                       IPollerClock& clock = SteadyPollerClock())
        : poller(
              [this, script, loads]() -> std::unique_ptr<IProgrammeModule> {
                  if (!loads) return nullptr;
                  return std::make_unique<FakeModule>(log, script);
              },
              [this](std::wstring text, bool offer) { log.HandOver(std::move(text), offer); },
              clock) {
        ended = std::async(std::launch::async, [this] {
            // Recorded on the async thread before RunPolling, so it is set before any module call
            // made from that thread.
            pollerThread = std::this_thread::get_id();
            poller.RunPolling();
        });
    }
    ~PollerRun() {
        // Stops and waits for RunPolling to return before the members are destroyed. Tests that
        // already stopped reach here with a second StopPolling.
        poller.StopPolling();
        ended.wait();
    }
    // True when RunPolling returned within 30 s. The future stays valid, so the destructor's wait
    // then returns at once.
    bool Ends() { return ended.wait_for(std::chrono::seconds(30)) == std::future_status::ready; }

    ModuleLog log;
    CTVWall poller;
    std::thread::id pollerThread;
    std::future<void> ended;
};

TEST(TvWallPoller, StartsTheDownloadAndHandsTheFirstAddressOverAtOnce) {
    ModuleScript script;
    script.texts = {L"http://guide/1"};
    PollerRun run(script);
    ASSERT_TRUE(run.log.WaitFor([&] { return !run.log.handOvers.empty(); }));
    // The first fetch is asked with 10, and its address is handed over as offered before any wait.
    const std::vector<std::string> expected = {"InitialDownload SPORT", "GetEpgInfo 10"};
    EXPECT_EQ(run.log.What(), expected);
    EXPECT_EQ(run.log.handOvers[0], std::make_pair(std::wstring(L"http://guide/1"), true));
    EXPECT_TRUE(run.poller.IsRunning());
}

TEST(TvWallPoller, GuideCommandsFromAnotherThreadReachTheModuleOnThePollerThreadInOrder) {
    ModuleScript script;
    script.texts = {L"", L"", L"http://guide/3?page=2"};
    PollerRun run(script);
    // Waiting for the first two calls puts the commands after the first fetch. They run on the
    // poller thread in the order given, each FetchNow bringing one fetch.
    ASSERT_TRUE(run.log.WaitFor([&] { return run.log.calls.size() == 2; }));
    run.poller.SetDownloadByPageRange(2, L"0-9");
    run.poller.FetchNow();
    run.poller.SetDownloadByChannelID(L"cctv5");
    run.poller.FetchNow();
    ASSERT_TRUE(run.log.WaitFor([&] { return run.log.handOvers.size() == 2; }));

    const std::vector<std::string> expected = {"InitialDownload SPORT",        "GetEpgInfo 10",
                                               "SetDownloadByPageRange 2 0-9", "GetEpgInfo 10",
                                               "SetDownloadByChannelID cctv5", "GetEpgInfo 10"};
    EXPECT_EQ(run.log.What(), expected);
    // The lock is held while reading the calls and hand-over threads, because the poller thread is
    // still running.
    std::lock_guard<std::mutex> guard(run.log.lock);
    for (const ModuleLog::Call& call : run.log.calls) EXPECT_EQ(call.thread, run.pollerThread);
    for (std::thread::id thread : run.log.handOverThreads) EXPECT_EQ(thread, run.pollerThread);
    // The loop's empty text is not handed over; a single fetch hands over even an empty one.
    EXPECT_EQ(run.log.handOvers[0], std::make_pair(std::wstring(), false));
    EXPECT_EQ(run.log.handOvers[1], std::make_pair(std::wstring(L"http://guide/3?page=2"), true));
}

TEST(TvWallPoller, AStopWakesTheWaitingLoopAndTheModuleIsUninitialisedAndUnloaded) {
    ModuleScript script;
    script.interval = 3600;  // the next fetch is an hour away
    PollerRun run(script);
    ASSERT_TRUE(run.log.WaitFor([&] { return run.log.calls.size() == 2; }));
    // StopPolling wakes the hour-long wait. The download is uninitialised and the module destroyed
    // before RunPolling returns.
    run.poller.StopPolling();
    ASSERT_TRUE(run.Ends());
    EXPECT_FALSE(run.poller.IsRunning());
    EXPECT_EQ(run.log.What().back(), "UInitialDownload");
    EXPECT_TRUE(run.log.unloaded);
    // Commands after the stop are not carried out.
    run.poller.FetchNow();
    EXPECT_EQ(run.log.What().back(), "UInitialDownload");
}

TEST(TvWallPoller, AnIntervalOfZeroWaitsASecondBeforeTheNextFetch) {
    ModuleScript script;
    script.interval = 0;
    PollerRun run(script);
    ASSERT_TRUE(run.log.WaitFor([&] { return run.log.calls.size() >= 3; }));
    const std::vector<std::string> what = run.log.What();
    // The second fetch is asked with 1, the effective interval that the first fetch's 0 became,
    // after a real one-second wait on the steady clock.
    EXPECT_EQ(what[1], "GetEpgInfo 10");
    EXPECT_EQ(what[2], "GetEpgInfo 1");
}

// A clock that stands still until the test moves it. The poller's waits on it return on a
// notification or after a short real slice, so the poller looks at this clock again and
// again without its time passing.
class ManualClock final : public IPollerClock {
public:
    Clock::time_point Now() override {
        // Read under its own lock, because Advance runs on the test thread while the poller reads.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_now;
    }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   Clock::time_point) override {
        // The deadline is ignored. Each wait counts itself and returns on a notification or after
        // 2 ms, so only the poller's own comparison with Now ends the wait.
        m_waits.fetch_add(1);
        wake.wait_for(lock, std::chrono::milliseconds(2));
    }
    void Advance(Clock::duration by) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_now += by;
    }
    int Waits() const { return m_waits.load(); }

private:
    std::mutex m_lock;
    // Starts at the clock's epoch, and only Advance moves it.
    Clock::time_point m_now{};
    std::atomic<int> m_waits{0};
};

// Polls a condition that other threads make true; false when it has not after 30 s.
template <typename Condition>
bool Eventually(Condition condition) {
    // Checks every millisecond and gives up after 30 s of real time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(TvWallPoller, AnIntervalOfZeroIsWaitedAsAWholeSecondOfTheClock) {
    ManualClock clock;
    ModuleScript script;
    script.interval = 0;
    PollerRun run(script, true, clock);
    // After the first fetch the poller waits: it neither fetches again nor spins.
    ASSERT_TRUE(Eventually([&] { return clock.Waits() >= 1 || run.log.What().size() > 2; }));
    const std::vector<std::string> first = {"InitialDownload SPORT", "GetEpgInfo 10"};
    EXPECT_EQ(run.log.What(), first);

    clock.Advance(std::chrono::milliseconds(999));
    const int seen = clock.Waits();
    // Two more waits mean at least one began after the advance and saw 999 ms, still short of the
    // second.
    ASSERT_TRUE(Eventually([&] { return clock.Waits() >= seen + 2 || run.log.What().size() > 2; }));
    EXPECT_EQ(run.log.What(), first) << "no fetch before the second is over";

    // At exactly 1000 ms the wait is over, and the next fetch is asked with 1.
    clock.Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(Eventually([&] { return run.log.What().size() >= 3; }));
    EXPECT_EQ(run.log.What()[2], "GetEpgInfo 1");
}

TEST(TvWallPoller, AModuleThatHangsHoldsUpNeitherTheCommandsNorTheStop) {
    std::promise<void> release;
    ModuleScript script;
    // GetEpgInfo blocks until release is set, so the module is inside its first fetch while the
    // commands and the stop are given.
    script.gate = release.get_future().share();
    PollerRun run(script);
    ASSERT_TRUE(run.log.WaitFor([&] { return run.log.calls.size() == 2; }));
    // The module is inside GetEpgInfo: these return at once instead of entering it.
    run.poller.SetDownloadByChannelID(L"1");
    run.poller.FetchNow();
    run.poller.StopPolling();
    // Nothing new reached the module, and it is not unloaded while the call is still running.
    EXPECT_EQ(run.log.What().size(), 2u);
    EXPECT_FALSE(run.log.unloaded);
    // Once the call returns, the poller ends on its own, and the module is destroyed only after it
    // has left GetEpgInfo.
    release.set_value();
    ASSERT_TRUE(run.Ends());
    EXPECT_TRUE(run.log.unloaded);
    EXPECT_FALSE(run.log.unloadedDuringCall);
}

TEST(TvWallPoller, AnUnusableModuleEndsThePollerWithoutAFetch) {
    struct Case {
        const char* name;
        bool loads;
        std::optional<std::int32_t> init;
        std::vector<std::string> calls;
    };
    // Without a module, nothing is logged or unloaded. Without the export, nothing is logged but
    // the module is still destroyed. A failing start is followed by UInitialDownload. In each case
    // RunPolling returns without a stop, and a later FetchNow changes nothing.
    const Case cases[] = {
        {"not loaded", false, 0, {}},
        {"no InitialDownload", true, std::nullopt, {}},
        {"InitialDownload fails", true, 1, {"InitialDownload SPORT", "UInitialDownload"}},
    };
    for (const Case& c : cases) {
        ModuleScript script;
        script.init = c.init;
        PollerRun run(script, c.loads);
        ASSERT_TRUE(run.Ends()) << c.name;
        EXPECT_FALSE(run.poller.IsRunning()) << c.name;
        run.poller.FetchNow();
        EXPECT_EQ(run.log.What(), c.calls) << c.name;
        EXPECT_EQ(run.log.unloaded, c.loads) << c.name;
        EXPECT_TRUE(run.log.handOvers.empty()) << c.name;
    }
}

TEST(TvWallPoller, AModuleWithoutGetEpgInfoStillTakesSelectionsAndWaitsForTheStop) {
    ModuleScript script;
    script.hasGetEpgInfo = false;
    // GetEpgInfo returns nullopt without logging, so the only calls are InitialDownload and the
    // selection. The poller keeps running without handing anything over until it is stopped.
    PollerRun run(script);
    run.poller.SetDownloadByPageRange(4, L"r");
    run.poller.FetchNow();
    ASSERT_TRUE(run.log.WaitFor([&] { return run.log.calls.size() == 2; }));
    EXPECT_EQ(run.log.What()[1], "SetDownloadByPageRange 4 r");
    EXPECT_TRUE(run.poller.IsRunning());
    run.poller.StopPolling();
    ASSERT_TRUE(run.Ends());
    EXPECT_TRUE(run.log.handOvers.empty());
}

}  // namespace
}  // namespace services

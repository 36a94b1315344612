/*
 * Checks ExitSequence against a recording IExitSteps. It covers the exact order of the twelve
 * shutdown steps, and it shows that a second Run, or a Run re-entered from inside HideToTray,
 * returns false and records nothing more. In the cases shown, the extra wait of repeated Pause and
 * ReadPlayState calls happens only for play state 3 with mode "p2p", lasting twenty pauses
 * whatever later reads report.
 */
#include "mainwnd/ExitSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mainwnd {
namespace {

// Records the steps; the play state it reports can be scripted, and a step can re-enter
// the sequence as a player event would.
class RecordingSteps final : public IExitSteps {
public:
    std::vector<std::string> calls;
    std::int32_t playState = 1;
    // When set, HideToTray calls Run on this same sequence while the outer run is still in
    // progress and stores that nested result in reentered.
    ExitSequence* reenter = nullptr;

    void SetClosing() override { Add("closing"); }
    void HideToTray() override {
        Add("hide");
        if (reenter) reentered = reenter->Run(*this, L"vod");
    }
    void EndModalRun() override { Add("end-modal"); }
    void DeleteTrayIcon() override { Add("tray-delete"); }
    std::int32_t ReadPlayState() override {
        Add("read-15");
        return playState;
    }
    void StopPlayerWindow() override { Add("window-13"); }
    void StopPlayer() override { Add("method-102"); }
    void KillTimers() override { Add("timers"); }
    void StopThreads() override { Add("threads"); }
    void RestoreScreenSaver() override { Add("screensaver"); }
    void Pause(std::uint32_t ms) override {
        Add("pause");
        paused += ms;
    }
    void ReleasePlayer() override { Add("release"); }
    void DestroyWindow() override { Add("destroy"); }

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& call : calls) n += call == name;
        return n;
    }
    std::uint32_t paused = 0;
    // Starts true so that the re-entry test passes only if the nested Run really returned false.
    bool reentered = true;

private:
    void Add(const char* name) { calls.push_back(name); }
};

TEST(ExitSequence, RunsTheStepsInOrderOnce) {
    RecordingSteps steps;
    ExitSequence exit;
    ASSERT_TRUE(exit.Run(steps, L"vod"));
    const std::vector<std::string> expected = {
        "closing",    "hide",   "end-modal", "tray-delete", "read-15", "window-13",
        "method-102", "timers", "threads",   "screensaver", "release", "destroy"};
    EXPECT_EQ(steps.calls, expected);

    // A finished sequence refuses to run again: Run returns false and the call list keeps its
    // twelve entries.
    EXPECT_FALSE(exit.Run(steps, L"vod"));
    EXPECT_EQ(steps.calls.size(), expected.size());
}

TEST(ExitSequence, AnExitAskedForWhileItRunsDoesNothing) {
    RecordingSteps steps;
    ExitSequence exit;
    steps.reenter = &exit;
    ASSERT_TRUE(exit.Run(steps, L"vod"));
    // The nested Run returned false, and destroy and hide each appear once, so the outer run was
    // not doubled.
    EXPECT_FALSE(steps.reentered);
    EXPECT_EQ(steps.Count("destroy"), 1);
    EXPECT_EQ(steps.Count("hide"), 1);
}

struct WaitCase {
    const char* name;
    std::int32_t playState;
    const wchar_t* playMode;
    int stateReads;  // the first read and one after each pause
};

class PeerWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PeerWaitTest, WaitsOnlyForAPlayingPeerStream) {
    const WaitCase& c = GetParam();
    RecordingSteps steps;
    steps.playState = c.playState;
    ExitSequence exit;
    ASSERT_TRUE(exit.Run(steps, c.playMode));
    EXPECT_EQ(steps.Count("read-15"), c.stateReads);
    EXPECT_EQ(steps.Count("pause"), c.stateReads - 1);
    // Twenty-one reads mean twenty pauses, each adding kPeerWaitStepMs, so the total is exactly
    // twenty steps.
    EXPECT_EQ(steps.paused, (c.stateReads - 1) * kPeerWaitStepMs);
    // The wait sits between the screen saver and releasing the player.
    if (c.stateReads > 1) {
        // Ten fixed steps, closing through screensaver, fill indices 0 to 9, so the first pause
        // lands at 10. Release then destroy end the list.
        EXPECT_EQ(steps.calls[10], "pause");
        EXPECT_EQ(steps.calls[steps.calls.size() - 2], "release");
    }
}

// Only state 3 with the mode exactly "p2p" waits. State 7, mode "vod" and the upper-case "P2P"
// each read the state once.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeerWaitTest,
    ::testing::Values(WaitCase{"PlayingPeerStreamWaitsTwoSeconds", 3, L"p2p", 21},
                      WaitCase{"PlayingOnDemandDoesNotWait", 3, L"vod", 1},
                      WaitCase{"ConnectingPeerStreamDoesNotWait", 7, L"p2p", 1},
                      WaitCase{"ModeIsComparedExactly", 3, L"P2P", 1}),
    [](const ::testing::TestParamInfo<WaitCase>& param) { return std::string(param.param.name); });

TEST(ExitSequence, TheWaitEndsOnTimeWhateverThePlayerReports) {
    // A player that stops at once still gets the whole wait.
    class StoppingSteps final : public IExitSteps {
    public:
        int reads = 0;
        void SetClosing() override {}
        void HideToTray() override {}
        void EndModalRun() override {}
        void DeleteTrayIcon() override {}
        // Reports 3 on the first read and 1 afterwards, yet the count still reaches 21, so a
        // changed state does not cut the wait short.
        std::int32_t ReadPlayState() override { return ++reads == 1 ? 3 : 1; }
        void StopPlayerWindow() override {}
        void StopPlayer() override {}
        void KillTimers() override {}
        void StopThreads() override {}
        void RestoreScreenSaver() override {}
        void Pause(std::uint32_t) override {}
        void ReleasePlayer() override {}
        void DestroyWindow() override {}
    } steps;
    ExitSequence exit;
    exit.Run(steps, L"p2p");
    EXPECT_EQ(steps.reads, 21);
}

}  // namespace
}  // namespace mainwnd

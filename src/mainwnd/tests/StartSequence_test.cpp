#include "mainwnd/StartSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mainwnd {
namespace {

// Records the steps; the player starts or not as scripted.
class RecordingSteps final : public IStartSteps {
public:
    std::vector<std::string> calls;
    bool playerStarts = true;

    void ShowWithTrayIcon() override { calls.push_back("show"); }
    void StartLoadingPictureTimer() override { calls.push_back("timer-2"); }
    void SendInstallReport() override { calls.push_back("install-report"); }
    bool InitPlayer() override {
        calls.push_back("player");
        return playerStarts;
    }
    void RequestClose() override { calls.push_back("close"); }
    void RequestUpdateCheck() override { calls.push_back("update-check"); }
    void StartGuidePoller() override { calls.push_back("poller"); }
    void RequestGuideScripts() override { calls.push_back("guide-scripts"); }
};

TEST(StartSequence, ThePlayerComesUpBeforeTheUpdateCheckThePollerAndTheGuideScripts) {
    RecordingSteps steps;
    EXPECT_TRUE(RunStartSequence(steps));
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"show", "timer-2", "install-report", "player",
                                                     "update-check", "poller", "guide-scripts"}));
}

// The failure box runs a message loop: an update check asked for before it would start
// behind it, on a window that is about to close.
TEST(StartSequence, APlayerThatCannotStartClosesTheWindowAndStartsNothingMore) {
    RecordingSteps steps;
    steps.playerStarts = false;
    EXPECT_FALSE(RunStartSequence(steps));
    EXPECT_EQ(steps.calls,
              (std::vector<std::string>{"show", "timer-2", "install-report", "player", "close"}));
}

}  // namespace
}  // namespace mainwnd

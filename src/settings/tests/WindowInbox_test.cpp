/*
 * Exercises WindowInbox, the queue through which workers hand reports to the window. Push queues a
 * report and calls the wake callback with the message for the report's kind, but only when no
 * wake-up of that kind is outstanding since the last Drain. A wake-up that fails is tried again by
 * the next report of that kind. Drain hands out everything queued in push order, Close drops what
 * waits and refuses what follows, and a full inbox refuses the newest. The last case checks
 * concurrent pushing and draining.
 */
#include "settings/WindowInbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "settings/WindowMessages.h"

namespace settings {
namespace {

// An inbox whose wake-ups are recorded instead of posted.
struct InboxFixture {
    std::vector<unsigned> wakes;
    bool wakeSucceeds = true;
    // The callback records each wake-up message and returns wakeSucceeds, so a case can make a
    // wake-up fail.
    WindowInbox inbox{[this](unsigned message) {
        wakes.push_back(message);
        return wakeSucceeds;
    }};
};

UpdateProcessedReport Processed(bool forced, std::uint32_t popup) { return {forced, popup}; }
GuideAddressReport Address(const wchar_t* text, bool offer) { return {text, offer}; }

TEST(WindowInbox, ReportsArriveInOrderWithOneWakeUpPerKindUntilTheWindowTakesThem) {
    InboxFixture f;
    ASSERT_TRUE(f.inbox.Push(Processed(true, 1)));
    ASSERT_TRUE(f.inbox.Push(Address(L"http://epg.example/墙", true)));
    ASSERT_TRUE(f.inbox.Push(Processed(false, 0)));
    ASSERT_TRUE(f.inbox.Push(Address(L"", false)));
    // Four reports, two wake-ups: the second report of each kind finds a wake-up of its kind still
    // outstanding.
    EXPECT_EQ(f.wakes, (std::vector<unsigned>{kWmUpdateProcessed, kWmGuideAddress}));

    // One Drain returns all four reports, both kinds mixed, in the order they were pushed.
    const std::vector<WorkerReport> taken = f.inbox.Drain();
    ASSERT_EQ(taken.size(), 4u);
    const auto& first = std::get<UpdateProcessedReport>(taken[0]);
    EXPECT_TRUE(first.forced);
    EXPECT_EQ(first.popup, 1u);
    const auto& second = std::get<GuideAddressReport>(taken[1]);
    EXPECT_EQ(second.text, L"http://epg.example/墙");
    EXPECT_TRUE(second.offer);
    const auto& third = std::get<UpdateProcessedReport>(taken[2]);
    EXPECT_FALSE(third.forced);
    EXPECT_EQ(third.popup, 0u);
    EXPECT_EQ(std::get<GuideAddressReport>(taken[3]).text, L"");

    // Taken once: a later wake-up, or one that came from elsewhere, finds nothing.
    EXPECT_TRUE(f.inbox.Drain().empty());
    // The next report wakes the window again.
    ASSERT_TRUE(f.inbox.Push(Processed(false, 1)));
    // After the drain a new report wakes the window again, giving the third wake-up.
    EXPECT_EQ(f.wakes.size(), 3u);
    EXPECT_EQ(f.wakes.back(), kWmUpdateProcessed);
}

TEST(WindowInbox, AFailedWakeUpIsTriedAgainByTheNextReport) {
    InboxFixture f;
    f.wakeSucceeds = false;
    ASSERT_TRUE(f.inbox.Push(Address(L"a", true)));
    f.wakeSucceeds = true;
    // The first Push still returned true and queued "a" though its wake-up failed; "b" therefore
    // wakes again, and "c" finds that wake-up outstanding, so two wake-ups carry three reports.
    ASSERT_TRUE(f.inbox.Push(Address(L"b", true)));
    ASSERT_TRUE(f.inbox.Push(Address(L"c", true)));
    EXPECT_EQ(f.wakes, (std::vector<unsigned>{kWmGuideAddress, kWmGuideAddress}));
    EXPECT_EQ(f.inbox.Drain().size(), 3u);
}

TEST(WindowInbox, AClosedInboxDropsWhatWaitsRefusesReportsAndWakesNobody) {
    InboxFixture f;
    ASSERT_TRUE(f.inbox.Push(Processed(true, 1)));
    // Close drops the report queued above; its wake-up was already recorded, and no later Push
    // adds one.
    f.inbox.Close();
    EXPECT_TRUE(f.inbox.Closed());
    EXPECT_FALSE(f.inbox.Push(Processed(true, 1)));
    EXPECT_FALSE(f.inbox.Push(Address(L"http://epg.example/", true)));
    EXPECT_EQ(f.wakes, (std::vector<unsigned>{kWmUpdateProcessed}));
    EXPECT_TRUE(f.inbox.Drain().empty());
}

TEST(WindowInbox, AFullInboxKeepsTheOldestAndRefusesTheNewest) {
    InboxFixture f;
    for (std::size_t i = 0; i < WindowInbox::kCapacity; ++i) {
        ASSERT_TRUE(f.inbox.Push(Address(i == 0 ? L"first" : L"more", true)));
    }
    // With kCapacity reports waiting, the next is refused and the queued ones keep their order,
    // "first" still in front.
    EXPECT_FALSE(f.inbox.Push(Address(L"one too many", true)));
    const std::vector<WorkerReport> taken = f.inbox.Drain();
    ASSERT_EQ(taken.size(), WindowInbox::kCapacity);
    EXPECT_EQ(std::get<GuideAddressReport>(taken.front()).text, L"first");
    EXPECT_EQ(std::get<GuideAddressReport>(taken.back()).text, L"more");
    // A drain makes room, so pushing is accepted again.
    EXPECT_TRUE(f.inbox.Push(Address(L"room again", true)));
}

// Workers report while the window takes: every accepted report arrives once, each
// worker's in its own order.
TEST(WindowInbox, WorkersReportingWhileTheWindowTakesLoseNothing) {
    // Four workers push 2000 reports each, named "worker:index", while this thread drains until
    // every worker has finished.
    constexpr int kWorkers = 4;
    constexpr int kEach = 2000;
    std::atomic<int> wakes{0};
    WindowInbox inbox([&](unsigned) {
        ++wakes;
        return true;
    });
    std::atomic<int> accepted{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                const std::wstring text = std::to_wstring(w) + L":" + std::to_wstring(i);
                if (inbox.Push(GuideAddressReport{text, true})) ++accepted;
            }
            ++finished;
        });
    }
    std::vector<int> next(kWorkers, 0);
    int received = 0;
    auto take = [&] {
        for (const WorkerReport& report : inbox.Drain()) {
            const std::wstring& text = std::get<GuideAddressReport>(report).text;
            // The worker number and index come back out of the "w:i" text.
            const int worker = std::stoi(text.substr(0, text.find(L':')));
            const int index = std::stoi(text.substr(text.find(L':') + 1));
            // A full inbox may refuse some reports, so a worker's indexes can skip but never go
            // back; next holds one past the last index seen.
            EXPECT_GE(index, next[worker]) << "out of order";
            next[worker] = index + 1;
            ++received;
        }
    };
    while (finished < kWorkers) take();
    for (std::thread& worker : workers) worker.join();
    // The final drain after joining picks up whatever was pushed after the loop's last drain.
    take();
    // Each accepted report arrives once: received matches accepted, and a repeat would fail the
    // order check above.
    EXPECT_EQ(received, accepted.load());
    EXPECT_GT(accepted.load(), 0);
    EXPECT_GE(wakes.load(), 1);
}

}  // namespace
}  // namespace settings

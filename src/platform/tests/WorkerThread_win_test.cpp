/*
 * Tests WorkerThread in three cases. In the first, a body loops until the stop flag it is given
 * turns true; a second Start is refused while it runs, and Join then ends it. In the second, a
 * body blocks past a zero-timeout Join and the destruction of its WorkerThread, yet keeps its
 * captured state. In the third, a body that throws still lets Join report the thread as ended.
 */
#include "platform/WorkerThread_win.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

TEST(WorkerThread, TheBodyRunsUntilAskedToStop) {
    std::atomic<int> rounds{0};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([&](const std::atomic<bool>& stop) {
        while (!stop) {
            ++rounds;
            Sleep(1);
        }
    }));
    // A second Start on a running worker returns false.
    EXPECT_FALSE(worker.Start([](const std::atomic<bool>&) {}));
    while (rounds == 0) Sleep(1);
    worker.RequestStop();
    EXPECT_TRUE(worker.Join(INFINITE));
    // After a successful Join the worker no longer reports itself as started.
    EXPECT_FALSE(worker.Started());
}

TEST(WorkerThread, AThreadThatOutstaysTheWaitKeepsWhatItHolds) {
    UniqueKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    std::atomic<int> seen{0};
    {
        WorkerThread worker;
        HANDLE releaseHandle = release.Get();
        HANDLE finishedHandle = finished.Get();
        // The body gets its own copy of `held` and blocks on `release` until the test sets it.
        ASSERT_TRUE(
            worker.Start([held, releaseHandle, finishedHandle, &seen](const std::atomic<bool>&) {
                WaitForSingleObject(releaseHandle, INFINITE);
                seen = *held;
                SetEvent(finishedHandle);
            }));
        // Leaves the lambda's copy as the only owner of the int.
        held.reset();
        worker.RequestStop();
        // The body is still blocked on `release`, so a zero wait returns false.
        EXPECT_FALSE(worker.Join(0));
    }
    // The owner is gone; the body still holds its copy.
    EXPECT_FALSE(watch.expired());
    // The thread is released only after its WorkerThread is gone. `seen` becoming 7 shows it ran
    // to the end with its captures intact.
    SetEvent(release.Get());
    ASSERT_EQ(WaitForSingleObject(finished.Get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seen, 7);
}

TEST(WorkerThread, ABodyThatThrowsEndsOnlyItsThread) {
    WorkerThread worker;
    // The thread ends by the throw, and Join still returns true.
    ASSERT_TRUE(worker.Start([](const std::atomic<bool>&) { throw std::runtime_error("bad"); }));
    EXPECT_TRUE(worker.Join(INFINITE));
}

}  // namespace
}  // namespace platform

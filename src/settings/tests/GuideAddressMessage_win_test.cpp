/*
 * Checks that a guide address posted from a worker thread reaches the window's queue as one
 * kWmGuideAddress message whose lParam hands back the whole payload, and that posting to a
 * destroyed window reports failure.
 */
#include "settings/GuideAddressMessage_win.h"

#include <gtest/gtest.h>

#include <thread>

#include "settings/WindowMessages.h"

namespace settings {
namespace {

TEST(GuideAddressMessage, AWorkersAddressArrivesWholeOnTheWindowsThread) {
    // A message-only window gives a queue without anything shown; it belongs to this thread, so
    // the posted message is read back here with PeekMessageW once the worker has joined.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    bool posted = false;
    std::thread worker([&] { posted = PostGuideAddress(window, L"HTTP://Epg.example/墙", true); });
    worker.join();
    ASSERT_TRUE(posted);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, window, settings::kWmGuideAddress, settings::kWmGuideAddress,
                             PM_REMOVE));
    // TakeGuideAddress turns the lParam back into an owned payload, so the receiving side holds
    // the posted text and flag.
    std::unique_ptr<GuideAddressPayload> payload = TakeGuideAddress(message.lParam);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->text, L"HTTP://Epg.example/墙");
    EXPECT_TRUE(payload->offer);
    DestroyWindow(window);
}

TEST(GuideAddressMessage, APostToAWindowThatIsGoneFails) {
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    EXPECT_FALSE(PostGuideAddress(window, L"http://epg.example/", false));
}

}  // namespace
}  // namespace settings

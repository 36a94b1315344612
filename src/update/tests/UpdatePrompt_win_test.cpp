// The update offer's boxes as a person sees them, and the texts they come from.

#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/Win32Platform_win.h"
#include "update/UpdateManager.h"
#include "update/UpdatePrompt_win.h"

namespace update {
namespace {

// Reads a control's text through a 64-character buffer, so a label longer than 63 characters comes
// back cut short.
std::wstring ItemText(HWND box, int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(box, id, text, 64);
    return text;
}

// Polls every 10 ms, for at most 500 tries (about 5 s), for a top-level window of the standard
// dialog class with exactly this caption, and returns nullptr if none appears.
HWND WaitForBox(const std::wstring& caption) {
    for (int i = 0; i < 500; ++i) {
        if (HWND box = FindWindowW(L"#32770", caption.c_str())) return box;
        Sleep(10);
    }
    return nullptr;
}

TEST(UpdatePromptWin, SecondBoxButtonsReadOpenAndCloseAndTheFirstKeepsItsOwn) {
    std::unique_ptr<platform::IStringTable> strings = platform::MakeWin32StringTable();
    Win32UpdatePrompt prompt(nullptr, *strings);
    const std::wstring caption = L"Pelbo update prompt test";

    // ShowDeclined blocks until its box closes, so it runs on another thread while this one finds
    // the box and presses a button.
    auto declined = std::async(std::launch::async,
                               [&] { return prompt.ShowDeclined(L"declined text", caption); });
    HWND box = WaitForBox(caption);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ItemText(box, IDYES), L"打开");
    EXPECT_EQ(ItemText(box, IDNO), L"关闭");
    // Posting WM_COMMAND with IDYES closes the box as a click would, and ShowDeclined returns that
    // id.
    PostMessageW(box, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(declined.get(), IDYES);

    // The hook removed itself: the next box keeps the platform's labels.
    auto asked =
        std::async(std::launch::async, [&] { return prompt.AskInstall(L"install text", caption); });
    box = WaitForBox(caption);
    ASSERT_NE(box, nullptr);
    // The test only checks that the label differs, because the platform's own text depends on the
    // system language.
    EXPECT_NE(ItemText(box, IDYES), L"打开");
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    EXPECT_EQ(asked.get(), IDNO);
}

TEST(UpdatePromptWin, ResourceTextsOfTheOffer) {
    std::unique_ptr<platform::IStringTable> strings = platform::MakeWin32StringTable();
    EXPECT_EQ(strings->Text(kIdsOpenButton), L"打开");
    EXPECT_EQ(strings->Text(kIdsCloseButton), L"关闭");
    EXPECT_EQ(strings->Text(kIdsOfferCaption), L" 升级提示");
    EXPECT_EQ(strings->Text(kIdsOfferText),
              L"我们检测到最新的%s版本 Pelbo-Tamrix客户端软件，\n\r您是否希望升级？\n\r\n\r"
              L"体验更好看电视的快乐！");
    // The web host comes from the build, so the expected texts are built from it.
    const std::wstring host = PELBO_WEB_HOST;
    EXPECT_EQ(strings->Text(kIdsDeclinedText),
              L"如果您今后想使用 Pelbo-Tamrix客户端 新版本，\n\r可以登录 " + host +
                  L"/sports/ 下载并体验。\n\r\n\r谢谢！");
    EXPECT_EQ(strings->Text(kIdsHomePage), host + L"/");
}

}  // namespace
}  // namespace update

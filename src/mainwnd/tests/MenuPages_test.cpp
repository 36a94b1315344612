/*
 * Checks that OpenMenuPage opens help and feedback pages through the shell. Help is the web host
 * plus a fixed path, and feedback is the support host, fixed path, the caller's query and
 * "&vtype=1". Each opens once with no parameters, shown normally. Other buttons open nothing and
 * return false, and a failing shell makes it return false.
 */
#include "mainwnd/MenuPages.h"

#include <gtest/gtest.h>

#include "platform/fakes/FakeShell.h"

namespace mainwnd {
namespace {

const MenuPageHosts kHosts{L"http://web.example", L"http://support.example"};

TEST(MenuPages, HelpAndFeedbackOpenTheirPagesInTheBrowser) {
    struct Case {
        const char* name;
        FrameButton button;
        std::wstring address;  // empty: nothing opens
    } cases[] = {
        {"help", FrameButton::kHelp, L"http://web.example/sports/sub_faq.shtml"},
        {"feedback", FrameButton::kFeedback,
         L"http://support.example/feedback/index.php?os=Windows%207&cpu=x86&vtype=1"},
        {"settings", FrameButton::kSettings, L""},
        {"update", FrameButton::kUpdate, L""},
        {"close", FrameButton::kClose, L""},
        {"none", FrameButton::kNone, L""},
    };
    for (const Case& c : cases) {
        // A fresh shell per case, so OpenedFiles holds only what that button opened.
        platform::FakeShell shell;
        const bool opened = OpenMenuPage(shell, c.button, kHosts, L"?os=Windows%207&cpu=x86");
        EXPECT_EQ(opened, !c.address.empty()) << c.name;
        if (c.address.empty()) {
            EXPECT_TRUE(shell.OpenedFiles().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(shell.OpenedFiles().size(), 1u) << c.name;
        EXPECT_EQ(shell.OpenedFiles()[0].file, c.address) << c.name;
        // The whole address goes in the file, and the parameters stay empty.
        EXPECT_EQ(shell.OpenedFiles()[0].parameters, L"") << c.name;
        EXPECT_EQ(shell.OpenedFiles()[0].show, platform::kShowNormal) << c.name;
    }
}

TEST(MenuPages, AShellThatFailsIsReported) {
    platform::FakeShell shell;
    shell.SetSucceeds(false);
    EXPECT_FALSE(OpenMenuPage(shell, FrameButton::kHelp, kHosts, L""));
}

}  // namespace
}  // namespace mainwnd

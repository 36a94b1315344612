/*
 * Checks what the application does when an exception escapes a dialog's command handler inside a
 * modal loop. ThrowingDialog queues the failing command and then IDCANCEL, so the dialog closes
 * even when the program survives the failure. JournalledApp records ExitInstance and replaces
 * ending the process with a journal entry, so the test itself keeps running. The fixture wires the
 * real Win32 services with a fake message box. Each test expects exactly one box, followed by
 * either clean-up and an end with code 0, or nothing at all when the box reports it was not shown.
 */
#include "app/TamriPlayerApp_win.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Dialog_win.h"
#include "platform/Win32Platform_win.h"
#include "platform/fakes/FakeMessageBox.h"
#include "res/resource.h"

namespace app {
namespace {

// A dialog whose command 4242 throws, as a faulty handler would.
class ThrowingDialog : public framework::CDialog {
public:
    ThrowingDialog() : CDialog(IDD_FORCE_UPDATE) {}

protected:
    BOOL OnInitDialog() override {
        // Posted, not sent: both wait until the modal loop pumps messages, the failing command
        // first and then the cancel that ends DoModal if the program keeps running.
        PostMessageW(m_hWnd, WM_COMMAND, 4242, 0);
        PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return CDialog::OnInitDialog();
    }
    bool OnCommand(UINT id, UINT, HWND) override {
        if (id == 4242) throw std::runtime_error("command failed");
        return false;
    }
};

// The application with its exit clean-up journalled.
class JournalledApp : public CTamriPlayerApp {
public:
    JournalledApp(platform::Platform* services, std::vector<std::string>& journal)
        : CTamriPlayerApp(services), m_journal(journal) {
        // Ending the process only journals the exit code here, so the test can check that clean-up
        // came before it and that the code is 0.
        m_endProcess = [this](int code) { m_journal.push_back("end " + std::to_string(code)); };
    }
    int ExitInstance() override {
        m_journal.push_back("clean-up");
        return CTamriPlayerApp::ExitInstance();
    }

private:
    std::vector<std::string>& m_journal;
};

// A message box that lets the dialog's faulty command run again while it is up, as a
// real box's message loop would.
class ReenteringMessageBox final : public platform::IMessageBox {
public:
    int Show(platform::WindowHandle owner, const std::wstring&, const std::wstring&,
             unsigned) override {
        ++shown;
        // Only the first call re-sends the failing command synchronously, so a second failure
        // arrives while this box is still up; a box shown for it would raise shown to 2.
        if (shown == 1) SendMessageW(static_cast<HWND>(owner), WM_COMMAND, 4242, 0);
        return platform::kIdOk;
    }
    int shown = 0;
};

class EscapedException : public ::testing::Test {
protected:
    std::unique_ptr<platform::IRegistry> m_registry = platform::MakeWin32Registry();
    std::unique_ptr<platform::IProfileFiles> m_profiles = platform::MakeWin32ProfileFiles();
    std::unique_ptr<platform::IFileSystem> m_files = platform::MakeWin32FileSystem();
    std::unique_ptr<platform::IClock> m_clock = platform::MakeWin32Clock();
    std::unique_ptr<platform::IStringTable> m_strings = platform::MakeWin32StringTable();
    platform::FakeMessageBox m_messages;
    // Built from the members declared above it, which are initialized first in declaration order.
    platform::Platform m_services{*m_registry, *m_profiles, *m_files,
                                  *m_clock,    m_messages,  *m_strings};
};

TEST_F(EscapedException, ShowsOneErrorBoxOwnedByTheMainWindowThenCleansUpAndEnds) {
    std::vector<std::string> journal;
    JournalledApp app(&m_services, journal);
    ThrowingDialog dialog;
    // Making the dialog the main window gives the error box an owner; it is cleared at the end,
    // before the local dialog goes out of scope.
    app.m_pMainWnd = &dialog;
    dialog.DoModal();
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    const auto& box = m_messages.Calls()[0];
    EXPECT_NE(box.owner, nullptr);  // the main window, which existed while the box showed
    EXPECT_EQ(box.caption, app.ProductName());
    EXPECT_EQ(box.caption, L"Pelbo-Tamrix");
    EXPECT_EQ(box.flags, platform::kMbIconError);
    EXPECT_EQ(box.text, UnexpectedErrorText());
    EXPECT_EQ(
        box.text.rfind(L"程序运行出错，关闭程序或访问Pelbo常见问题页面查找解决方案，\n\n网址:", 0),
        0u);
    EXPECT_NE(box.text.find(L"/sub_faq.shtml"), std::wstring::npos);
    // The order matters: ExitInstance's clean-up is journalled before the end, and the end carries
    // code 0.
    EXPECT_EQ(journal, (std::vector<std::string>{"clean-up", "end 0"}));
    app.m_pMainWnd = nullptr;
}

TEST_F(EscapedException, ASecondFailureWhileTheBoxIsUpShowsNoSecondBox) {
    ReenteringMessageBox messages;
    platform::Platform services{*m_registry, *m_profiles, *m_files, *m_clock, messages, *m_strings};
    std::vector<std::string> journal;
    JournalledApp app(&services, journal);
    ThrowingDialog dialog;
    app.m_pMainWnd = &dialog;
    dialog.DoModal();
    EXPECT_EQ(messages.shown, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"clean-up", "end 0"}));
    app.m_pMainWnd = nullptr;
}

TEST_F(EscapedException, BoxNotConfirmedLeavesTheProgramRunning) {
    std::vector<std::string> journal;
    JournalledApp app(&m_services, journal);
    m_messages.SetDefaultResult(0);  // the box could not be shown
    ThrowingDialog dialog;
    // The queued IDCANCEL still ends the dialog, which shows the program kept running after the
    // failure.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_EQ(m_messages.Calls()[0].owner, nullptr);  // no main window
    // Neither ExitInstance nor the process end ran.
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace app

/*
 * Tests the modal and modeless loops of CDialog against real windows. Each test builds a
 * LoopDialog on an in-memory template and scripts it through its hooks. It posts messages from
 * OnInitDialog so they arrive once the loop is running, then checks what DoModal returns, the
 * owner's enabled state, where thread and keyboard messages end up and what is left in the queue.
 * OwnerWindow supplies an owner, and QuitPending collects a WM_QUIT that the loop passed on to the
 * caller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/Dialog_win.h"
#include "framework/WinApp_win.h"
#include "framework/tests/TestTemplates_win.h"

namespace framework {
namespace {

using testing_templates::Control;
using testing_templates::Template;

// A private step message that tests post to themselves so that their scripted action runs inside
// the running loop.
constexpr UINT kWmStep = WM_APP + 1;
constexpr UINT kWmRunExit = WM_USER + 1005;  // posted to the thread by the update client

// A dialog on an in-memory template whose behaviour each test scripts.
class LoopDialog : public CDialog {
public:
    // The dialog gets its template bytes through SetTemplate instead of a resource id.
    explicit LoopDialog(std::vector<uint8_t> bytes, CWnd* parent = nullptr) : CDialog(0, parent) {
        SetTemplate(std::move(bytes));
    }

    // Each hook is optional, and an empty one leaves the base behaviour in place; commands
    // collects, in order, every command id that OnCommand sees.
    std::function<void(LoopDialog&)> onInit;
    std::function<bool(UINT message, WPARAM wParam)> onMessage;
    std::function<BOOL(MSG*)> preTranslate;
    std::function<void(UINT message)> afterDefault;
    std::vector<UINT> commands;

    // A hook that returns TRUE consumes the message before the base class's own translation sees
    // it.
    BOOL PreTranslateMessage(MSG* message) override {
        if (preTranslate && preTranslate(message)) return TRUE;
        return CDialog::PreTranslateMessage(message);
    }

protected:
    BOOL OnInitDialog() override {
        BOOL result = CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return result;
    }
    // Records the id and returns false, so the command is left unhandled.
    bool OnCommand(UINT id, UINT, HWND) override {
        commands.push_back(id);
        return false;
    }
    // A true return from the hook marks the message as handled, with result 0.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
        result = 0;
        return onMessage && onMessage(message, wParam);
    }
    // The hook runs after the base window procedure, so it sees the state that this processing
    // left.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (afterDefault) afterDefault(message);
        return result;
    }
};

// A plain top-level window to own the dialogs.
class OwnerWindow {
public:
    // A hidden STATIC popup is enough to serve as an owner; the destructor destroys it.
    OwnerWindow()
        : m_wnd(CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr)) {}
    ~OwnerWindow() { DestroyWindow(m_wnd.Detach()); }
    CWnd& Wnd() { return m_wnd; }
    HWND Hwnd() const { return m_wnd.m_hWnd; }

private:
    CWnd m_wnd;
};

// Removes a pending WM_QUIT from the thread queue and hands back its exit code, so a quit the loop
// passed on does not reach the next case.
bool QuitPending(WPARAM* code) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    *code = message.wParam;
    return true;
}

// A thread message posted while the prompt runs modally must reach the window named by
// app.m_pMainWnd and not the prompt. The main window's handler ends the prompt with 29, which
// DoModal must return.
TEST(ModalLoop, ThreadMessageReachesTheMainWindowWhileAnotherDialogRuns) {
    CWinAppEx app;
    LoopDialog main(Template({}));
    ASSERT_TRUE(main.Create());
    app.m_pMainWnd = &main;
    LoopDialog prompt(Template({}));
    bool mainGot = false, promptGot = false;
    main.onMessage = [&](UINT message, WPARAM) {
        if (message != kWmRunExit) return false;
        mainGot = true;
        EndDialogWindow(prompt.m_hWnd, 29);
        return true;
    };
    prompt.onMessage = [&](UINT message, WPARAM) {
        promptGot = promptGot || message == kWmRunExit;
        return false;
    };
    prompt.onInit = [](LoopDialog&) { PostThreadMessageW(GetCurrentThreadId(), kWmRunExit, 0, 0); };
    EXPECT_EQ(prompt.DoModal(), 29);
    EXPECT_TRUE(mainGot);
    EXPECT_FALSE(promptGot);
    app.m_pMainWnd = nullptr;
    main.EndDialog(0);
}

// With no main window, the same thread message goes to the running dialog itself, which then ends
// with 30.
TEST(ModalLoop, ThreadMessageWithoutAMainWindowGoesToTheRunningDialog) {
    LoopDialog dialog(Template({}));
    dialog.onInit = [](LoopDialog&) { PostThreadMessageW(GetCurrentThreadId(), kWmRunExit, 0, 0); };
    dialog.onMessage = [&](UINT message, WPARAM) {
        if (message != kWmRunExit) return false;
        dialog.EndDialog(30);
        return true;
    };
    EXPECT_EQ(dialog.DoModal(), 30);
}

// Each case ends the dialog in a different way from inside the loop. DestroyWindow alone gives -1,
// EndDialog followed by DestroyWindow keeps 5, and WM_QUIT gives -1 and must stay queued for the
// outer loop. In every case the owner must be disabled during the run and enabled afterwards, and
// m_hWnd must be cleared.
TEST(ModalLoop, EachWayOfEndingGivesItsResultAndFreesTheOwner) {
    struct Case {
        const char* name;
        std::function<void(LoopDialog&)> end;
        INT_PTR result;
        bool quit;
    } cases[] = {
        {"EndDialog", [](LoopDialog& d) { d.EndDialog(42); }, 42, false},
        {"DestroyWindow", [](LoopDialog& d) { DestroyWindow(d.m_hWnd); }, -1, false},
        {"EndDialog then DestroyWindow",
         [](LoopDialog& d) {
             d.EndDialog(5);
             DestroyWindow(d.m_hWnd);
         },
         5, false},
        {"WM_QUIT", [](LoopDialog&) { PostQuitMessage(7); }, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh owner and dialog for each case, so no window state carries over between cases.
        OwnerWindow owner;
        LoopDialog dialog(Template({}), &owner.Wnd());
        bool ownerEnabledDuringRun = true;
        HWND window = nullptr;
        dialog.onInit = [&](LoopDialog& d) {
            window = d.m_hWnd;
            // The message is posted rather than acted on in OnInitDialog, so that the ending
            // happens inside the running modal loop.
            PostMessageW(d.m_hWnd, kWmStep, 0, 0);
        };
        dialog.onMessage = [&](UINT message, WPARAM) {
            if (message != kWmStep) return false;
            // Sampled while the loop runs, at a point where the modal loop must already have
            // disabled the owner.
            ownerEnabledDuringRun = IsWindowEnabled(owner.Hwnd()) != FALSE;
            c.end(dialog);
            return true;
        };
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_FALSE(ownerEnabledDuringRun);
        EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        WPARAM code = 0;
        EXPECT_EQ(QuitPending(&code), c.quit);  // passed on to the loop outside
        if (c.quit) {
            EXPECT_EQ(code, 7u);
        }
    }
}

TEST(ModalLoop, AcceleratorIsTranslatedBeforeTheKeyIsDispatched) {
    ACCEL entry = {FVIRTKEY, VK_F4, 32781};
    HACCEL table = CreateAcceleratorTableW(&entry, 1);
    ASSERT_NE(table, nullptr);
    LoopDialog dialog(Template({}));
    bool keyDispatched = false;
    // Translation happens in PreTranslateMessage, so a matched key becomes WM_COMMAND. Because the
    // hook then returns TRUE, the WM_KEYDOWN itself is never dispatched.
    dialog.preTranslate = [&](MSG* message) -> BOOL {
        if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return FALSE;
        return TranslateAcceleratorW(dialog.m_hWnd, table, message) != 0;
    };
    dialog.onInit = [](LoopDialog& d) {
        // The key is posted before the step, so by the time the step ends the dialog the key has
        // already passed through the loop.
        PostMessageW(d.m_hWnd, WM_KEYDOWN, VK_F4, 0x003E0001);
        PostMessageW(d.m_hWnd, kWmStep, 0, 0);
    };
    dialog.onMessage = [&](UINT message, WPARAM) {
        keyDispatched = keyDispatched || message == WM_KEYDOWN;
        if (message == kWmStep) dialog.EndDialog(1);
        return message == kWmStep;
    };
    EXPECT_EQ(dialog.DoModal(), 1);
    DestroyAcceleratorTable(table);
    EXPECT_EQ(dialog.commands, std::vector<UINT>{32781u});
    EXPECT_FALSE(keyDispatched);
}

TEST(ModalLoop, TabMovesTheFocusToTheNextControl) {
    // Two tab-stop buttons on a visible dialog, so that the dialog can take the foreground and the
    // keyboard focus.
    LoopDialog dialog(Template({Control(10, u"Button", WS_VISIBLE | WS_TABSTOP, 5, 5, 50, 14),
                                Control(11, u"Button", WS_VISIBLE | WS_TABSTOP, 5, 25, 50, 14)},
                               WS_POPUP | WS_CAPTION | WS_VISIBLE));
    int focusAfterTab = 0;
    dialog.onInit = [](LoopDialog& d) { PostMessageW(d.m_hWnd, kWmStep, 0, 0); };
    dialog.onMessage = [&](UINT message, WPARAM wParam) {
        if (message != kWmStep) return false;
        // Step 0 focuses the first button and posts it a Tab, followed by step 1. Step 1 therefore
        // runs after the Tab has gone through the loop, and it reads which control now has the
        // focus, expected to be 11.
        if (wParam == 0) {
            SetForegroundWindow(dialog.m_hWnd);
            HWND first = dialog.GetDlgItem(10);
            SetFocus(first);
            PostMessageW(first, WM_KEYDOWN, VK_TAB, 0x000F0001);
            PostMessageW(dialog.m_hWnd, kWmStep, 1, 0);
        } else {
            focusAfterTab = GetDlgCtrlID(GetFocus());
            dialog.EndDialog(IDOK);
        }
        return true;
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(focusAfterTab, 11);
}

TEST(ModalLoop, WindowProcOverrideRunsAfterTheDefaultProcessing) {
    LoopDialog dialog(Template({}));
    std::wstring captionAfter;
    // Reads the caption only after the base procedure has handled WM_SETTEXT, so it must already
    // see the new text.
    dialog.afterDefault = [&](UINT message) {
        if (message == WM_SETTEXT) captionAfter = dialog.GetText();
    };
    dialog.onInit = [](LoopDialog& d) {
        SetWindowTextW(d.m_hWnd, L"after");
        d.EndDialog(0);
    };
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(captionAfter, L"after");
}

// Create makes a modeless dialog that is owned by the given window but leaves it enabled. A second
// Create is refused while the window exists, and EndDialog destroys the window and clears m_hWnd.
TEST(ModalLoop, ModelessDialogLivesUntilItEnds) {
    OwnerWindow owner;
    LoopDialog dialog(Template({}));
    ASSERT_TRUE(dialog.Create(&owner.Wnd()));
    HWND window = dialog.m_hWnd;
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner.Hwnd());
    EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
    EXPECT_FALSE(dialog.Create());  // one window per object
    dialog.EndDialog(0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// A template control whose class names an unregistered CLSID must fail the whole dialog. DoModal
// returns -1, OnInitDialog never runs and the owner is left enabled.
TEST(ModalLoop, ControlOfAnUnregisteredClassFailsTheDialog) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    OwnerWindow owner;
    LoopDialog dialog(Template({Control(1012, u"{0B5C2A71-6E0D-4F38-A1C4-7D2E9B80F3A6}", WS_VISIBLE,
                                        0, 0, 60, 25)}),
                      &owner.Wnd());
    bool initialised = false;
    dialog.onInit = [&](LoopDialog&) { initialised = true; };
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(initialised);
    EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
    OleUninitialize();
}

}  // namespace
}  // namespace framework

/*
 * Tests how a window object takes over a live window and passes its messages on. Once a dialog's
 * edit box is subclassed, each message goes through the object's WindowProc before the edit's own
 * procedure. Letting go must give back the original procedure, whether through UnsubclassWindow,
 * the window's destruction or the object's. Host is a modeless dialog that records commands and
 * WM_DRAWITEM reaching its own handling, and Recorder logs messages and can swallow WM_CHAR.
 * DrawnButton checks that owner drawing and commands are offered to the child's object before the
 * parent.
 */
#include "framework/Wnd_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/Controls_win.h"
#include "framework/Dialog_win.h"
#include "framework/tests/TestTemplates_win.h"

namespace framework {
namespace {

using testing_templates::Control;
using testing_templates::Template;

constexpr UINT kEdit = 1001;
constexpr UINT kOwnerDrawn = 1002;
constexpr UINT kPlainOwnerDrawn = 1003;

// A modeless dialog with an edit box and two owner-drawn buttons; it records what reaches
// its own handling.
class Host : public CDialog {
public:
    Host() : CDialog(0) {
        SetTemplate(Template(
            {Control(kEdit, u"EDIT", WS_VISIBLE, 5, 5, 60, 12),
             Control(kOwnerDrawn, u"BUTTON", BS_OWNERDRAW | WS_VISIBLE, 5, 20, 40, 14),
             Control(kPlainOwnerDrawn, u"BUTTON", BS_OWNERDRAW | WS_VISIBLE, 5, 40, 40, 14)}));
    }
    std::vector<UINT> drawnHere;
    std::vector<UINT> commandsHere;

protected:
    BOOL OnInitDialog() override {
        // Starts the edit empty, so the text checks compare exact strings.
        SetDlgItemTextW(m_hWnd, kEdit, L"");
        return CDialog::OnInitDialog();
    }
    bool OnCommand(UINT id, UINT, HWND) override {
        commandsHere.push_back(id);
        return true;
    }
    bool OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
        if (message != WM_DRAWITEM) return false;
        drawnHere.push_back(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlID);
        // Marking WM_DRAWITEM handled here records which owner-drawn item the parent drew itself.
        result = TRUE;
        return true;
    }
};

// Records the messages it sees and can swallow WM_CHAR.
class Recorder : public CWnd {
public:
    std::vector<UINT> seen;
    bool swallowChars = false;
    int destroyed = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        // Returning without the base call skips the edit's own procedure, so a swallowed character
        // never reaches its text.
        if (message == WM_CHAR && swallowChars) return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Counts PostNcDestroy calls, so tests can check the object hears once for each window
    // destroyed under it.
    void PostNcDestroy() override { ++destroyed; }
};

bool Saw(const Recorder& recorder, UINT message) {
    for (UINT m : recorder.seen) {
        if (m == message) return true;
    }
    return false;
}

std::wstring TextOf(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

TEST(Subclass, MessagesReachTheObjectFirstAndTheControlsOwnHandlingAfter) {
    Host host;
    ASSERT_TRUE(host.Create());
    HWND edit = host.GetDlgItem(kEdit);
    const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    Recorder recorder;
    ASSERT_TRUE(recorder.SubclassDlgItem(kEdit, &host));
    EXPECT_EQ(recorder.m_hWnd, edit);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), &recorder);

    SendMessageW(edit, WM_CHAR, L'a', 0);
    recorder.swallowChars = true;
    SendMessageW(edit, WM_CHAR, L'b', 0);
    EXPECT_TRUE(Saw(recorder, WM_CHAR));
    EXPECT_EQ(TextOf(edit), L"a");  // the edit's own handling ran only for what was left

    // A second object cannot take the window; the first lets go of it cleanly.
    Recorder second;
    EXPECT_FALSE(second.SubclassWindow(edit));
    EXPECT_EQ(recorder.UnsubclassWindow(), edit);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    recorder.seen.clear();
    SendMessageW(edit, WM_CHAR, L'c', 0);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(TextOf(edit), L"ac");
    // Once released, the same window can be taken by another object.
    EXPECT_TRUE(second.SubclassWindow(edit));
}

TEST(Subclass, DestroyedWindowLetsGoOfItsObject) {
    Host host;
    ASSERT_TRUE(host.Create());
    Recorder recorder;
    ASSERT_TRUE(recorder.SubclassDlgItem(kEdit, &host));
    HWND edit = recorder.m_hWnd;
    DestroyWindow(edit);
    EXPECT_EQ(recorder.m_hWnd, nullptr);
    EXPECT_EQ(recorder.destroyed, 1);
    EXPECT_TRUE(Saw(recorder, WM_DESTROY));
    EXPECT_FALSE(Saw(recorder, WM_NCDESTROY));  // the object let go before the last message
}

TEST(Subclass, WindowOutlivingItsObjectGetsItsOwnProcedureBack) {
    Host host;
    ASSERT_TRUE(host.Create());
    HWND edit = host.GetDlgItem(kEdit);
    const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    {
        Recorder recorder;
        // The object goes out of scope while the edit lives on; the restored procedure pointer and
        // the 'z' typed afterwards show its destructor gave the edit its own procedure back.
        ASSERT_TRUE(recorder.SubclassWindow(edit));
    }
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
    SendMessageW(edit, WM_CHAR, L'z', 0);
    EXPECT_EQ(TextOf(edit), L"z");
}

// Another procedure subclassing the window after ours, as other code may.
WNDPROC g_chainedTo = nullptr;
int g_chainedCalls = 0;
LRESULT CALLBACK ChainedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_chainedCalls;
    return CallWindowProcW(g_chainedTo, window, message, wParam, lParam);
}

TEST(Subclass, ProcedureChainedAfterOursStillEndsInTheWindowsOwn) {
    Host host;
    ASSERT_TRUE(host.Create());
    HWND edit = host.GetDlgItem(kEdit);
    g_chainedCalls = 0;
    Recorder recorder;
    ASSERT_TRUE(recorder.SubclassWindow(edit));
    // ChainedProc now sits above the object's procedure and forwards to it, so UnsubclassWindow
    // below runs while another procedure still leads to the object's. The checks require that
    // ChainedProc is still called, that the recorder sees nothing and that the character still
    // reaches the edit.
    g_chainedTo = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChainedProc)));
    recorder.UnsubclassWindow();
    recorder.seen.clear();
    SendMessageW(edit, WM_CHAR, L'q', 0);
    EXPECT_GT(g_chainedCalls, 0);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(TextOf(edit), L"q");
}

// Binds its edit box to a recorder through data exchange, on each run.
class BindingDialog : public CDialog {
public:
    BindingDialog() : CDialog(0) {
        SetTemplate(Template({Control(kEdit, u"EDIT", WS_VISIBLE, 5, 5, 60, 12)}));
    }
    Recorder edit;
    std::vector<HWND> boundTo;

protected:
    void DoDataExchange(CDataExchange& dx) override { DDX_Control(dx, kEdit, edit); }
    BOOL OnInitDialog() override {
        BOOL result = CDialog::OnInitDialog();
        // Records the handle only when the permanent map points at the member, so each run shows
        // whether DDX_Control bound that run's new edit box.
        boundTo.push_back(CWnd::FromHandlePermanent(GetDlgItem(kEdit)) == &edit ? edit.m_hWnd
                                                                                : nullptr);
        // Ending each modal run right after setup lets DoModal be called again on the same object.
        PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return result;
    }
};

TEST(Subclass, DataExchangeBindsTheControlOfEveryRunOfADialog) {
    BindingDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.edit.m_hWnd, nullptr);  // let go with the window
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(dialog.boundTo.size(), 2u);
    EXPECT_NE(dialog.boundTo[0], nullptr);
    EXPECT_NE(dialog.boundTo[1], nullptr);
    // Two runs destroyed two windows under the same member, so PostNcDestroy ran once for each.
    EXPECT_EQ(dialog.edit.destroyed, 2);
}

class DrawnButton : public CButton {
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    bool takeCommands = false;
    std::vector<UINT> commands;
    void DrawItem(const DRAWITEMSTRUCT& item) override { drawn.push_back(item); }
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_COMMAND && takeCommands) {
            // Keeps the notification code from the high word of wParam; for the click sent below
            // this is BN_CLICKED.
            commands.push_back(HIWORD(wParam));
            *result = 0;
            return true;
        }
        return CButton::OnChildNotify(message, wParam, lParam, result);
    }
};

void Print(HWND window) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 40);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Asks the window to paint into a memory bitmap; for an owner-drawn button this produces the
    // WM_DRAWITEM to its parent without waiting for a real paint.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST(Reflection, OwnerDrawingReachesTheControlsObjectAndOtherwiseTheParent) {
    Host host;
    ASSERT_TRUE(host.Create());
    DrawnButton button;
    ASSERT_TRUE(button.SubclassDlgItem(kOwnerDrawn, &host));
    host.drawnHere.clear();
    Print(button.m_hWnd);
    Print(host.GetDlgItem(kPlainOwnerDrawn));
    ASSERT_EQ(button.drawn.size(), 1u);
    EXPECT_EQ(button.drawn[0].hwndItem, button.m_hWnd);
    EXPECT_EQ(button.drawn[0].CtlID, kOwnerDrawn);
    // Only the plain button's drawing stays with the parent; the subclassed button's drawing goes
    // to its object and is not seen here.
    EXPECT_EQ(host.drawnHere, std::vector<UINT>{kPlainOwnerDrawn});
}

TEST(Reflection, CommandTheControlLeavesReachesTheParent) {
    Host host;
    ASSERT_TRUE(host.Create());
    DrawnButton button;
    ASSERT_TRUE(button.SubclassDlgItem(kOwnerDrawn, &host));
    host.commandsHere.clear();
    const WPARAM clicked = MAKEWPARAM(kOwnerDrawn, BN_CLICKED);
    // On this first send takeCommands is false, so the button passes the command on and the parent
    // records it. The second send is kept by the button, so each list ends with one entry.
    SendMessageW(host.m_hWnd, WM_COMMAND, clicked, reinterpret_cast<LPARAM>(button.m_hWnd));
    button.takeCommands = true;
    SendMessageW(host.m_hWnd, WM_COMMAND, clicked, reinterpret_cast<LPARAM>(button.m_hWnd));
    EXPECT_EQ(host.commandsHere, std::vector<UINT>{kOwnerDrawn});
    EXPECT_EQ(button.commands, std::vector<UINT>{BN_CLICKED});
}

}  // namespace
}  // namespace framework

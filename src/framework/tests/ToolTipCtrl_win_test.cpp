/*
 * Tests the tooltip wrapper against a live dialog: tool texts read back after adding, updating and
 * deleting tools, the tooltip window's life tied to its object, and mouse messages relayed from a
 * modal loop. TipDialog hands every message it pre-translates to its tooltip through RelayEvent.
 * RelayingDialog subclasses the tooltip window with RelayCounter, so the test sees which messages
 * arrive as TTM_RELAYEVENT.
 */
#include "framework/ToolTipCtrl_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/Dialog_win.h"
#include "framework/tests/TestTemplates_win.h"

namespace framework {
namespace {

using testing_templates::Control;
using testing_templates::Template;

constexpr UINT kChild = 1001;

// A dialog with one child whose tooltip it relays mouse messages to.
class TipDialog : public CDialog {
public:
    TipDialog() : CDialog(0) {
        SetTemplate(Template({Control(kChild, u"STATIC", SS_NOTIFY | WS_VISIBLE, 5, 5, 60, 12)},
                             WS_POPUP | WS_CAPTION | WS_VISIBLE));
    }
    CToolTipCtrl tip;

    // Relays before the base handling, so the tooltip is offered each message whatever the dialog
    // then does with it.
    BOOL PreTranslateMessage(MSG* message) override {
        tip.RelayEvent(message);
        return CDialog::PreTranslateMessage(message);
    }
};

TEST(ToolTip, ToolTextsReadBackAfterAddingAndUpdating) {
    TipDialog dialog;
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(dialog.tip.Create(dialog.m_hWnd));
    HWND child = dialog.GetDlgItem(kChild);
    ASSERT_TRUE(dialog.tip.AddTool(child, L"频道"));
    // Tool 7 is given by id with a rectangle and empty text; the later checks need empty text to
    // read back as empty and an update by id to replace it.
    ASSERT_TRUE(dialog.tip.AddTool(7u, RECT{0, 0, 20, 20}, L""));
    ASSERT_TRUE(dialog.tip.AddTool(dialog.m_hWnd, L"window"));
    EXPECT_EQ(dialog.tip.GetText(child), L"频道");
    EXPECT_EQ(dialog.tip.GetText(7u), L"");
    dialog.tip.UpdateTipText(L"最小化", 7u);
    dialog.tip.UpdateTipText(L"关闭", child);
    EXPECT_EQ(dialog.tip.GetText(7u), L"最小化");
    EXPECT_EQ(dialog.tip.GetText(child), L"关闭");
    EXPECT_EQ(dialog.tip.GetText(dialog.m_hWnd), L"window");
    // After tool 7 is removed it reads back as empty, and the tool count drops from 3 to 2.
    dialog.tip.DelTool(7u);
    EXPECT_EQ(dialog.tip.GetText(7u), L"");
    EXPECT_EQ(SendMessageW(dialog.tip.m_hWnd, TTM_GETTOOLCOUNT, 0, 0), 2);
}

TEST(ToolTip, WindowGoesWithItsObjectAndAToolTipIsMadeOnce) {
    TipDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HWND window = nullptr;
    {
        CToolTipCtrl tip;
        ASSERT_TRUE(tip.Create(dialog.m_hWnd));
        // A second Create on the same object fails, so one object makes at most one tooltip
        // window.
        EXPECT_FALSE(tip.Create(dialog.m_hWnd));
        window = tip.m_hWnd;
        EXPECT_EQ(GetWindow(window, GW_OWNER), dialog.m_hWnd);
    }
    EXPECT_FALSE(IsWindow(window));
    CToolTipCtrl none;
    EXPECT_FALSE(none.Create(nullptr));
    EXPECT_FALSE(none.AddTool(dialog.m_hWnd, L"x"));
    EXPECT_EQ(none.GetText(dialog.m_hWnd), L"");
}

// Counts what the tooltip window is asked to relay.
class RelayCounter : public CWnd {
public:
    std::vector<UINT> relayed;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TTM_RELAYEVENT)
            relayed.push_back(reinterpret_cast<const MSG*>(lParam)->message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Posts mouse and key messages to the child once the tooltip exists, then ends.
class RelayingDialog : public TipDialog {
public:
    RelayCounter counter;

protected:
    BOOL OnInitDialog() override {
        BOOL result = TipDialog::OnInitDialog();
        HWND child = GetDlgItem(kChild);
        // Subclassing happens only if both creation and AddTool succeed; otherwise relayed stays
        // empty and the comparison in the test fails.
        if (tip.Create(m_hWnd) && tip.AddTool(child, L"tip")) counter.SubclassWindow(tip.m_hWnd);
        PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        // The key press sits between the two mouse messages and is absent from the expected list,
        // so the test requires that only mouse messages are relayed.
        PostMessageW(child, WM_KEYDOWN, VK_SPACE, 0);
        PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        // Posted last, IDCANCEL is handled after the three child messages and makes DoModal return
        // IDCANCEL.
        PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return result;
    }
};

TEST(ToolTip, ModalLoopRelaysTheMouseMessagesOfTheDialogToItsToolTip) {
    RelayingDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.counter.relayed, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN}));
}

}  // namespace
}  // namespace framework

/*
 * Tests CDialog by running real modal dialogs on a template from the program's resources.
 * ScriptedDialog lets a test run code when the dialog starts and when a command arrives. Each test
 * posts the commands that end the dialog, so DoModal returns on its own. The checks cover data
 * exchange on OK and on Cancel, exceptions thrown by a handler, where the dialog appears, a
 * missing template, the main accelerator table and whether the program's templates read and write
 * back byte for byte.
 */
#include "framework/Dialog_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "framework/DialogTemplate.h"
#include "framework/WinApp_win.h"
#include "res/resource.h"

namespace framework {
namespace {

// Counts each exception the framework reports and keeps its text and the message that raised it.
// Returning 0 gives that message's result.
class RecordingApp : public CWinAppEx {
public:
    int exceptions = 0;
    std::string lastWhat;
    UINT lastMessage = 0;
    LRESULT ProcessWndProcException(const std::exception* error, const MSG* message) override {
        ++exceptions;
        lastWhat = error ? error->what() : "(unknown)";
        lastMessage = message ? message->message : 0;
        return 0;
    }
};

// A dialog on the prompt's template whose behaviour each test scripts.
class ScriptedDialog : public CDialog {
public:
    std::function<void(ScriptedDialog&)> onInit;
    std::function<bool(UINT id)> onCommand;
    std::wstring note = L"before";

    ScriptedDialog() : CDialog(IDD_FORCE_UPDATE) {}

protected:
    BOOL OnInitDialog() override {
        BOOL result = CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return result;
    }
    // Binds `note` to the edit control both ways: it fills the control at start and reads it back
    // when the dialog saves its controls.
    void DoDataExchange(CDataExchange& dx) override { DDX_Text(dx, IDC_FORCE_NOTE, note); }
    // Returning false leaves the command to the default handling, so IDOK and IDCANCEL still close
    // the dialog.
    bool OnCommand(UINT id, UINT, HWND) override { return onCommand && onCommand(id); }
};

TEST(Dialog, DataExchangeFillsControlsAndReadsThemBackOnOk) {
    ScriptedDialog dialog;
    dialog.note = L"节目 note";
    std::wstring shown;
    dialog.onInit = [&](ScriptedDialog& d) {
        wchar_t text[64] = {};
        GetDlgItemTextW(d.m_hWnd, IDC_FORCE_NOTE, text, 64);
        shown = text;
        SetDlgItemTextW(d.m_hWnd, IDC_FORCE_NOTE, L"edited");
        // Posted, not sent, so the command is queued and handled by DoModal's loop after
        // initialisation has finished.
        PostMessageW(d.m_hWnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, L"节目 note");
    EXPECT_EQ(dialog.note, L"edited");  // OnOK saved the controls
}

TEST(Dialog, CancelKeepsTheMembers) {
    ScriptedDialog dialog;
    dialog.onInit = [](ScriptedDialog& d) {
        SetDlgItemTextW(d.m_hWnd, IDC_FORCE_NOTE, L"edited");
        PostMessageW(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel does not read the controls back, so the edit is lost and `note` keeps its first
    // value.
    EXPECT_EQ(dialog.note, L"before");
}

TEST(Dialog, ExceptionFromAHandlerGoesToTheApplicationOnceAndTheDialogLivesOn) {
    RecordingApp app;
    ScriptedDialog dialog;
    dialog.onInit = [](ScriptedDialog& d) {
        // Queued in order: the throw on 4242 is reported once, and the later IDCANCEL still closes
        // the dialog, which shows the message loop survived.
        PostMessageW(d.m_hWnd, WM_COMMAND, 4242, 0);
        PostMessageW(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    };
    dialog.onCommand = [](UINT id) -> bool {
        if (id == 4242) throw std::runtime_error("handler failed");
        return false;
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(app.exceptions, 1);
    EXPECT_EQ(app.lastWhat, "handler failed");
    EXPECT_EQ(app.lastMessage, static_cast<UINT>(WM_COMMAND));
}

TEST(Dialog, UnplacedDialogShowsInTheMiddleOfTheWorkArea) {
    ScriptedDialog dialog;
    RECT rect = {};
    dialog.onInit = [&](ScriptedDialog& d) { PostMessageW(d.m_hWnd, WM_COMMAND, IDCANCEL, 0); };
    dialog.onCommand = [&](UINT id) {
        // Measured while the window still exists; returning false lets the cancel go on.
        if (id == IDCANCEL) GetWindowRect(dialog.m_hWnd, &rect);
        return false;
    };
    dialog.DoModal();
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centres may differ by up to 2 pixels to allow for integer halving.
    EXPECT_NEAR((rect.left + rect.right) / 2, (work.left + work.right) / 2, 2);
    EXPECT_NEAR((rect.top + rect.bottom) / 2, (work.top + work.bottom) / 2, 2);
}

TEST(Dialog, MissingTemplateFailsWithoutRunning) {
    class Missing : public CDialog {
    public:
        Missing() : CDialog(31999) {}
    } dialog;
    // DoModal returns -1 and shows nothing when the template cannot be found.
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(Dialog, MainAcceleratorsHideToTheTrayOnAltF4) {
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_ACCEL));
    ASSERT_NE(table, nullptr);
    ACCEL entries[4] = {};
    // Room for four entries, but the table must hold exactly one.
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 4), 1);
    // Other flag bits are masked off; the entry must be a virtual key with Alt only, no Shift or
    // Ctrl.
    EXPECT_EQ(entries[0].fVirt & (FVIRTKEY | FALT | FSHIFT | FCONTROL), FVIRTKEY | FALT);
    EXPECT_EQ(entries[0].key, VK_F4);
    EXPECT_EQ(entries[0].cmd, 32781);
    DestroyAcceleratorTable(table);
}

// The templates the resource compiler writes come back byte for byte, so that a copy
// without the hosted controls differs from the original in those items only.
TEST(Dialog, ProgramTemplatesSurviveReadingAndWriting) {
    for (UINT id : {IDD_MAIN, IDD_FORCE_UPDATE}) {
        SCOPED_TRACE(id);
        HMODULE module = GetModuleHandleW(nullptr);
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
        ASSERT_NE(found, nullptr);
        const uint8_t* bytes =
            static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        const size_t size = SizeofResource(module, found);
        DialogTemplate parsed;
        ASSERT_TRUE(ParseDialogTemplate(bytes, size, parsed));
        EXPECT_TRUE(parsed.extended);
        EXPECT_FALSE(parsed.items.empty());
        std::vector<uint8_t> written = WriteDialogTemplate(parsed);
        std::vector<uint8_t> original(bytes, bytes + size);
        // The writer pads after the last item, but the resource may end without that padding.
        // Zero-padding the copy to the written size compares everything else byte for byte.
        original.resize(written.size(), 0);  // the last item's padding
        EXPECT_EQ(written, original);
    }
}

}  // namespace
}  // namespace framework
